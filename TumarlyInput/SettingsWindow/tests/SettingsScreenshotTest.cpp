/*
 * Renders the settings view offscreen for each language, page state and appearance, saves every
 * image and fails on any text problem the screenshot checks report. The language is chosen through
 * the LANGUAGE environment variable before each view is built, and states seed the store before
 * the model loads. On the general page it also scans the output label's pixels to check that
 * script 0 stands at the right and the others at the left. A last test checks the helpers
 * themselves on glyph coverage and a clipped label.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>

#include "SettingsFixture.h"
#include "SettingsWindow/GeneralPage.h"
#include "SettingsWindow/SectionButton.h"
#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindowTesting/ScreenshotCheck.h"

namespace tumarly {
namespace {

struct Language {
  const char* name;
  const char* variable;  // LANGUAGE
};
// variable is the value put in LANGUAGE; name is the tag used in file names.
const Language kLanguages[] = {{"en", "en_US"}, {"zh", "zh_CN"}, {"kk", "kk_KZ"}};

struct State {
  const char* name;
  SettingsSection section;
  std::function<void(platform::DefaultsStore&)> seed;
  bool preview = false;
};

// Each state names the section to open and how to seed the store; the learning-off state is the
// only one built in preview.
const State kStates[] = {
    {"general-cyrillic", SettingsSection::general, {}},
    {"general-arabic", SettingsSection::general,
     [](platform::DefaultsStore& s) { s.setInteger(Preferences::Keys::script, 0); }},
    {"general-latin", SettingsSection::general,
     [](platform::DefaultsStore& s) { s.setInteger(Preferences::Keys::script, 2); }},
    {"general-abc", SettingsSection::general,
     [](platform::DefaultsStore& s) { s.setBoolean(Preferences::Keys::literal, true); }},
    {"general-learning-off-preview", SettingsSection::general,
     [](platform::DefaultsStore& s) { s.setBoolean(Preferences::Keys::localLearning, false); },
     true},
    {"guide", SettingsSection::help, {}},
    {"empty-section", SettingsSection::voice, {}},
};

// Columns of the image that hold ink other than the background, within a widget's box.
std::pair<int, int> inkColumns(const QImage& image, const QRect& box, QColor background) {
  // first stays -1 while no column holds ink.
  int first = -1;
  int last = -1;
  // The image is in device pixels, so the box is scaled: at ratio 2 a box spanning x 10 to 19 is
  // scanned over columns 20 to 39, with right() + 1 because QRect's right edge is inclusive.
  const qreal scale = image.devicePixelRatio();
  for (int x = int(box.left() * scale); x < int((box.right() + 1) * scale); ++x) {
    for (int y = int(box.top() * scale); y < int((box.bottom() + 1) * scale); ++y) {
      const QColor c = image.pixelColor(x, y);
      // A pixel is ink when its summed red, green and blue distance from the background exceeds
      // 90; one such pixel marks the column, so the scan moves on.
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) >
          90) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  // Column indices go back to logical pixels by dividing by the ratio.
  return {int(first / scale), int(last / scale)};
}

class SettingsScreenshots : public ::testing::Test {
 protected:
  // Artwork is set once for the suite and reset on teardown together with LANGUAGE, so later
  // suites start without either.
  static void SetUpTestSuite() {
    SettingsView::setArtworkFolder(QStringLiteral(TUMARLY_SHARE_DIR "/Images"));
  }
  static void TearDownTestSuite() {
    SettingsView::setArtworkFolder(QString());
    qunsetenv("LANGUAGE");
  }
};

TEST_F(SettingsScreenshots, EveryPageAndStateInThreeLanguagesLightAndDark) {
  const QString folder = QStringLiteral(TUMARLY_SCREENSHOT_DIR);
  for (const Language& language : kLanguages) {
    // Set before the model and view are created, so their texts come out in this language.
    qputenv("LANGUAGE", language.variable);
    for (const State& state : kStates) {
      // Three languages, seven states and two modes give 42 views, each over fresh parts.
      for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        testing::ModelParts parts;
        if (state.seed) state.seed(parts.store);
        // The mode is written before the model loads, so each view draws in it regardless of the
        // fixture's light desktop.
        parts.store.setString(Preferences::Keys::appearance, std::string(rawValue(mode)));
        SettingsView view(parts.model(state.preview), {});
        view.setSection(state.section);
        // Tall enough that the whole page is seen.
        view.resize(SettingsWindow::kWidth, 900);
        view.show();
        // Candidates are requested after show, and processEvents lets the page lay out before the
        // capture.
        view.model().refreshCandidates();
        QApplication::processEvents();
        const QString name =
            QStringLiteral("settings-%1-%2-%3.png")
                .arg(QString::fromLatin1(state.name), QString::fromLatin1(language.name),
                     QString::fromUtf8(rawValue(mode).data()));
        const std::string where = name.toStdString();
        EXPECT_TRUE(testing::saveScreenshot(&view, folder, name)) << where;
        for (const std::string& problem : testing::textProblems(&view))
          ADD_FAILURE() << where << ": " << problem;

        if (auto* page = qobject_cast<GeneralPage*>(view.page())) {
          const bool arabic = std::string(state.name) == "general-arabic";
          QLabel* output = page->output();
          const QImage image = testing::render(&view);
          const QRect box(output->mapTo(&view, QPoint(0, 0)), output->size());
          const QColor background =
              view.model().appearance().color(&TumarlyDesktopPalette::surface);
          const auto [left, right] = inkColumns(image, box, background);
          ASSERT_GE(left, 0) << where << ": the output draws something";
          // Leading and trailing are the empty margins on either side of the ink inside the
          // output's box; the smaller one tells which side the text stands on.
          const int leading = left - box.left();
          const int trailing = box.right() - right;
          if (arabic) {
            EXPECT_LT(trailing, leading) << where << ": script 0's output stands at the right";
          } else {
            EXPECT_LT(leading, trailing) << where << ": the output stands at the left";
          }
        }
      }
    }
  }
}

TEST_F(SettingsScreenshots, TextsFitTheSmallestWindow) {
  for (const Language& language : kLanguages) {
    qputenv("LANGUAGE", language.variable);
    for (const SettingsSection section : {SettingsSection::general, SettingsSection::help}) {
      testing::ModelParts parts;
      SettingsView view(parts.model(), {});
      view.setSection(section);
      // The smallest allowed size, where long translations are most likely to be cut.
      view.resize(SettingsWindow::kMinimumWidth, SettingsWindow::kMinimumHeight);
      view.show();
      QApplication::processEvents();
      for (const std::string& problem : testing::textProblems(&view))
        ADD_FAILURE() << language.name << " at the smallest size: " << problem;
      if (section == SettingsSection::general) {
        EXPECT_TRUE(testing::saveScreenshot(
            &view, QStringLiteral(TUMARLY_SCREENSHOT_DIR),
            QStringLiteral("settings-smallest-%1.png").arg(QString::fromLatin1(language.name))));
      }
    }
  }
}

// The checks themselves must see what a user would.
TEST(ScreenshotCheck, FindsBoxesAndCutTexts) {
  QFont font = QApplication::font();
  // missingCharacters returns the characters the font can't draw, so an empty string means full
  // coverage.
  EXPECT_EQ(testing::missingCharacters(QStringLiteral("Tumarly"), font), QString());
  EXPECT_EQ(testing::missingCharacters(QStringLiteral("常用设置"), font), QString())
      << "a CJK font is installed";
  EXPECT_EQ(testing::missingCharacters(QStringLiteral("қазақ"), font), QString());
  // A private-use character no font draws.
  EXPECT_EQ(testing::missingCharacters(QString(QChar(0xE000)), font), QString(QChar(0xE000)));

  QWidget root;
  auto* label = new QLabel(QStringLiteral("A text far too long for its box"), &root);
  // 40 by 20 is too narrow for the text, so exactly one problem is reported; widening to 400 must
  // clear it.
  label->setGeometry(0, 0, 40, 20);
  root.show();
  QApplication::processEvents();
  EXPECT_EQ(testing::textProblems(&root).size(), 1u);
  label->setGeometry(0, 0, 400, 20);
  EXPECT_TRUE(testing::textProblems(&root).empty());
}

}  // namespace
}  // namespace tumarly
