// Candidates: their delayed display, the commit of a chosen one, counting and learning.
#include "ControllerHarness.h"

namespace tumarly::testing {
namespace {

using std::chrono::milliseconds;

class CandidatesTest : public ControllerHarness {
 protected:
  // The typed words the service keeps, as stored.
  std::string typedWords() const {
    const auto data = store.data(kTypedWordsKey);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }
  bool historyStored() const { return store.data(kCandidateHistoryKey).has_value(); }
};

// The candidate list is built as soon as the keys are typed, but the view shows it only 40 ms
// later. At 39 ms it is still hidden, and one more millisecond makes it visible, so both sides of
// the threshold are checked.
TEST_F(CandidatesTest, CandidatesAppear40MillisecondsAfterTheKey) {
  type("qaz");
  ASSERT_FALSE(controller->candidates().empty()) << "the list is made at once";
  scheduler.advance(milliseconds(39));
  // The view exists only once the controller has made one. Asserting here keeps the dereferences
  // below from crashing the test.
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isVisible());
  scheduler.advance(milliseconds(1));
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->last.codes, u"qaz");
  EXPECT_EQ(view->last.words.size(), controller->candidates().size());
  // The view shows the controller's whole list, and that list holds at most five words.
  EXPECT_LE(view->last.words.size(), 5u);
  EXPECT_FALSE(view->last.rtl);
  // The anchor is the client's caret rectangle as the harness sets it. The visible area is the
  // screen that holds it.
  EXPECT_EQ(view->last.anchor, (platform::Rect{300, 400, 2, 20}));
  EXPECT_EQ(view->last.visible, (platform::Rect{0, 27, 1920, 1053}));
  // With no preference changed, the layout uses typeface id 0 and the system appearance; later
  // tests change each of these.
  EXPECT_EQ(view->last.typeface.id, 0u);
  EXPECT_EQ(view->last.appearance, AppearanceMode::system);
}

// Keys come at 0, 20 and 40 ms, each less than 40 ms after the one before. So only the list for
// "qaz" survives its full wait, reaching 80 ms, and the view lays out once rather than three
// times.
TEST_F(CandidatesTest, TypingFastShowsOnlyTheLastList) {
  type("q");
  scheduler.advance(milliseconds(20));
  type("a");
  scheduler.advance(milliseconds(20));
  type("z");
  scheduler.advance(milliseconds(100));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->layouts, 1u);
  EXPECT_EQ(view->last.codes, u"qaz");
}

// Escape comes before the 40 ms wait ends, so the pending display never runs. Either no view was
// made or it laid nothing out, while the marked text stays as typed.
TEST_F(CandidatesTest, AHideBeforeTheDelayCancelsTheDisplay) {
  type("qaz<Esc>");
  scheduler.advance(milliseconds(100));
  EXPECT_TRUE(view == nullptr || view->layouts == 0);
  EXPECT_EQ(marked(), "қаз");
}

// Preferences change before makeController so the new controller starts with the Arabic-based
// script. addArabicWords gives it candidates for "qazaq".
TEST_F(CandidatesTest, TheArabicBasedScriptListsRightToLeftInItsTypeface) {
  changePreferences([](Preferences& p) { p.script = Script::arabic; });
  addArabicWords();
  makeController();
  typeAndWait("qazaq");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible());
  EXPECT_TRUE(view->last.rtl);
  EXPECT_EQ(view->last.typeface.id, 1u) << "the Arabic-based script's default typeface";
}

// The controller is built after the appearance changes to dark, and the layout carries dark
// instead of the default system value.
TEST_F(CandidatesTest, TheDisplayTakesTheFreshAppearance) {
  changePreferences([](Preferences& p) { p.appearance = AppearanceMode::dark; });
  makeController();
  typeAndWait("qaz");
  EXPECT_EQ(view->last.appearance, AppearanceMode::dark);
}

// Three cases leave the panel hidden: no rectangle at all, a zero-height rectangle while the
// view's font line height is left unset (unlike the next test), and a rectangle on no screen.
TEST_F(CandidatesTest, NoPanelWithoutACaretRectangleOrAScreenButKeysStillWork) {
  client.setLineRect(std::nullopt);
  typeAndWait("qaz");
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isVisible());
  client.setLineRect(platform::Rect{300, 400, 2, 0});
  // "<Del>z" removes the last letter and types it again, so the list is rebuilt with the new
  // rectangle while the codes stay "qaz".
  typeAndWait("<Del>z");
  EXPECT_FALSE(view->isVisible()) << "a rectangle without height shows nothing";
  client.setLineRect(platform::Rect{5000, 5000, 2, 20});
  typeAndWait("<Del>z");
  EXPECT_FALSE(view->isVisible()) << "no screen holds the caret";
  // Even with no panel the list exists. type returns one letter per key, and the digit commits the
  // first word followed by a space.
  const std::string first = candidates().front();
  EXPECT_EQ(type("1"), "c");
  EXPECT_EQ(document(), first + " ");
}

TEST_F(CandidatesTest, ACaretPointStandsForALineOfThePanelsFont) {
  // X input method clients (xterm through ibus-x11) report the caret's baseline point with
  // no height.
  typeAndWait("qaz");
  ASSERT_NE(view, nullptr);
  // With a zero-height rectangle, the view's font line height of 30 becomes a line ending at the
  // baseline: y = 400 − 30 = 370, height 30, and x is kept at 300.
  view->fontLineHeight = 30;
  client.setLineRect(platform::Rect{300, 400, 2, 0});
  typeAndWait("<Del>z");
  EXPECT_TRUE(view->isVisible()) << "candidates show beside a caret point";
  EXPECT_EQ(view->last.anchor.y, 370) << "the line stands above the baseline";
  EXPECT_EQ(view->last.anchor.height, 30);
  EXPECT_EQ(view->last.anchor.x, 300);
  // lineHeightAsked records which typeface the height was asked for. It must match the typeface id
  // the layout draws with.
  EXPECT_EQ(view->lineHeightAsked, view->last.typeface.id) << "the font the panel draws with";
  // A height of 18 is nonzero, so it is used unchanged instead of being replaced by 30.
  client.setLineRect(platform::Rect{300, 400, 2, 18});
  typeAndWait("<Del>z");
  EXPECT_EQ(view->last.anchor.height, 18) << "a rectangle with a height is kept as it is";
}

TEST_F(CandidatesTest, AViewTheDesktopPlacesNeedsNoCaretRectangle) {
  // The Wayland road: an IBus lookup table, placed by the desktop's panel.
  makeController();
  type("q");
  // placesAtCaret can only be set once a view exists, which is why "q" is typed before it and
  // before the rectangle is removed.
  view->placesAtCaret = false;
  client.setLineRect(std::nullopt);
  typeAndWait("az");
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->last.codes, u"qaz");
  ASSERT_GE(view->last.words.size(), 2u);
  const std::string second = u8(view->last.words[1]);
  // onSelect(1) commits the second listed word with a space, even though the client gave no caret
  // rectangle.
  view->last.onSelect(1);
  EXPECT_EQ(document(), second + " ");
}

TEST_F(CandidatesTest, WithoutAServerThereIsNoPanelAndCandidatesStillWork) {
  // withView is cleared before makeController, so no view is ever made. Number keys still pick
  // from the list, and "2" commits its second word.
  withView = false;
  makeController();
  typeAndWait("qaz");
  EXPECT_EQ(view, nullptr);
  const std::vector<std::string> shown = candidates();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(type("2"), "c");
  EXPECT_EQ(document(), shown[1] + " ");
}

// The list stays hidden while another client is frontmost. Once focus returns, one more key
// rebuilds the list and it shows, even though the client now hides its text.
TEST_F(CandidatesTest, AChromiumClientShowsCandidatesOnlyWhileItHasFocus) {
  client.setBundleIdentifier(kChromium);
  makeController();
  frontmost = "gtk3-im:firefox";
  typeAndWait("qaz");
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isVisible());
  frontmost = kChromium;
  client.setHidesText(true);  // not asked for its text
  typeAndWait("a");
  EXPECT_TRUE(view->isVisible());
}

// The highlight starts on row 0 and each arrow moves it one row: two Downs reach 2, then Up goes
// back to 1.
TEST_F(CandidatesTest, HighlightMovesMarkTheRows) {
  typeAndWait("qaz");
  type("<Down><Down>");
  EXPECT_EQ(view->marked, 2u);
  type("<Up>");
  EXPECT_EQ(view->marked, 1u);
}

TEST_F(CandidatesTest, AClickCommitsThatCandidateAndCountsIt) {
  typeAndWait("qaz");
  const std::vector<std::string> shown = candidates();
  ASSERT_GE(shown.size(), 2u);
  ASSERT_TRUE(view->last.onSelect);
  // Clicking row 1 commits the second word plus a space and hides the panel. It counts three
  // events in order: candidates present, a word other than the first, and the mouse as the commit
  // method.
  view->last.onSelect(1);
  EXPECT_EQ(document(), shown[1] + " ");
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(counted, (std::vector<TypingEvent>{TypingEvent::candidatePresent,
                                               TypingEvent::otherSelected, TypingEvent::mouse}));
}

TEST_F(CandidatesTest, AClickOnAReplacedListDoesNothing) {
  typeAndWait("qaz");
  // The callback is copied before "a" replaces the list. Calling it afterwards leaves the
  // composition "қаза", so a callback acts only on the list it was made for.
  const auto stale = view->last.onSelect;
  type("a");
  stale(0);
  EXPECT_EQ(marked(), "қаза") << "the old list's click is ignored";
}

TEST_F(CandidatesTest, CommitMethodsAreCountedInOrder) {
  struct {
    const char* keys;
    std::vector<TypingEvent> events;
    const char* why;
  } const rows[] = {
      {"qaz1",
       {TypingEvent::candidatePresent, TypingEvent::firstSelected, TypingEvent::numberKey},
       "a digit"},
      {"qaz<Return>",
       {TypingEvent::candidatePresent, TypingEvent::firstSelected, TypingEvent::confirmKey},
       "Return"},
      {"qaz<Down> ",
       {TypingEvent::candidatePresent, TypingEvent::otherSelected, TypingEvent::confirmKey},
       "Space after navigation"},
      {"qaz ", {TypingEvent::candidatePresent}, "the marked text itself, with candidates on show"},
      {"qzqz ", {TypingEvent::candidateMissing}, "the marked text itself, without candidates"},
      {"qaz6", {}, "a commit without learning counts nothing"},
  };
  // Each row clears the counts, empties the document and builds a new controller, so nothing
  // carries over from the row before. Down before the space makes the pick otherSelected, and a
  // space with no navigation commits the marked text itself.
  for (const auto& row : rows) {
    counted.clear();
    client.setDocument(u"");
    makeController();
    type(row.keys);
    EXPECT_EQ(counted, row.events) << row.why;
  }
}

TEST_F(CandidatesTest, ACommittedCandidateIsLearnedOnceTheClientShowsIt) {
  // The document already holds text before the composition. Right after Return, learning finds the
  // word where the marked text stood, so no scheduler step is needed.
  client.setDocument(u"Мен ");
  type("qaz<Return>");
  EXPECT_TRUE(historyStored())
      << "checked at once, at the place the marked text was before it was forgotten";
}

TEST_F(CandidatesTest, TheSpaceCommitOfASuggestedWordConfirmsThatSuggestion) {
  type("qazaq");
  const std::vector<std::string> shown = candidates();
  // "qazaq" draws a word that is also among the suggestions. Committing it with a space confirms
  // it into the candidate history and keeps it out of the typed words.
  ASSERT_NE(std::find(shown.begin(), shown.end(), marked()), shown.end())
      << "the drawn word is among the suggestions";
  type(" ");
  EXPECT_TRUE(historyStored()) << "the listed suggestion is confirmed";
  EXPECT_EQ(typedWords().find("qazaq"), std::string::npos) << "not recorded as a typed word";
}

TEST_F(CandidatesTest, AWordTypedLetterByLetterIsRecorded) {
  // No suggestion matches "qzqz", so the space records it among the typed words and stores no
  // candidate history.
  type("qzqz ");
  EXPECT_NE(typedWords().find("qzqz"), std::string::npos);
  EXPECT_FALSE(historyStored());
}

TEST_F(CandidatesTest, LearningWaitsForTheClientUpTo150Milliseconds) {
  struct {
    int showsAfter;  // ms after the commit the client shows the word; -1 never
    bool learned;
    const char* why;
  } const rows[] = {
      {0, true, "shown at once: learned at once"},
      {50, true, "shown by the 50 ms check"},
      {120, true, "shown by the last check at 150 ms"},
      {151, false, "shown too late: not learned"},
      {-1, false, "never shown"},
  };
  // In each row with a nonzero delay, the client hides its text on insert and reveals it at
  // showsAfter ms, then time runs to 200 ms. 120 ms is caught by the last check at 150 ms; 151 ms
  // comes after it. In every row no task is left pending afterwards.
  for (const auto& row : rows) {
    store.remove(kCandidateHistoryKey);
    client.setDocument(u"");
    client.setHidesText(false);
    makeController();
    type("qaz");
    // Rows with zero delay leave the text visible, so learning happens within Return itself.
    if (row.showsAfter != 0) {
      client.setAfterInsert([](platform::MemoryInputClient& c) { c.setHidesText(true); });
    }
    type("<Return>");
    // The hook is cleared so it cannot fire on later inserts.
    client.setAfterInsert(nullptr);
    if (row.showsAfter > 0) {
      scheduler.advance(milliseconds(row.showsAfter));
      client.setHidesText(false);
    }
    scheduler.advance(milliseconds(200));
    EXPECT_EQ(historyStored(), row.learned) << row.why;
    EXPECT_EQ(scheduler.pending(), 0u) << row.why;
  }
}

TEST_F(CandidatesTest, AnAutocorrectedWordIsNotLearned) {
  type("qaz");
  // The client swaps the inserted word for a different one, so the check does not find the
  // committed word and learns nothing.
  client.setAfterInsert([](platform::MemoryInputClient& c) { c.setDocument(u"қазан "); });
  type("<Return>");
  scheduler.advance(milliseconds(200));
  EXPECT_FALSE(historyStored());
}

TEST_F(CandidatesTest, NewMarkedTextOverTheCommittedWordDelaysLearning) {
  type("qaz");
  // A marked range over the committed word holds learning back at Return. Once the range is
  // cleared, the 50 ms check learns the word.
  client.setAfterInsert([](platform::MemoryInputClient& c) { c.setMarkedRange({0, 2}); });
  type("<Return>");
  client.setAfterInsert(nullptr);
  EXPECT_FALSE(historyStored());
  client.setMarkedRange({});
  scheduler.advance(milliseconds(50));
  EXPECT_TRUE(historyStored());
}

TEST_F(CandidatesTest, ATerminalGetsCandidatesButLearnsAndCountsNothing) {
  client.setBundleIdentifier(kTerminal);
  makeController();
  typeAndWait("qaz");
  const std::vector<std::string> shown = candidates();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(view->isVisible());
  type("<Return>qzqz ");
  // runAll lets every delayed check finish, so the empty results below cannot be put down to work
  // that has not yet run.
  scheduler.runAll();
  EXPECT_EQ(document(), shown[0] + " қзқз ");
  EXPECT_FALSE(learnedAnything());
  EXPECT_TRUE(counted.empty());
}

TEST_F(CandidatesTest, UnknownAndQtClientsNeverLearn) {
  // No name and two named clients each commit a candidate and type a whole word, and none of them
  // learns either one.
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(), std::optional<std::string>("QIBusInputContext"),
        std::optional<std::string>("xim")}) {
    client.setBundleIdentifier(name);
    client.setDocument(u"");
    makeController();
    type("qaz<Return>qzqz ");
    scheduler.runAll();
    EXPECT_FALSE(learnedAnything()) << name.value_or("(no name)");
  }
}

TEST_F(CandidatesTest, TheFieldsKindDecidesWhereTheDesktopsBridgeAndPrivateFieldsLearn) {
  const struct {
    const char* client;
    bool freeForm;
    bool privateHint;
    bool learns;
    const char* why;
  } rows[] = {
      {"gnome-shell", true, false, true, "GNOME's bridge in a free-form field learns"},
      {"gnome-shell", false, false, false, "not in a terminal, a number, an address, ..."},
      {"gnome-shell", true, true, false, "not with the private hint"},
      {kEditor, true, true, false, "an editor's private field learns nothing"},
      {kChromium, true, true, false, "nor a private browser window"},
      {kEditor, false, false, true, "the kind of field decides only for the bridge"},
  };
  // The free-form flag decides only for "gnome-shell". The private hint blocks learning for every
  // client. Counting follows learning in every row, while candidates show in all of them.
  for (const auto& row : rows) {
    client.setBundleIdentifier(row.client);
    client.setFreeFormInput(row.freeForm);
    client.setPrivateInput(row.privateHint);
    client.setDocument(u"");
    store.remove(kTypedWordsKey);
    store.remove(kCandidateHistoryKey);
    counted.clear();
    makeController();
    typeAndWait("qaz");
    EXPECT_FALSE(candidates().empty()) << "candidates show in every field: " << row.why;
    type("<Return>qzqz ");
    scheduler.runAll();
    EXPECT_EQ(learnedAnything(), row.learns) << row.why;
    EXPECT_EQ(!counted.empty(), row.learns) << "counted as it learns: " << row.why;
  }
}

TEST_F(CandidatesTest, TheRestOfAWordWhoseStartWasDroppedIsNotLearned) {
  type("qzq");
  // The client moved its caret under the composition: the composition is stale.
  client.setMarkedRange({});
  client.setSelection({0, 0});
  EXPECT_EQ(type("zqz "), "cccc");
  scheduler.runAll();
  EXPECT_FALSE(learnedAnything()) << "\"zqz\" is not what the user typed";
  type("qzqz ");
  scheduler.runAll();
  // Typed words are stored between tabs. Searching with the tabs matches whole entries, so "zqz"
  // inside "qzqz" is not mistaken for a stored word.
  EXPECT_NE(typedWords().find("\tqzqz\t"), std::string::npos) << "a word typed whole is learned";
  EXPECT_EQ(typedWords().find("\tzqz\t"), std::string::npos) << typedWords();
}

TEST_F(CandidatesTest, LearningOffLearnsNothing) {
  // With local learning off, neither the candidate commit nor the whole typed word is stored, even
  // after all delayed work runs.
  changePreferences([](Preferences& p) { p.localLearning = false; });
  makeController();
  type("qaz<Return>qzqz ");
  scheduler.runAll();
  EXPECT_FALSE(learnedAnything());
}

TEST_F(CandidatesTest, ASettingChangedWhileCandidatesShowMakesReturnPass) {
  typeAndWait("qaz");
  changePreferences([](Preferences& p) { p.appearance = AppearanceMode::light; });
  // A preference change while candidates show makes Return commit the marked text itself instead
  // of a candidate. The key returns "p", and nothing is learned even after delayed work runs.
  EXPECT_EQ(type("<Return>"), "p");
  EXPECT_EQ(document(), "қаз") << "the marked text is committed without learning";
  scheduler.runAll();
  EXPECT_FALSE(learnedAnything());
}

TEST_F(CandidatesTest, AClickAfterASettingChangedIsRefused) {
  typeAndWait("qaz");
  changePreferences([](Preferences& p) { p.appearance = AppearanceMode::light; });
  // After a preference change, candidateClicked returns false. The composition is kept and the
  // list is emptied.
  EXPECT_FALSE(controller->candidateClicked(0, client));
  EXPECT_EQ(marked(), "қаз") << "the composition stays";
  EXPECT_TRUE(controller->candidates().empty()) << "the candidates are hidden";
}

TEST_F(CandidatesTest, ClearingLearningDuringTheWaitTeachesNothing) {
  type("qaz");
  client.setAfterInsert([](platform::MemoryInputClient& c) { c.setHidesText(true); });
  type("<Return>");
  // Learning is cleared while the commit waits for the client. Revealing the text afterwards then
  // stores nothing.
  dictionary->clearLearning();
  client.setHidesText(false);
  scheduler.advance(milliseconds(200));
  EXPECT_FALSE(historyStored());
}

TEST_F(CandidatesTest, AFieldThatTurnsSecureDropsThePendingWordAtOnce) {
  type("qaz");
  client.setAfterInsert([](platform::MemoryInputClient& c) { c.setHidesText(true); });
  type("<Return>");
  // Turning the field secure during the wait drops the pending word. By 50 ms no check is
  // scheduled, and running everything left stores nothing.
  client.setSecureInput(true);
  client.setHidesText(false);
  scheduler.advance(milliseconds(50));
  EXPECT_EQ(scheduler.pending(), 0u) << "no copy of the word waits for a later check";
  scheduler.runAll();
  EXPECT_FALSE(historyStored());
}

TEST_F(CandidatesTest, AClosedSessionEndsItsDelayedWork) {
  type("qaz");
  client.setAfterInsert([](platform::MemoryInputClient& c) { c.setHidesText(true); });
  type("<Return>");
  typeAndWait("qaz");  // a display is pending too
  // Resetting the controller with both a learning check and a display pending leaves runAll
  // nothing that stores history.
  controller.reset();
  client.setHidesText(false);
  scheduler.runAll();
  EXPECT_FALSE(historyStored());
}

}  // namespace
}  // namespace tumarly::testing

namespace tumarly::testing {
namespace {

TEST_F(CandidatesTest, APersonalWordSavedMeanwhileRefreshesTheListBeforeACandidateKey) {
  type("qaz");
  DictionaryWord word;
  word.code = "qaz";
  word.cyrillic = "қазтест";
  word.status = "cyrillic";
  word.source = "test";
  // The word is saved after the list for "qaz" was made, so the list does not change at once. Down
  // rebuilds the list first and then moves one row from the new list's row 0, reaching index 1.
  ASSERT_TRUE(dictionary->saveWord(word, false));
  const std::vector<std::string> before = candidates();
  EXPECT_EQ(std::find(before.begin(), before.end(), "қазтест"), before.end());
  type("<Down>");
  const std::vector<std::string> after = candidates();
  EXPECT_NE(std::find(after.begin(), after.end(), "қазтест"), after.end())
      << "the list was made again before Down moved in it";
  EXPECT_EQ(controller->selectedCandidateIndex(), 1u) << "from the new list's first row";
}

}  // namespace
}  // namespace tumarly::testing
