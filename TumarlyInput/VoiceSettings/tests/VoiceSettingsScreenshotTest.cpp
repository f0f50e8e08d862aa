/*
 * Saves a screenshot of the Voice page for each language, in light and dark, with and without the
 * dictation worker, and reports any text problems found in it. Each shot gets a fresh VoicePage
 * with a stored folder of the user's own. The page sits in a fixed-width host, and the shot is
 * taken only after the microphone row has taken its name from the test's own sound server.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "Appearance/TumarlyDesktopPalette.h"
#include "SettingsWindow/WindowPalette.h"
#include "SettingsWindowTesting/ScreenshotCheck.h"
#include "VoiceFixture.h"
#include "tumarly_testing/SoundServer.h"

namespace tumarly {
namespace {

// Three languages, two palettes and two worker states give 12 screenshots.
TEST(VoiceSettingsScreenshots, ThePageInEveryLanguageLightAndDark) {
  testing::SoundServer pulse(testing::SoundServer::Microphone{48000, 1});
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  // A named default pipe source, so the microphone row shows "TestMicrophone" in every shot.
  ASSERT_TRUE(
      pulse.pactl({"load-module", "module-pipe-source", "source_name=mic",
                   "file=" + (pulse.folder() / "mic").string(), "format=float32le", "rate=48000",
                   "channels=1", "source_properties=device.description=TestMicrophone"}));
  ASSERT_TRUE(pulse.pactl({"set-default-source", "mic"}));
  struct Language {
    const char* locale;
    const char* name;
  } languages[] = {{"en", "en"}, {"zh_CN", "zh"}, {"kk_KZ", "kk"}};
  for (const Language& language : languages) {
    qputenv("LANGUAGE", language.locale);
    for (bool dark : {false, true}) {
      // Every row and both folder buttons: a folder of the user's besides the built-in one.
      for (bool worker : {true, false}) {
        // For example, zh_CN, dark, without the worker gives "voice-page-zh-dark-no-engine", and
        // en, light, with the worker gives "voice-page-en-light".
        const QString name =
            QStringLiteral("voice-page-%1-%2%3")
                .arg(language.name, dark ? "dark" : "light", worker ? "" : "-no-engine");
        testing::VoicePage page;
        page.worker = worker;
        testing::fillModelFolder(page.userFolder("mine"), testing::Folder::complete);
        // With the worker and built-in models, a complete stored folder shows both the choose and
        // use-built-in buttons.
        page.store.setString(Preferences::Keys::dictationModels, page.userFolder("mine").string());
        QWidget host;
        host.setPalette(
            windowPalette(dark ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light));
        host.setAutoFillBackground(true);
        // A fixed width with 22 px margins keeps every shot the same width; only the height
        // follows the content.
        host.setFixedWidth(706);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(22, 22, 22, 22);
        auto view = page.make(QString::fromStdString(pulse.address()));
        layout->addWidget(view.get());
        host.show();
        ASSERT_TRUE(
            testing::waitFor([&] { return view->microphoneValue()->text() == "TestMicrophone"; }));
        // The name came after the first layout: let the rows take it in.
        QCoreApplication::processEvents();
        host.adjustSize();
        EXPECT_TRUE(testing::saveScreenshot(&host, TUMARLY_SCREENSHOT_DIR, name + ".png"));
        // Each problem is its own non-fatal failure, so the remaining screenshots are still taken.
        for (const std::string& problem : testing::textProblems(&host))
          ADD_FAILURE() << name.toStdString() << ": " << problem;
        // Detaches the view so the unique_ptr is its only owner.
        view->setParent(nullptr);
      }
    }
  }
  // Restores English for the tests that run afterwards in the same process.
  qputenv("LANGUAGE", "en");
}

}  // namespace
}  // namespace tumarly
