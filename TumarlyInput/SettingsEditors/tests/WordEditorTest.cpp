// The word editor sheet over the real candidate service on a real store file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "CandidatesTesting/CandidatesFixture.h"
#include "SettingsEditors/DictionaryWordEditor.h"

namespace tumarly::testing {
namespace {

// A new word carries status "user" and source "Personal"; the save test expects these same values
// in the stored record.
DictionaryWord newWord() {
  DictionaryWord word;
  word.status = "user";
  word.source = "Personal";
  return word;
}

class WordEditorTest : public CandidatesTest {
 protected:
  // A sheet whose save stores into the service, replacing when `editing`.
  std::unique_ptr<DictionaryWordEditor> sheet(const DictionaryWord& word, bool editing) {
    DesktopCandidates* service = candidates_;
    return std::make_unique<DictionaryWordEditor>(
        word, editing,
        [service, editing](const DictionaryWord& tidied) {
          return service->saveWord(tidied, editing);
        },
        LocalText(DictationCopy::Language::english), nullptr);
  }
  static void fill(DictionaryWordEditor& editor, const QString& code, const QString& arabic,
                   const QString& cyrillic, const QString& latin) {
    editor.codeField()->setText(code);
    editor.arabicField()->setText(arabic);
    editor.cyrillicField()->setText(cyrillic);
    editor.latinField()->setText(latin);
  }
  // Starts a real candidate service before each test; every sheet saves into it.
  void SetUp() override { candidates_ = &start(); }
  DesktopCandidates* candidates_ = nullptr;
};

TEST_F(WordEditorTest, SaveIsEnabledOnlyForAStorableRecordAsTyped) {
  struct Case {
    QString code, arabic, cyrillic, latin;
    std::string status;
    bool enabled;
    const char* why;
  } cases[] = {
      {"", "", "", "", "user", false, "nothing typed"},
      {"salem", "سالەم", "сәлем", "", "user", false, "a user word needs all three spellings"},
      {"salem", "سالەم", "сәлем", "sälem", "user", true, "code and three spellings"},
      {"salem", "", "", "", "pending", true, "a pending word may lack spellings"},
      {"salem", "", "", "", "attested", true, "so may an attested one"},
      {"salem", "سالەم", "сә\tлем", "sälem", "user", false, "a TAB pasted into a spelling"},
      {"salem", "سالەم", "сәлем", "sä\u2028lem", "user", false, "a line separator"},
      {"sa\nlem", "سالەم", "сәлем", "sälem", "user", false, "a line feed in the code"},
      {"   ", "سالەم", "сәлем", "sälem", "user", true, "a code of spaces counts as typed"},
  };
  for (const Case& c : cases) {
    DictionaryWord word = newWord();
    word.status = c.status;
    // Only "user" words are opened as new. Pending and attested ones are opened as edits, which
    // locks the code field, so the next line unlocks it to let the code be typed.
    auto editor = sheet(word, c.status != "user");
    editor->codeField()->setEnabled(true);
    fill(*editor, c.code, c.arabic, c.cyrillic, c.latin);
    EXPECT_EQ(editor->saveButton()->isEnabled(), c.enabled) << c.why;
  }
}

TEST_F(WordEditorTest, StoresTheTidiedRecordAndKeepsTheFieldsAsTyped) {
  auto editor = sheet(newWord(), false);
  // Each field carries surrounding or odd characters: an ideographic space, plain spaces, an e
  // followed by a combining acute, and a no-break space. The stored record must be trimmed,
  // lower-cased and composed, while the fields keep the raw text.
  fill(*editor, " SALEMDESU\u3000", " سالەم ", "ce\u0301лем", "sälem\u00A0");
  editor->pinToggle()->setChecked(true);
  editor->priorityStepper()->setValue(42);
  editor->saveWord();
  EXPECT_FALSE(editor->invalid());
  const std::optional<DictionaryWord> saved = candidates_->personalWord("salemdesu");
  ASSERT_TRUE(saved) << "the code is trimmed and lower-cased";
  EXPECT_EQ(saved->arabic, "سالەم");
  EXPECT_EQ(saved->cyrillic, "c\u00E9лем") << "composed";
  EXPECT_EQ(saved->latin, "sälem");
  EXPECT_TRUE(saved->pinned);
  EXPECT_EQ(saved->priority, 42);
  EXPECT_EQ(saved->status, "user");
  EXPECT_EQ(saved->source, "Personal");
  EXPECT_EQ(editor->codeField()->text(), " SALEMDESU\u3000") << "the field keeps what was typed";
  // The store's text must contain the code followed by a TAB, which shows the record went into the
  // real store file.
  EXPECT_NE(stored(kPersonalDictionaryKey)->find("salemdesu\t"), std::string::npos)
      << "stored in the real store file";
}

TEST_F(WordEditorTest, ARefusedSaveShowsTheHintAndStoresNothing) {
  // Stores "taken" first so that "TAKEN", once lower-cased, collides with an existing personal
  // word.
  ASSERT_TRUE(candidates_->saveWord(
      {"taken", "تاكەن", "такен", "taken", "user", "Personal", 0, false}, false));
  // A snapshot of the stored dictionary; a refused save must leave it byte for byte the same.
  const std::optional<std::string> before = stored(kPersonalDictionaryKey);
  struct Case {
    QString code;
    const char* why;
  } cases[] = {
      {"TAKEN", "the code is already a personal word"},
      {"   ", "a code of spaces is empty once trimmed"},
  };
  for (const Case& c : cases) {
    auto editor = sheet(newWord(), false);
    fill(*editor, c.code, "سالەم", "сәлем", "sälem");
    editor->show();
    editor->saveWord();
    EXPECT_TRUE(editor->invalid()) << c.why;
    EXPECT_TRUE(editor->hint()->isVisible()) << c.why;
    EXPECT_TRUE(editor->isVisible()) << "the sheet stays open: " << c.why;
    EXPECT_EQ(stored(kPersonalDictionaryKey), before) << c.why;
  }
}

TEST_F(WordEditorTest, EditingLocksTheCodeAndReplacesTheWord) {
  const DictionaryWord word{"ana", "انا", "ана", "ana", "user", "Personal", 3, false};
  ASSERT_TRUE(candidates_->saveWord(word, false));
  auto editor = sheet(word, true);
  EXPECT_FALSE(editor->codeField()->isEnabled());
  editor->cyrillicField()->setText("анаа");
  editor->saveWord();
  EXPECT_FALSE(editor->invalid());
  // A total of exactly one shows that the edit replaced the word rather than adding a second, and
  // the priority of 3 survives the edit untouched.
  const auto [words, total] = candidates_->words("", true, 10);
  ASSERT_EQ(total, 1u);
  EXPECT_EQ(words.front().cyrillic, "анаа");
  EXPECT_EQ(words.front().priority, 3);
}

TEST_F(WordEditorTest, ThePriorityStopsAtItsEnds) {
  auto editor = sheet(newWord(), false);
  QSpinBox* stepper = editor->priorityStepper();
  // The range is 0 to 100. Stepping down from 0 stays at 0, and two steps up from 99 stop at 100.
  stepper->stepDown();
  EXPECT_EQ(stepper->value(), 0);
  stepper->setValue(99);
  stepper->stepUp();
  stepper->stepUp();
  EXPECT_EQ(stepper->value(), 100);
}

TEST_F(WordEditorTest, ReturnSavesAndEscapeCancels) {
  auto editor = sheet(newWord(), false);
  fill(*editor, "returnkey", "سالەم", "сәлем", "sälem");
  editor->show();
  // Cancel must not be an auto-default button, so that Return typed in a field triggers Save.
  EXPECT_FALSE(editor->cancelButton()->autoDefault());
  QTest::keyClick(editor->latinField(), Qt::Key_Return);
  EXPECT_TRUE(candidates_->personalWord("returnkey")) << "Return pressed Save, not Cancel";

  auto cancelled = sheet(newWord(), false);
  fill(*cancelled, "escapekey", "سالەم", "сәлем", "sälem");
  cancelled->show();
  // Escape should reject the dialog exactly once and store nothing.
  QSignalSpy rejected(cancelled.get(), &QDialog::rejected);
  QTest::keyClick(cancelled->latinField(), Qt::Key_Escape);
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_FALSE(candidates_->personalWord("escapekey"));
}

}  // namespace
}  // namespace tumarly::testing
