// The Dictionary page over the real candidate service on a real store file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <chrono>
#include <future>
#include <thread>

#include "EditorsFixture.h"
#include "SettingsEditors/DictionaryImportFile.h"
#include "SettingsEditors/DictionaryWordEditor.h"
#include "SettingsEditors/PublicWordSuggestionView.h"
#include "tumarly.h"

namespace tumarly::testing {
namespace {

using Scope = DictionarySettingsView::Scope;
using Action = DictionaryWordDelegate::Action;

// Reduces words to their codes, in order, so lists compare by code without the other fields.
std::vector<std::string> codes(const std::vector<DictionaryWord>& words) {
  std::vector<std::string> out;
  for (const DictionaryWord& w : words) out.push_back(w.code);
  return out;
}

// For each typed text, the page must show exactly the service's first page for the trimmed query
// at the page size, with the same total and the empty note only when nothing matches.
TEST_F(EditorsTest, SearchesTheWholeBuiltInListAsYouType) {
  DesktopCandidates& service = start();
  auto view = page(service);
  view->setScope(Scope::bundled);
  struct Case {
    QString typed;
    const char* why;
  } cases[] = {
      {"a", "one letter"},
      {"ab", "two letters"},
      {"aba", "three letters"},
      {"  ", "spaces only list every word"},
      {"qqqxqq", "a query that matches nothing"},
  };
  for (const Case& c : cases) {
    // Moving past the first page before typing makes the return to page 1 observable.
    view->showMore();
    QTest::keyClicks(view->searchField(), c.typed);
    // Two spaces trim to an empty query, which lists every built-in word.
    const auto [expected, total] = service.words(QString(c.typed).trimmed().toStdString(), false,
                                                 DictionarySettingsView::kPageSize);
    EXPECT_EQ(view->page(), 1) << "typing returns to the first page: " << c.why;
    EXPECT_EQ(codes(view->shownWords()), codes(expected)) << c.why;
    EXPECT_EQ(view->total(), total) << c.why;
    EXPECT_EQ(view->emptyText()->isVisibleTo(view.get()), expected.empty()) << c.why;
    if (expected.empty()) {
      EXPECT_EQ(view->emptyText()->text(), "No matching words.") << c.why;
    }
    // Emptied between cases, since keyClicks adds to the field's existing text.
    view->searchField()->clear();
  }
}

// With 60 words the list grows 25, 50, then 60, and the More button disappears once all are shown.
TEST_F(EditorsTest, ShowMorePagesByTwentyFive) {
  DesktopCandidates& service = startWithWords(60);
  auto view = page(service);
  struct Step {
    std::size_t shown;
    bool more;
  } steps[] = {{25, true}, {50, true}, {60, false}};
  for (const Step& step : steps) {
    EXPECT_EQ(view->shownWords().size(), step.shown);
    EXPECT_EQ(view->countText()->text(), QString("%1 of 60").arg(step.shown));
    EXPECT_EQ(view->moreButton()->isVisibleTo(view.get()), step.more);
    if (step.more) QTest::mouseClick(view->moreButton(), Qt::LeftButton);
  }
  // A scope change resets paging: back in My Words, only the first 25 show again.
  view->setScope(Scope::bundled);
  EXPECT_EQ(view->page(), 1) << "switching scope returns to the first page";
  view->setScope(Scope::personal);
  EXPECT_EQ(view->shownWords().size(), 25u);
}

// A word saved through the sheet: the code "Zhanasoz " is kept as "zhanasoz", trimmed and
// lowercased, and the search is set to it so the new row is the only one shown.
TEST_F(EditorsTest, AddsAWordAndListsItByItsCode) {
  DesktopCandidates& service = start();
  auto view = page(service);
  EXPECT_EQ(view->emptyText()->text(), "Add a word or import a TSV word list.");
  EXPECT_FALSE(view->exportButton()->isEnabled()) << "nothing to export and no search text";
  QTest::mouseClick(view->newWordButton(), Qt::LeftButton);
  DictionaryWordEditor* sheet = view->editorSheet();
  ASSERT_NE(sheet, nullptr);
  // The New Word sheet adds rather than edits.
  EXPECT_FALSE(view->editor()->isEditing);
  sheet->codeField()->setText("Zhanasoz ");
  sheet->arabicField()->setText("جاڭاسوز");
  sheet->cyrillicField()->setText("жаңасөз");
  sheet->latinField()->setText("jañasöz");
  QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
  EXPECT_FALSE(view->editor()) << "a successful save closes the sheet";
  EXPECT_EQ(view->query(), "zhanasoz");
  EXPECT_EQ(view->searchField()->text(), "zhanasoz");
  EXPECT_EQ(codes(view->shownWords()), std::vector<std::string>{"zhanasoz"});
  // One save gives one reported change and one revision, and the stored personal text holds the
  // code followed by a tab.
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(view->revision(), 1);
  ASSERT_TRUE(stored(kPersonalDictionaryKey));
  EXPECT_NE(stored(kPersonalDictionaryKey)->find("zhanasoz\t"), std::string::npos);
}

// Edit saves a new priority; Remove asks first, and only the destructive Remove button deletes.
TEST_F(EditorsTest, EditsAndRemovesThroughTheRowButtons) {
  DesktopCandidates& service = startWithWords(5);
  auto view = page(service);
  view->show();
  const DictionaryWord first = view->shownWords().front();
  clickRow(*view, 0, Action::edit);
  ASSERT_TRUE(view->editor());
  EXPECT_TRUE(view->editor()->isEditing);
  // While editing, the code cannot be changed.
  EXPECT_FALSE(view->editorSheet()->codeField()->isEnabled());
  view->editorSheet()->priorityStepper()->setValue(77);
  view->editorSheet()->saveWord();
  EXPECT_EQ(service.personalWord(first.code)->priority, 77);

  // Clears any search the save may have set, so row 0 is again the first word.
  view->setQuery("");
  clickRow(*view, 0, Action::remove);
  ASSERT_TRUE(view->removal());
  auto* alert = qobject_cast<QMessageBox*>(view->alert());
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->informativeText() == QString::fromStdString(first.code) ||
              alert->text().contains(QString::fromStdString(first.code)))
      << "the message is the code, not a spelling";
  // Declining the alert keeps the word.
  view->confirmRemoval(false);
  EXPECT_TRUE(service.personalWord(first.code)) << "cancelled: the word stays";
  clickRow(*view, 0, Action::remove);
  alert = qobject_cast<QMessageBox*>(view->alert());
  ASSERT_NE(alert, nullptr);
  QAbstractButton* remove = nullptr;
  // Picks the button with the destructive role, whatever its position.
  for (QAbstractButton* button : alert->buttons()) {
    if (alert->buttonRole(button) == QMessageBox::DestructiveRole) remove = button;
  }
  ASSERT_NE(remove, nullptr) << "Remove has the destructive role";
  EXPECT_EQ(remove->text(), "Remove");
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_FALSE(view->removal());
  EXPECT_FALSE(service.personalWord(first.code));
  // Five words less one; two changes, the edit and the removal, and none for the declined alert.
  EXPECT_EQ(view->total(), 4u);
  EXPECT_EQ(changes_, 2);
}

// Use in My Words on a built-in word opens an adding sheet with a personal copy, and after saving
// the page shows that copy in My Words.
TEST_F(EditorsTest, AdoptsABuiltInWord) {
  DesktopCandidates& service = start();
  auto view = page(service);
  view->show();
  view->setScope(Scope::bundled);
  view->setQuery("abadan");
  ASSERT_FALSE(view->shownWords().empty());
  const DictionaryWord builtIn = view->shownWords().front();
  clickRow(*view, 0, Action::adopt);
  ASSERT_TRUE(view->editor());
  EXPECT_FALSE(view->editor()->isEditing);
  EXPECT_EQ(view->editor()->word.status, "user");
  EXPECT_EQ(view->editor()->word.source, "Personal");
  EXPECT_EQ(view->editor()->word.cyrillic, builtIn.cyrillic);
  view->editorSheet()->arabicField()->setText("ابادان");
  view->editorSheet()->latinField()->setText("abadan");
  view->editorSheet()->saveWord();
  EXPECT_EQ(view->scope(), Scope::personal) << "after saving the page shows My Words";
  EXPECT_EQ(codes(view->shownWords()), std::vector<std::string>{builtIn.code});

  // Adopting the same code again edits the existing personal word, with the Arabic spelling saved
  // before.
  view->setScope(Scope::bundled);
  clickRow(*view, 0, Action::adopt);
  ASSERT_TRUE(view->editor());
  EXPECT_TRUE(view->editor()->isEditing) << "the code is already a personal word";
  EXPECT_EQ(view->editor()->word.arabic, "ابادان");
  EXPECT_FALSE(view->editorSheet()->codeField()->isEnabled());
}

// The limit is 1,048,576 bytes inclusive: up to it the file reaches the confirmation and the
// service then refuses the filler text, while one byte more is refused before any confirmation.
TEST_F(EditorsTest, ImportsUpToOneMebibyte) {
  DesktopCandidates& service = start();
  auto view = page(service);
  struct Case {
    std::size_t size;
    bool alert;
    QString failure;
    const char* why;
  } cases[] = {
      {0, true, "The TSV is invalid or exceeds the personal dictionary limit.",
       "an empty file reaches the alert, and the service refuses it"},
      {1'048'576, true, "The TSV is invalid or exceeds the personal dictionary limit.",
       "exactly 1 MiB reaches the alert"},
      {1'048'577, false, "The dictionary file is larger than 1 MB.", "one byte more"},
  };
  for (const Case& c : cases) {
    // The panel answers with a file of c.size hash characters.
    answer(file("big.tsv", std::string(c.size, '#')));
    view->chooseImport();
    EXPECT_EQ(view->awaitsImport(), c.alert) << c.why;
    if (c.alert) view->confirmImport(true);
    ASSERT_TRUE(view->failure()) << c.why;
    EXPECT_EQ(*view->failure(), c.failure) << c.why;
    // Cleared so each case starts without a failure.
    view->dismissFailure();
  }
  // No case stored anything, not even the two that were confirmed.
  EXPECT_FALSE(stored(kPersonalDictionaryKey)) << "nothing was stored";
}

// Reading a FIFO must return instead of waiting for a writer, and the page then reports the file
// as unreadable.
TEST_F(EditorsTest, AFifoIsRefusedWithoutBlocking) {
  DesktopCandidates& service = start();
  auto view = page(service);
  const std::filesystem::path fifo = folder() / "words.tsv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  answer(fifo);
  // Run on a second thread only so that a fault shows as a failure instead of a hang.
  std::packaged_task<DictionaryImportFile()> read([&] { return DictionaryImportFile::read(fifo); });
  std::future<DictionaryImportFile> done = read.get_future();
  std::thread reader(std::move(read));
  // Thirty seconds without a result counts as a read that blocked.
  const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!returned) {
    // Unblock the reader: open the other end.
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ::close(writer);
  }
  reader.join();
  ASSERT_TRUE(returned) << "opening a FIFO waited for a writer";
  view->chooseImport();
  ASSERT_TRUE(view->failure());
  EXPECT_EQ(*view->failure(), "Could not read the file.");
}

// 300 words leave the store, go into a header-only dictionary and come out again byte for byte.
TEST_F(EditorsTest, ExportAndReimportRoundTripByteForByte) {
  DesktopCandidates& service = startWithWords(300);
  const std::string before = *stored(kPersonalDictionaryKey);
  auto view = page(service);
  answer(folder() / "export.tsv");
  view->exportWords();
  // The export offers a fixed file name.
  EXPECT_EQ(proposedName(), "Tumarly-Personal-Dictionary.tsv");
  const std::string exported = read(folder() / "export.tsv");
  EXPECT_EQ(exported, asString(service.exportPersonalWords()));
  EXPECT_EQ(exported, before) << "the stored text is what the user gets";

  // Into an empty dictionary, then out again.
  DesktopCandidates& fresh = startWith(std::string(kHeader));
  auto second = page(fresh);
  // A search set before the import must be cleared by it.
  second->setQuery("something");
  answer(folder() / "export.tsv");
  second->chooseImport();
  ASSERT_TRUE(second->awaitsImport());
  second->confirmImport(true);
  EXPECT_FALSE(second->failure());
  EXPECT_EQ(second->query(), "") << "the search field is emptied";
  EXPECT_EQ(second->total(), 300u);
  answer(folder() / "again.tsv");
  second->exportWords();
  EXPECT_EQ(read(folder() / "again.tsv"), exported);
}

// Each cancel path: no path for import or export, a declined import and a declined removal;
// nothing is stored, reported or shown.
TEST_F(EditorsTest, CancellingChangesNothing) {
  DesktopCandidates& service = startWithWords(3);
  const std::string before = *stored(kPersonalDictionaryKey);
  auto view = page(service);
  answer(std::nullopt);
  view->chooseImport();
  answer(std::nullopt);
  view->exportWords();
  answer(file("ok.tsv", std::string(kHeader) + personalLine("zzyzx")));
  view->chooseImport();
  view->confirmImport(false);
  view->askRemoval(0);
  view->confirmRemoval(false);
  EXPECT_FALSE(view->failure()) << "no message";
  EXPECT_EQ(stored(kPersonalDictionaryKey), before);
  EXPECT_EQ(changes_, 0);
}

// With no words, Export needs a search text, and the file then holds only the header.
TEST_F(EditorsTest, ExportWithNoWordsNeedsASearchText) {
  DesktopCandidates& service = start();
  auto view = page(service);
  EXPECT_FALSE(view->exportButton()->isEnabled());
  view->setQuery("x");
  EXPECT_TRUE(view->exportButton()->isEnabled());
  answer(folder() / "empty.tsv");
  view->exportWords();
  EXPECT_EQ(read(folder() / "empty.tsv"), std::string(kHeader));
}

// The core keeps words whose spellings hold U+2028, which the record's reader takes for a line
// break: the list reads as empty, and a change made from it would drop every word.
TEST_F(EditorsTest, AListThatCannotBeReadBackIsShownAsSuchAndNeverRebuilt) {
  const std::string text =
      std::string(kHeader) + personalLine("salem", "сә\u2028лем") + personalLine("taza", "таза");
  DesktopCandidates& service = startWith(text);
  auto view = page(service);
  view->show();
  // Editing is off: the note shows, the empty-list invitation stays hidden, and New Word and
  // Import are disabled.
  EXPECT_FALSE(view->editable());
  EXPECT_TRUE(view->unreadableNote()->isVisible());
  EXPECT_FALSE(view->emptyText()->isVisible()) << "no invitation to start an empty list";
  EXPECT_FALSE(view->newWordButton()->isEnabled());
  EXPECT_FALSE(view->importButton()->isEnabled());

  // A save reached by another road (the editor left open) is refused and says so.
  view->setScope(Scope::bundled);
  view->setQuery("abadan");
  ASSERT_FALSE(view->shownWords().empty());
  EXPECT_TRUE(view->unreadableNote()->isVisible()) << "the note shows in both scopes";
  view->setScope(Scope::personal);
  // newWord is called directly, past the disabled button.
  view->newWord();
  ASSERT_NE(view->editorSheet(), nullptr);
  view->editorSheet()->codeField()->setText("ana");
  view->editorSheet()->arabicField()->setText("انا");
  view->editorSheet()->cyrillicField()->setText("ана");
  view->editorSheet()->latinField()->setText("ana");
  view->editorSheet()->saveWord();
  EXPECT_TRUE(view->editorSheet()->invalid()) << "the refusal shows as the editor's hint";
  EXPECT_TRUE(view->editor()) << "the sheet stays open";
  view->dismissEditor();

  // Export stays on and writes the stored text unchanged, both words included.
  ASSERT_TRUE(view->exportButton()->isEnabled()) << "the words can still be taken out";
  answer(folder() / "rescue.tsv");
  view->exportWords();
  EXPECT_FALSE(view->failure());
  EXPECT_EQ(read(folder() / "rescue.tsv"), text) << "every word, not a header alone";
  EXPECT_EQ(stored(kPersonalDictionaryKey), text) << "the stored list was never rewritten";
}

// A stored list the service could not take switches editing off; the page still searches both
// lists and drafts public words, and disables only what would change the personal words.
TEST_F(EditorsTest, WithEditingOffOnlyTheChangingControlsAreDisabled) {
  // The header followed by one line the service refuses to take.
  const std::string refused = std::string(kHeader) + "salem\t\xFF\n";
  DesktopCandidates& service = startWith(refused);
  ASSERT_FALSE(service.canEditPersonalWords());
  auto view = page(service);
  view->show();
  EXPECT_TRUE(view->unreadableNote()->isVisible());
  struct Control {
    QPushButton* button;
    bool enabled;
    const char* why;
  } controls[] = {
      {view->newWordButton(), false, "New Word"},
      {view->importButton(), false, "Import"},
      {view->exportButton(), false, "Export: the service holds no words of the list"},
      {view->suggestionButton(), true, "the suggestion sheet"},
  };
  for (const Control& c : controls) EXPECT_EQ(c.button->isEnabled(), c.enabled) << c.why;
  view->setScope(Scope::bundled);
  view->setQuery("abadan");
  ASSERT_FALSE(view->shownWords().empty()) << "the built-in list is still searched";
  // Adopting a built-in word opens no sheet while editing is off.
  clickRow(*view, 0, Action::adopt);
  EXPECT_FALSE(view->editor()) << "Use in My Words is disabled";
  // The suggestion sheet still opens and closes.
  view->suggestWord();
  EXPECT_TRUE(view->suggestsWord());
  view->dismissSuggestion();
  // The refused text is left in the store.
  EXPECT_EQ(stored(kPersonalDictionaryKey), refused) << "the stored data stays as it was";
}

// A directory at the chosen path makes the write fail, which shows the export failure message.
TEST_F(EditorsTest, AFailedExportWriteIsReported) {
  DesktopCandidates& service = startWithWords(3);
  auto view = page(service);
  std::filesystem::create_directories(folder() / "folder.tsv");
  answer(folder() / "folder.tsv");
  view->exportWords();
  ASSERT_TRUE(view->failure());
  EXPECT_EQ(*view->failure(), "Could not export the dictionary.");
}

// The exported suggestion must equal the core's own line for the same untrimmed fields, and a
// successful export closes the sheet.
TEST_F(EditorsTest, ThePublicSuggestionIsTheCoreLine) {
  DesktopCandidates& service = start();
  auto view = page(service);
  QTest::mouseClick(view->suggestionButton(), Qt::LeftButton);
  PublicWordSuggestionView* sheet = view->suggestionSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(view->suggestsWord());
  // Empty fields keep Export disabled.
  EXPECT_FALSE(sheet->exportButton()->isEnabled());
  sheet->wordField()->setText("  жаңа сөз ");
  sheet->spellingField()->setText("جاڭا ءسوز");
  sheet->contextField()->setText("Іле, \"Халық\" газеті");
  ASSERT_TRUE(sheet->exportButton()->isEnabled());
  answer(folder() / "suggestion.json");
  QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
  EXPECT_EQ(proposedName(), "Tumarly-Word-Suggestion.json");
  // Builds the expected file by calling the core with the same strings and the same buffer size.
  std::vector<char> expected(PublicWordSuggestion::kLineCapacity, '\0');
  ASSERT_GT(tumarly_word_suggestion("  жаңа сөз ", "جاڭا ءسوز", "Іле, \"Халық\" газеті",
                                    expected.data(), expected.size()),
            0u);
  EXPECT_EQ(read(folder() / "suggestion.json"), std::string(expected.data()))
      << "the fields go to the core untrimmed";
  EXPECT_FALSE(view->suggestsWord()) << "a successful export closes the sheet";
}

// A failed write keeps the sheet open with its text, a cancelled panel also keeps it, and only
// Cancel closes it.
TEST_F(EditorsTest, AFailedSuggestionExportKeepsTheSheet) {
  DesktopCandidates& service = start();
  auto view = page(service);
  view->suggestWord();
  PublicWordSuggestionView* sheet = view->suggestionSheet();
  sheet->wordField()->setText("сөз");
  // A directory at the path makes the write fail.
  std::filesystem::create_directories(folder() / "taken.json");
  answer(folder() / "taken.json");
  sheet->exportSuggestion();
  EXPECT_TRUE(sheet->exportFailed());
  EXPECT_TRUE(view->suggestsWord());
  EXPECT_EQ(sheet->wordField()->text(), "сөз");
  answer(std::nullopt);
  sheet->exportSuggestion();
  EXPECT_TRUE(view->suggestsWord()) << "cancelling the save panel leaves the sheet open";
  QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(view->suggestsWord());
}

}  // namespace
}  // namespace tumarly::testing
