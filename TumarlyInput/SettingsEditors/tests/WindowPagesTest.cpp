// The three pages inside the real settings window, made by the factories the program
// registers, over the real candidate service on a real store file.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "EditorsFixture.h"
#include "SettingsEditors/EditorPages.h"
#include "SettingsEditors/KeyboardLayoutSettings.h"
#include "SettingsEditors/TextConverterView.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindowTesting/FakeUrlOpener.h"
#include "SettingsWindowTesting/ScreenshotCheck.h"
#include "ustin/LanguageData.h"

namespace tumarly::testing {
namespace {

// A function-local static, so the language bundle is loaded once, on first use, from the
// build-defined test folder, and is shared by every test here.
const ustin::LanguageDataHolder& languageDataHolder() {
  static const ustin::LanguageDataHolder holder(
      [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_TEST_USTIN_BUNDLE_DIR)); });
  return holder;
}

class WindowPagesTest : public EditorsTest {
 protected:
  // Assembles the model's services from the fixture's store and fakes and maps each of the three
  // sections to its registered page factory. `service` may be null; the last test uses that to
  // build the window without a candidate service. The view is sized like the real window so that
  // the width checks below hold.
  std::unique_ptr<SettingsView> window(DesktopCandidates* service) {
    SettingsModel::Services services;
    services.defaults = &store();
    services.dictionary = service;
    services.fileChooser = &files_;
    services.urlOpener = &urls_;
    services.clipboard = &clipboard_;
    services.systemAppearance = [] { return SystemAppearance::light; };
    services.languageData = &languageDataHolder();
    std::map<SettingsSection, SettingsPageFactory> pages{
        {SettingsSection::keyboard, editor_pages::layoutPage},
        {SettingsSection::conversion, editor_pages::conversionPage},
        {SettingsSection::dictionary, editor_pages::dictionaryPage}};
    auto view = std::make_unique<SettingsView>(std::make_unique<SettingsModel>(std::move(services)),
                                               std::move(pages));
    view->resize(SettingsWindow::kWidth, SettingsWindow::kHeight);
    return view;
  }
  FakeUrlOpener urls_;
};

// Six looks times three sections gives eighteen checked pages and screenshots. Each look builds a
// fresh window after setting LANGUAGE, so every window is made under its own language.
TEST_F(WindowPagesTest, EachSectionShowsItsPageInEveryLook) {
  DesktopCandidates& service = startWithWords(300);
  struct Look {
    const char* language;
    AppearanceMode appearance;
    const char* name;
  } looks[] = {
      {"en", AppearanceMode::light, "en-light"},    {"en", AppearanceMode::dark, "en-dark"},
      {"zh_CN", AppearanceMode::light, "zh-light"}, {"zh_CN", AppearanceMode::dark, "zh-dark"},
      {"kk_KZ", AppearanceMode::light, "kk-light"}, {"kk_KZ", AppearanceMode::dark, "kk-dark"},
  };
  struct Section {
    SettingsSection section;
    const char* name;
  } sections[] = {{SettingsSection::keyboard, "window-layout"},
                  {SettingsSection::conversion, "window-conversion"},
                  {SettingsSection::dictionary, "window-dictionary"}};
  for (const Look& look : looks) {
    qputenv("LANGUAGE", look.language);
    auto view = window(&service);
    view->model().editPreferences([&](Preferences& p) { p.appearance = look.appearance; });
    view->show();
    for (const Section& s : sections) {
      view->setSection(s.section);
      // Lets pending layout and paint events run so that sizes and texts are final before they are
      // measured.
      QCoreApplication::processEvents();
      const std::string shot = std::string(s.name) + "-" + look.name;
      ASSERT_NE(view->page(), nullptr) << shot;
      // The page must span the window minus the padding on both sides, with 20 pixels of slack.
      // For example, a page 30 pixels narrower than that fails.
      EXPECT_GE(view->page()->width(), SettingsWindow::kWidth - 2 * SettingsView::kPagePadding - 20)
          << "the page takes the window's width: " << shot;
      // Every text problem found in the window becomes its own failure, labelled with the shot's
      // name.
      for (const std::string& problem : textProblems(view.get())) {
        ADD_FAILURE() << shot << ": " << problem;
      }
      EXPECT_TRUE(saveScreenshot(view.get(), QStringLiteral(TUMARLY_SCREENSHOT_DIR),
                                 QString::fromStdString(shot) + QStringLiteral(".png")));
    }
  }
  // Restores the environment so that later tests do not inherit the last look's language.
  qunsetenv("LANGUAGE");
}

// A word added on the Dictionary page is offered by the same service at once, and the
// window's trial starts over.
TEST_F(WindowPagesTest, AWordAddedOnThePageIsSuggestedAtOnce) {
  DesktopCandidates& service = start();
  auto view = window(&service);
  view->show();
  view->setSection(SettingsSection::dictionary);
  auto* page = qobject_cast<DictionarySettingsView*>(view->page());
  ASSERT_NE(page, nullptr);
  page->newWord();
  page->editorSheet()->codeField()->setText("zyrkyldaq");
  page->editorSheet()->arabicField()->setText("زىرقىلداق");
  page->editorSheet()->cyrillicField()->setText("зырқылдақ");
  page->editorSheet()->latinField()->setText("zyrqyldaq");
  page->editorSheet()->saveWord();
  // The same service object the window was given is queried directly, so its first suggestion
  // being the saved Cyrillic spelling shows that the save reached it without a reload.
  const auto list = service.suggest("zyrkyldaq", Script::cyrillic, true);
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->words().empty());
  EXPECT_EQ(list->words().front(), "зырқылдақ");
}

TEST_F(WindowPagesTest, TheLayoutPageWritesThroughTheModel) {
  DesktopCandidates& service = start();
  auto view = window(&service);
  view->show();
  view->setSection(SettingsSection::keyboard);
  auto* page = qobject_cast<KeyboardLayoutSettings*>(view->page());
  ASSERT_NE(page, nullptr);
  page->normalField()->setText("ә");
  page->shiftField()->setText("Ә");
  page->saveKey();
  EXPECT_EQ(view->model().preferences().keyboard.choice(Script::cyrillic),
            DesktopKeyboardLayout::Choice::custom);
  // Preferences are loaded anew from the store, not read from the model, which shows the key was
  // written to the store file at once.
  EXPECT_EQ(Preferences::load(store()).keyboard.custom.at(1).normal.at(13), "=ә")
      << "stored at once";
}

TEST_F(WindowPagesTest, WithoutACandidateServiceTheDataPagesSayWhy) {
  // The window is never shown, and with no service both data sections must fall back to a plain
  // notice label instead of their pages.
  auto view = window(nullptr);
  for (SettingsSection section : {SettingsSection::conversion, SettingsSection::dictionary}) {
    view->setSection(section);
    auto* notice = qobject_cast<QLabel*>(view->page());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Dictionary data could not be loaded.");
  }
}

}  // namespace
}  // namespace tumarly::testing
