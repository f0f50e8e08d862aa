// Every page, sheet and alert of the editors rendered offscreen in English, Chinese and Kazakh,
// light and dark, over real data: the shipped lists and a personal dictionary of 300 words in
// all three scripts. The PNGs land in the build's screenshots folder; the checks here are that
// every text fits where it is drawn and that no character is drawn as a missing-glyph box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "Appearance/CandidateTypeface.h"
#include "EditorsFixture.h"
#include "SettingsEditors/DictionaryWordEditor.h"
#include "SettingsEditors/KeyboardLayoutSettings.h"
#include "SettingsEditors/PublicWordSuggestionView.h"
#include "SettingsEditors/TextConverterView.h"
#include "SettingsWindow/WindowPalette.h"
#include "SettingsWindowTesting/ScreenshotCheck.h"
#include "ustin/LanguageData.h"

namespace tumarly::testing {
namespace {

using Language = DictationCopy::Language;

// The fixed width for full pages. Sheets and alerts are shot at their own size instead.
constexpr int kPageWidth = 686;

struct Look {
  Language language;
  bool dark;
  const char* name;
};
// Every shot is taken once per entry: three languages, each light and dark. The entry's name
// becomes the file-name suffix.
constexpr Look kLooks[] = {
    {Language::english, false, "en-light"}, {Language::english, true, "en-dark"},
    {Language::chinese, false, "zh-light"}, {Language::chinese, true, "zh-dark"},
    {Language::kazakh, false, "kk-light"},  {Language::kazakh, true, "kk-dark"},
};

// Registers the bundled fonts once per process. SetUp stops each test if the registration returned
// no font ids.
const RegisteredTypefaces& bundleFonts() {
  static const RegisteredTypefaces fonts =
      registerCandidateFonts(QStringLiteral(TUMARLY_SHARE_DIR "/Fonts"));
  return fonts;
}

DesktopAppearance appearanceFor(bool dark) {
  return {dark ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light};
}

class ScreenshotTest : public EditorsTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bundleFonts().ids.empty()) << "the bundle's fonts did not register";
    QDir().mkpath(QStringLiteral(TUMARLY_SCREENSHOT_DIR));
  }

  // Lays the window out in the look's palette, checks its texts and saves it as
  // <name>-<look>.png.
  void shoot(QWidget& window, const Look& look, const std::string& name, int width = 0) {
    // The palette is set before layout, so the checks and the PNG see the look's colours.
    // autoFillBackground makes the window paint its own background offscreen.
    window.setPalette(windowPalette(appearanceFor(look.dark)));
    window.setAutoFillBackground(true);
    // A page gets a fixed width and the height of its size hint. A sheet or alert is sized wholly
    // by adjustSize.
    if (width > 0) {
      window.setFixedWidth(width);
      window.resize(width, window.sizeHint().height());
    } else {
      window.adjustSize();
    }
    window.show();
    // Processing pending events lets layout finish before texts are measured and the window is
    // grabbed.
    QCoreApplication::processEvents();
    const std::string shot = name + "-" + look.name;
    // Each problem is its own non-fatal failure, so one bad text does not hide the others or stop
    // the PNG from being saved.
    for (const std::string& problem : textProblems(&window))
      ADD_FAILURE() << shot << ": " << problem;
    EXPECT_TRUE(saveScreenshot(&window, QStringLiteral(TUMARLY_SCREENSHOT_DIR),
                               QString::fromStdString(shot) + QStringLiteral(".png")))
        << shot;
  }

  static const ustin::MappingEngine* engine() {
    static const ustin::LanguageData data{std::filesystem::path(TUMARLY_TEST_USTIN_BUNDLE_DIR)};
    return &data.engine;
  }
};

TEST_F(ScreenshotTest, DictionaryPage) {
  // One store of 300 personal words serves all six looks, and each look builds a fresh page on it.
  DesktopCandidates& service = startWithWords(300);
  for (const Look& look : kLooks) {
    auto view = page(service, look.language);
    view->setAppearance(appearanceFor(look.dark));
    shoot(*view, look, "dictionary-my-words", kPageWidth);
    view->setScope(DictionarySettingsView::Scope::bundled);
    view->setQuery("ab");
    shoot(*view, look, "dictionary-built-in", kPageWidth);
    view->setQuery("qqqxqq");
    shoot(*view, look, "dictionary-no-match", kPageWidth);

    view->setScope(DictionarySettingsView::Scope::personal);
    view->setQuery("");
    // Each alert or sheet is declined or dismissed after its shot, before the next one is opened.
    view->askRemoval(0);
    shoot(*view->alert(), look, "alert-remove");
    view->confirmRemoval(false);
    // A one-word import file leads to the import confirmation alert.
    answer(file("words.tsv", std::string(kHeader) + personalLine("zzyzx")));
    view->chooseImport();
    shoot(*view->alert(), look, "alert-import");
    view->confirmImport(false);
    // One byte over the 1 MiB import limit, so choosing this file ends in the failure alert.
    answer(file("big.tsv", std::string(1'048'577, '#')));
    view->chooseImport();
    shoot(*view->alert(), look, "alert-failure");
    view->dismissFailure();

    view->editWord(1);
    shoot(*view->editorSheet(), look, "word-editor-edit");
    view->dismissEditor();
    view->newWord();
    DictionaryWordEditor* sheet = view->editorSheet();
    // The new word reuses the code of the first shown word, which gives the editor state shot as
    // word-editor-refused.
    sheet->codeField()->setText(QString::fromStdString(view->shownWords().front().code));
    sheet->arabicField()->setText("سالەم");
    sheet->cyrillicField()->setText("сәлем");
    sheet->latinField()->setText("sälem");
    sheet->saveWord();
    shoot(*sheet, look, "word-editor-refused");
    view->dismissEditor();

    view->suggestWord();
    PublicWordSuggestionView* suggestion = view->suggestionSheet();
    suggestion->wordField()->setText("жаңа сөз");
    suggestion->spellingField()->setText("جاڭا ءسوز");
    shoot(*suggestion, look, "public-word-suggestion");
    view->dismissSuggestion();
  }
}

TEST_F(ScreenshotTest, DictionaryPageWithoutWords) {
  // A U+2028 line separator sits inside the first word's spelling. This stored text is the one
  // shot as dictionary-unreadable.
  const std::string unreadable =
      std::string(kHeader) + personalLine("salem", "сә\u2028лем") + personalLine("taza", "таза");
  struct Case {
    std::string stored;
    const char* name;
  } cases[] = {{std::string(kHeader), "dictionary-empty"}, {unreadable, "dictionary-unreadable"}};
  for (const Case& c : cases) {
    DesktopCandidates& service = startWith(c.stored);
    for (const Look& look : kLooks) {
      auto view = page(service, look.language);
      view->setAppearance(appearanceFor(look.dark));
      shoot(*view, look, c.name, kPageWidth);
    }
  }
}

TEST_F(ScreenshotTest, TextConversionPage) {
  DesktopCandidates& service = start();
  const QString passage = QString::fromUtf8(
      "Қазақ тілі – түркі тілдерінің бірі. Біз бүгін мектепке бардық, ал ертең кітапханаға "
      "барамыз. Хабарласу: info@example.kz");
  for (const Look& look : kLooks) {
    auto view = std::make_unique<TextConverterView>(service, files_, clipboard_,
                                                    LocalText(look.language), nullptr);
    view->setOriginal(passage);
    view->preview();
    // Copying the Arabic result goes to the fake clipboard, and the shot then shows the page after
    // a copy.
    view->copyResult();
    shoot(*view, look, "conversion-arabic", kPageWidth);
    view->setTarget(Script::latin);
    view->preview();
    shoot(*view, look, "conversion-latin", kPageWidth);
    // One unit over the converter's limit gives the too-long state, and no preview is run for it.
    view->setOriginal(QString(TextConverterView::kMaxOriginalUnits + 1, u'а'));
    shoot(*view, look, "conversion-too-long", kPageWidth);
  }
}

TEST_F(ScreenshotTest, LayoutPage) {
  struct Case {
    Script script;
    DesktopKeyboardLayout::Choice choice;
    bool shifted;
    bool refused;
    const char* name;
  } cases[] = {
      {Script::cyrillic, DesktopKeyboardLayout::Choice::phonetic, false, false, "layout-cyrillic"},
      {Script::arabic, DesktopKeyboardLayout::Choice::regional, true, false, "layout-arabic-shift"},
      {Script::latin, DesktopKeyboardLayout::Choice::regional, false, true, "layout-latin-refused"},
  };
  for (const Case& c : cases) {
    Preferences preferences;
    preferences.script = c.script;
    // The choice is filed under the script's raw value, which is the index the keyboard choices
    // are keyed by.
    preferences.keyboard.choices[static_cast<int>(text_core::RawValue(c.script))] = c.choice;
    for (const Look& look : kLooks) {
      // The binding reads and writes the local preferences by reference. Whatever one look's view
      // saves is therefore seen by the next.
      PreferencesBinding binding{[&] { return preferences; },
                                 [&](const Preferences& p) { preferences = p; }};
      auto view = std::make_unique<KeyboardLayoutSettings>(binding, engine(),
                                                           LocalText(look.language), nullptr);
      view->setAppearance(appearanceFor(look.dark));
      view->shiftSwitch()->setChecked(c.shifted);
      // Clearing the normal field and saving produces the refused state with its error text.
      if (c.refused) {
        view->normalField()->clear();
        view->saveKey();
      }
      shoot(*view, look, c.name, kPageWidth);
    }
  }
}

}  // namespace
}  // namespace tumarly::testing
