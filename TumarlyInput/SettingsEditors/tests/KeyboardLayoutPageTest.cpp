// The Layout page over preferences kept in a real store file, as the settings window keeps them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CandidatesTesting/CandidatesFixture.h"
#include "SettingsEditors/KeyboardLayoutSettings.h"
#include "ustin/LanguageData.h"

namespace tumarly::testing {
namespace {

// Loads the bundle's language data once and returns a pointer to its engine. The static outlives
// every page built from it.
const ustin::MappingEngine* engine() {
  static const ustin::LanguageData data{std::filesystem::path(TUMARLY_TEST_USTIN_BUNDLE_DIR)};
  return &data.engine;
}

// The Cyrillic slot in the keyboard's choices and custom maps, as these tests use it.
constexpr int kCyrillic = 1;

class KeyboardLayoutPageTest : public CandidatesTest {
 protected:
  // Each load reads the store afresh and each save writes into it. So the page and the fixture's
  // storeKeyboard and storedKeyboard all see the same preferences.
  PreferencesBinding binding() {
    return {[this] { return Preferences::load(store()); },
            [this](const Preferences& p) { p.save(store()); }};
  }
  std::unique_ptr<KeyboardLayoutSettings> page(const ustin::MappingEngine* withEngine = engine()) {
    return std::make_unique<KeyboardLayoutSettings>(
        binding(), withEngine, LocalText(DictationCopy::Language::english), nullptr);
  }
  // Loads all preferences, replaces only the keyboard part and saves, so other stored preferences
  // survive.
  void storeKeyboard(const DesktopKeyboardPreferences& keyboard) {
    Preferences p = Preferences::load(store());
    p.keyboard = keyboard;
    p.save(store());
  }
  DesktopKeyboardPreferences storedKeyboard() { return Preferences::load(store()).keyboard; }
  // Marks each normal key with '=n' and its index, so a key that fell back to a preset would stand
  // out.
  static DesktopKeyboardLayout numbered() {
    DesktopKeyboardLayout layout = DesktopKeyboardLayout::phonetic();
    for (std::size_t i = 0; i < layout.normal.size(); ++i)
      layout.normal[i] = "=n" + std::to_string(i);
    return layout;
  }
  static std::vector<QString> layoutOptions(const KeyboardLayoutSettings& settings) {
    std::vector<QString> options;
    for (int i = 0; i < settings.layoutPicker()->count(); ++i) {
      options.push_back(settings.layoutPicker()->itemText(i));
    }
    return options;
  }
};

// The page starts on key 13, whose phonetic bindings are the codes @q and @Q. Its legend is the
// engine's Cyrillic output for that code, not the code itself.
TEST_F(KeyboardLayoutPageTest, OpensOnTheFirstKeyOfTheSecondRow) {
  auto settings = page();
  EXPECT_EQ(settings->key(), 13u);
  EXPECT_EQ(settings->normalField()->text(), "@q");
  EXPECT_EQ(settings->shiftField()->text(), "@Q");
  EXPECT_TRUE(settings->editorBox()->title().endsWith(QStringLiteral(" · Q")));
  EXPECT_TRUE(settings->keyButton(13)->selected());
  EXPECT_EQ(settings->keyButton(13)->legend(), "қ") << "drawn by the engine in Cyrillic";
}

TEST_F(KeyboardLayoutPageTest, SavingWhileAPresetIsInForceKeepsTheStoredCustomLayout) {
  DesktopKeyboardPreferences keyboard;
  keyboard.custom[kCyrillic] = numbered();
  keyboard.choices[kCyrillic] = DesktopKeyboardLayout::Choice::regional;
  storeKeyboard(keyboard);
  auto settings = page();
  // With the regional choice in force, the page shows the regional preset, yet saving still builds
  // on the stored numbered layout.
  EXPECT_EQ(settings->layout(), DesktopKeyboardLayout::regionalLayouts().at(kCyrillic));
  settings->selectKey(20);
  settings->normalField()->setText("ж");
  settings->shiftField()->setText("Ж");
  QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
  EXPECT_FALSE(settings->error());
  DesktopKeyboardLayout expected = numbered();
  expected.normal[20] = "=ж";
  expected.shift[20] = "=Ж";
  EXPECT_EQ(storedKeyboard().custom.at(kCyrillic), expected)
      << "the user's other 46 keys are still theirs";
  EXPECT_EQ(storedKeyboard().choice(Script::cyrillic), DesktopKeyboardLayout::Choice::custom);
  // After saving, the fields are reloaded from the store. The typed ж comes back with its '='
  // prefix, and the picker moves to Custom.
  EXPECT_EQ(settings->normalField()->text(), "=ж") << "reloaded in its normalised form";
  EXPECT_EQ(settings->layoutPicker()->currentText(), "Custom");
}

TEST_F(KeyboardLayoutPageTest, SavingOverThePhoneticLayoutCreatesACustomLayout) {
  auto settings = page();
  settings->normalField()->setText("@sh");
  settings->shiftField()->setText("@SH");
  // saveKey is called directly, without the button. With no stored custom layout, the phonetic
  // layout is the base.
  settings->saveKey();
  DesktopKeyboardLayout expected = DesktopKeyboardLayout::phonetic();
  expected.normal[13] = "@sh";
  expected.shift[13] = "@SH";
  EXPECT_EQ(storedKeyboard().custom.at(kCyrillic), expected);
  EXPECT_EQ(storedKeyboard().choice(Script::cyrillic), DesktopKeyboardLayout::Choice::custom);
}

TEST_F(KeyboardLayoutPageTest, ARefusedSaveShowsWhyAndStoresNothing) {
  struct Case {
    QString normal, shift;
    const ustin::MappingEngine* engine;
    const char* why;
  } cases[] = {
      {"", "Q", engine(), "an empty normal field"},
      {"q", "", engine(), "an empty Shift field"},
      {"@zzz", "Q", engine(), "a code the engine does not know"},
      {"@sh", "@SH", nullptr, "no language data: a code cannot be confirmed"},
      {"q", QString(QChar(0x200E)), engine(), "a left-to-right mark"},
  };
  for (const Case& c : cases) {
    auto settings = page(c.engine);
    // The stored keyboard value is captured before the save, to show that a refused save leaves it
    // exactly as it was.
    const std::optional<std::string> before = stored(Preferences::Keys::keyboard);
    // The page is shown because isVisible is true only when the widget's window is shown. Without
    // this, the error label could never count as visible.
    settings->show();
    settings->normalField()->setText(c.normal);
    settings->shiftField()->setText(c.shift);
    settings->saveKey();
    EXPECT_TRUE(settings->error()) << c.why;
    EXPECT_TRUE(settings->errorText()->isVisible()) << c.why;
    EXPECT_EQ(stored(Preferences::Keys::keyboard), before) << c.why;
    settings->loadKey();
    EXPECT_FALSE(settings->errorText()->isVisible()) << "cleared by the next load: " << c.why;
  }
}

// Clicking key 0 loads that key's bindings into the fields, dropping the text typed for key 13.
TEST_F(KeyboardLayoutPageTest, AnotherKeyOrScriptDiscardsUnsavedEdits) {
  auto settings = page();
  settings->normalField()->setText("edited");
  QTest::mouseClick(settings->keyButton(0), Qt::LeftButton);
  EXPECT_EQ(settings->key(), 0u);
  EXPECT_EQ(settings->normalField()->text(), "=`");
  EXPECT_EQ(settings->shiftField()->text(), "@~");

  DesktopKeyboardPreferences keyboard;
  keyboard.choices[0] = DesktopKeyboardLayout::Choice::regional;
  storeKeyboard(keyboard);
  settings->normalField()->setText("edited");
  // setCurrentIndex does not emit activated, which QComboBox emits only for user choices. So the
  // signal is emitted by hand to run the page's handler.
  settings->scriptPicker()->setCurrentIndex(0);
  Q_EMIT settings->scriptPicker()->activated(0);
  // Picking index 0 stores Script::arabic as the typing script. The fields then show key 0 of the
  // regional preset chosen for slot 0.
  EXPECT_EQ(Preferences::load(store()).script, Script::arabic)
      << "the same preference as the menu's";
  EXPECT_EQ(settings->normalField()->text(),
            QString::fromStdString(DesktopKeyboardLayout::regionalLayouts().at(0).normal.at(0)));
}

TEST_F(KeyboardLayoutPageTest, OffersCustomOnlyWithAStoredCustomLayout) {
  // Without a stored custom layout, only the two presets are offered.
  EXPECT_EQ(layoutOptions(*page()).size(), 2u);
  DesktopKeyboardPreferences keyboard;
  keyboard.custom[kCyrillic] = numbered();
  keyboard.custom[kCyrillic].shift.pop_back();
  keyboard.choices[kCyrillic] = DesktopKeyboardLayout::Choice::custom;
  storeKeyboard(keyboard);
  auto settings = page();
  // A custom layout with one Shift key missing is still listed as Custom. It is not applied,
  // though, so the phonetic layout is shown and in force.
  EXPECT_EQ(layoutOptions(*settings).back(), "Custom") << "offered although incomplete";
  EXPECT_EQ(settings->layoutPicker()->currentText(), "Tumarly phonetic")
      << "but the phonetic layout stays in force";
  EXPECT_EQ(settings->layout(), DesktopKeyboardLayout::phonetic());
}

TEST_F(KeyboardLayoutPageTest, PickingAPresetAgainKeepsTheCustomLayoutOffered) {
  auto settings = page();
  // Saving the unchanged fields is enough to create a custom layout from the phonetic one.
  settings->saveKey();
  ASSERT_EQ(settings->layoutPicker()->currentText(), "Custom");
  settings->layoutPicker()->setCurrentIndex(0);
  Q_EMIT settings->layoutPicker()->activated(0);
  // Going back to the first preset changes only the choice. The custom layout stays stored and
  // offered.
  EXPECT_EQ(storedKeyboard().choice(Script::cyrillic), DesktopKeyboardLayout::Choice::phonetic);
  EXPECT_TRUE(storedKeyboard().custom.contains(kCyrillic));
  EXPECT_EQ(layoutOptions(*settings).back(), "Custom");
}

TEST_F(KeyboardLayoutPageTest, TheShiftSwitchShowsTheShiftLayer) {
  struct Case {
    const ustin::MappingEngine* engine;
    bool shifted;
    std::size_t key;
    QString legend;
    const char* why;
  } cases[] = {
      {engine(), false, 1, "1", "a literal shows its text"},
      {engine(), true, 1, "!", "its Shift layer"},
      {engine(), true, 13, "Қ", "a code drawn in upper case"},
      {nullptr, false, 13, "q", "without an engine a code shows itself"},
  };
  // Each case builds a fresh page. The switch changes only the key legends, while both fields keep
  // showing the selected key's own bindings.
  for (const Case& c : cases) {
    auto settings = page(c.engine);
    settings->shiftSwitch()->setChecked(c.shifted);
    EXPECT_EQ(settings->keyButton(c.key)->legend(), c.legend) << c.why;
    EXPECT_EQ(settings->shiftField()->text(), "@Q") << "the editor shows both layers: " << c.why;
  }
}

}  // namespace
}  // namespace tumarly::testing
