// The road of a key, drawing and finishing a composition, against the in-memory client.
#include "ControllerHarness.h"

namespace tumarly::testing {
namespace {

// All strings are UTF-8; answers has one letter for each key typed.
struct Row {
  const char* keys;
  const char* document;  // the client's whole text afterwards
  const char* marked;    // its marked text
  const char* answers;   // per key: c consumed, p passed
  const char* why;
};

class KeyRoadTest : public ControllerHarness {
 protected:
  // Every row starts from an empty document and a new controller, so no composition or highlight
  // carries over from the row before.
  void check(const Row& row) {
    client.setDocument(u"");
    makeController();
    EXPECT_EQ(type(row.keys), row.answers) << row.why;
    EXPECT_EQ(document(), row.document) << row.why;
    EXPECT_EQ(marked(), row.marked) << row.why;
  }
};

// While a composition lasts, the document and the marked text agree, since the marked text is the
// whole document; once the word is committed, marked is empty.
TEST_F(KeyRoadTest, CyrillicTable) {
  // "qaz" has candidates on the shipped lists, "qzqz" has none.
  const Row rows[] = {
      {"qaz", "қаз", "қаз", "ccc", "letters grow a composition drawn as marked text"},
      {"Qaz", "Қаз", "Қаз", "ccc", "a capital first letter gives a title-case word"},
      {"qzqz<Return>", "қзқз", "", "ccccp",
       "Return without candidates commits the marked text without a space and passes"},
      {"qaz<Esc><Return>", "қаз", "", "ccccp",
       "Escape hides the candidates; Return then commits the marked text and passes"},
      {"qaz ", "қаз ", "", "cccc", "Space without navigation commits the marked text and a space"},
      {"qaz<Esc><Esc>", "", "", "ccccc", "a second Escape removes the marked text"},
      {"qzqz<Esc>", "", "", "ccccc", "Escape without candidates removes the marked text"},
      {"q<Del>", "", "", "cc", "Delete of the only letter removes the marked text"},
      {"qaz<Del>", "қа", "қа", "cccc", "Delete drops the last letter"},
      {"<Del>", "", "", "p", "Delete without a composition passes"},
      {"<Esc>", "", "", "p", "Escape without a composition passes"},
      {"qaz6", "қаз", "", "cccp", "6 picks nothing: the word is committed and the digit passes"},
      {"qaz0", "қаз", "", "cccp", "0 picks nothing either"},
      {"qaz#", "қаз", "", "cccp", "Shift+3 types no digit and picks nothing"},
      {"qaz<Cmd-c>", "қаз", "", "cccp", "a shortcut commits the composition and passes"},
      {"qaz<Ctrl-a>", "қаз", "", "cccp", "Control is a shortcut too"},
      {"qaz<F5>", "қаз", "", "cccp", "a function key commits and passes"},
      {"qaz.", "қаз", "", "cccp", "a full stop commits and passes"},
      {"qaz!", "қаз", "", "cccp", "an exclamation mark commits and passes"},
      {"qaz,", "қаз", "", "cccp", "outside the Arabic-based script a comma commits and passes"},
      {"qaz-", "қаз", "", "cccp", "other punctuation commits and passes"},
      {"qzqz<Tab>", "қзқз", "", "ccccp", "Tab without candidates commits and passes"},
      {"q'a", "қа", "қа", "ccc", "the apostrophe separates codes and draws nothing"},
      {"1", "", "", "p", "a digit without a composition passes"},
  };
  for (const Row& row : rows) check(row);
}

// The first "qaz" only reads the candidates; each row then types again on a new controller and
// expects the chosen candidate plus a space, with nothing marked.
TEST_F(KeyRoadTest, CandidateKeysCommitTheHighlightedCandidate) {
  type("qaz");
  const std::vector<std::string> shown = candidates();
  ASSERT_GE(shown.size(), 3u);
  const Row rows[] = {
      {"qaz<Return>", "", "", "cccc", "Return commits the first candidate and a space"},
      {"qaz<Enter>", "", "", "cccc", "so does keypad Enter"},
      {"qaz<Tab>", "", "", "cccc", "so does Tab"},
      {"qaz3", "", "", "cccc", "3 commits the third"},
      {"qaz<Down> ", "", "", "ccccc", "after Down, Space commits the highlighted one"},
      {"qaz<Down><Return>", "", "", "ccccc", "after Down, Return commits the second"},
      {"qaz<Up><Return>", "", "", "ccccc", "Up from the first wraps to the last"},
  };
  // Parallel to rows by position: Return, Enter and Tab give index 0, 3 gives index 2, Down gives
  // 1, and Up from 0 wraps to the last.
  const std::string expected[] = {shown[0], shown[0], shown[0],    shown[2],
                                  shown[1], shown[1], shown.back()};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    client.setDocument(u"");
    makeController();
    EXPECT_EQ(type(rows[i].keys), rows[i].answers) << rows[i].why;
    EXPECT_EQ(document(), expected[i] + " ") << rows[i].why;
    EXPECT_EQ(marked(), "") << rows[i].why;
    EXPECT_FALSE(controller->hasComposition()) << rows[i].why;
  }
}

TEST_F(KeyRoadTest, ArrowsWithTheFunctionFlagAreNoShortcut) {
  // Down carries the function flag yet is consumed: the highlight moves to 1 and the marked text
  // is untouched.
  EXPECT_EQ(type("qaz<Down>"), "cccc");
  EXPECT_EQ(controller->selectedCandidateIndex(), 1u);
  EXPECT_EQ(marked(), "қаз");
}

TEST_F(KeyRoadTest, LeftAndRightMoveOnlyInAOneRowPanelAndFollowTheScript) {
  typeAndWait("qaz");
  ASSERT_NE(view, nullptr);
  // With stacked rows, Right passes and the marked word is committed.
  EXPECT_EQ(type("<Right>"), "p") << "stacked rows: Right is an ordinary key";
  EXPECT_EQ(document(), "қаз") << "...which commits without learning";

  client.setDocument(u"");
  makeController();
  // The first letter makes the new controller's view, so oneRow is set on that view before the
  // next layout; with at most five words it lays out in one row.
  typeAndWait("q");
  view->oneRow = true;
  typeAndWait("az");
  ASSERT_TRUE(view->isVisible());
  ASSERT_TRUE(view->horizontal());
  EXPECT_EQ(type("<Right>"), "c");
  EXPECT_EQ(controller->selectedCandidateIndex(), 1u) << "left to right, Right is the next";
  EXPECT_EQ(view->marked, 1u);
  // From index 1, two Lefts go to 0 and then wrap to the last index.
  EXPECT_EQ(type("<Left><Left>"), "cc");
  EXPECT_EQ(controller->selectedCandidateIndex(), candidates().size() - 1) << "wraps around";

  // In the Arabic script the row reads right to left, so Left is the key that moves to the next
  // candidate.
  changePreferences([](Preferences& p) { p.script = Script::arabic; });
  addArabicWords();
  client.setDocument(u"");
  makeController();
  typeAndWait("q");
  view->oneRow = true;
  typeAndWait("az");
  ASSERT_TRUE(view->horizontal());
  EXPECT_EQ(type("<Left>"), "c");
  EXPECT_EQ(controller->selectedCandidateIndex(), 1u) << "right to left, Left is the next";
}

TEST_F(KeyRoadTest, ArabicSeparatorsAndTheSpaceAChromiumClientNeeds) {
  changePreferences([](Preferences& p) { p.script = Script::arabic; });
  client.setBundleIdentifier(kChromium);
  makeController();
  // The comma ends the word, and the document gets the Arabic comma after it.
  EXPECT_EQ(type("qazaq,"), "cccccc");
  // The committed word is the document minus the Arabic comma's UTF-8 bytes.
  const std::string word = document().substr(0, document().size() - std::string("،").size());
  EXPECT_EQ(document(), word + "،") << "the Arabic comma follows the word";
  EXPECT_EQ(type(" "), "c") << "the controller types the Space after the separator";
  EXPECT_EQ(document(), word + "، ");
  EXPECT_EQ(type(" "), "p") << "only the one Space right after it";

  client.setBundleIdentifier(kEditor);
  client.setDocument(u"");
  makeController();
  // In the editor the semicolon is consumed with the word, and the Space passes.
  EXPECT_EQ(type("qazaq; "),
            "cccccc"
            "p")
      << "an editor gets its Space itself";
  EXPECT_EQ(type("?"), "c") << "without a composition the Arabic form is inserted";
  EXPECT_EQ(document().substr(document().size() - std::string("؟").size()), "؟");
}

TEST_F(KeyRoadTest, ARegionalLayoutTypesDirectUnits) {
  // The Kazakh Cyrillic layout: 0 is қ, F а, P з, 3 і, 6 a comma.
  changePreferences([](Preferences& p) {
    p.keyboard.choices[static_cast<int>(Script::cyrillic)] =
        DesktopKeyboardLayout::Choice::regional;
  });
  makeController();
  // The five keys type the Cyrillic units directly, while the composition code is the Latin
  // "qazaq".
  EXPECT_EQ(type("0fpf0"), "ccccc");
  EXPECT_EQ(marked(), "қазақ");
  EXPECT_EQ(controller->compositionCode(), u"qazaq");
  const std::vector<std::string> shown = candidates();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "қазақ"), shown.end())
      << "candidates begin with the units typed";
  EXPECT_EQ(type("<Del>"), "c");
  EXPECT_EQ(marked(), "қаза") << "Delete drops the last unit";
  EXPECT_EQ(type("3"), "c") << "3 is bound to a letter here, so it picks no candidate";
  EXPECT_EQ(marked(), "қазаі");
  EXPECT_EQ(type("6"), "c") << "a literal binding commits the word and its text";
  EXPECT_EQ(document(), "қазаі,");
  EXPECT_EQ(type("6"), "c") << "without a composition the literal is inserted";
  EXPECT_EQ(document(), "қазаі,,");
  // Pending scheduled work runs before the store is read, so a deferred write shows up.
  scheduler.runAll();
  EXPECT_NE(store.data(kTypedWordsKey), std::nullopt) << "a comma commits with learning";
}

TEST_F(KeyRoadTest, ANumberBoundToItsOwnLiteralStillPicks) {
  changePreferences([](Preferences& p) {
    DesktopKeyboardLayout layout = DesktopKeyboardLayout::phonetic();
    p.keyboard.choices[static_cast<int>(Script::cyrillic)] = DesktopKeyboardLayout::Choice::custom;
    p.keyboard.custom[static_cast<int>(Script::cyrillic)] = layout;
  });
  // The phonetic layout is installed as a custom one; "qaz" then shows candidates, and 2 picks the
  // second.
  makeController();
  type("qaz");
  const std::vector<std::string> shown = candidates();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(type("2"), "c") << "the phonetic layout binds 2 to \"=2\"";
  // The second candidate is committed with a trailing space.
  EXPECT_EQ(document(), shown[1] + " ");
}

TEST_F(KeyRoadTest, CallsBackIntoTheControllerWhileItEditsDoNothing) {
  // The callback calls back into the controller while it edits the client: the key is not consumed
  // and the commit request changes nothing, so the document ends as "қзқз " with no composition
  // left.
  client.setAfterInsert([this](platform::MemoryInputClient& c) {
    const platform::KeyEvent q = keyFor(U'q');
    EXPECT_FALSE(controller->handle(&q, c));
    controller->commitComposition(c);
  });
  type("qzqz ");
  EXPECT_EQ(document(), "қзқз ");
  EXPECT_FALSE(controller->hasComposition());
}

TEST_F(KeyRoadTest, TheDictationKeyDoesNothingOfItsOwnWithoutAWorker) {
  type("qaz");
  // F8 as a function key: with no dictation worker it passes, and the word stays in the document.
  const platform::KeyEvent f8 = special(100, u"\xF70B", flag::function);
  EXPECT_FALSE(controller->handle(&f8, client)) << "no dictation: F8 is another program's key";
  EXPECT_EQ(document(), "қаз");
}

// 128 letters fill the code; the 129th commits all 128 а and starts a new code with б, so the
// document holds the 128 а and then б.
TEST_F(KeyRoadTest, NoCodeGrowsBeyond128Characters) {
  EXPECT_EQ(type(std::string(128, 'a')), std::string(128, 'c'));
  EXPECT_EQ(controller->compositionCode().size(), 128u);
  EXPECT_EQ(type("b"), "c");
  EXPECT_EQ(controller->compositionCode(), u"b") << "the 129th letter starts a new composition";
  std::string committed;
  for (int i = 0; i < 128; ++i) committed += "а";
  EXPECT_EQ(document(), committed + "б");
}

TEST_F(KeyRoadTest, ALongBindingFinishesTheCodeBeforeItWouldPass128) {
  // A custom non-direct layout whose Q key types a 23-letter code.
  changePreferences([](Preferences& p) {
    DesktopKeyboardLayout layout = DesktopKeyboardLayout::phonetic();
    layout.normal[DesktopKeyboardLayout::keyPositions().at(keyFor(U'q').keyCode)] =
        "@" + std::string(23, 'q');
    p.keyboard.choices[static_cast<int>(Script::cyrillic)] = DesktopKeyboardLayout::Choice::custom;
    p.keyboard.custom[static_cast<int>(Script::cyrillic)] = layout;
  });
  makeController();
  // Each Q adds 23 letters to the code: five presses give 115, and a sixth would make 138, past
  // 128, so the 115 are committed and the code restarts at 23.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(type("q"), "c");
    EXPECT_LE(controller->compositionCode().size(), 128u);
  }
  EXPECT_EQ(controller->compositionCode().size(), 115u);
  EXPECT_EQ(type("q"), "c");
  EXPECT_EQ(controller->compositionCode().size(), 23u)
      << "115 + 23 would pass 128: the code was committed first";
  // The client then holds the 115 committed units and the 23 new marked ones.
  EXPECT_EQ(client.document().size(), 115u + 23u);
}

// Once the client turns on secure input, all six keys (q, a, z, Return, 3 and Space) pass. The
// live composition is dropped, its preedit is hidden once, and nothing is counted or learned.
TEST_F(KeyRoadTest, SecureInputPassesEveryKeyAndKeepsNothing) {
  type("qaz");
  ASSERT_TRUE(controller->hasComposition());
  client.setSecureInput(true);
  const std::size_t hidden = client.forgetCount();
  EXPECT_EQ(type("qaz<Return>3 "), "pppppp");
  EXPECT_FALSE(controller->hasComposition());
  EXPECT_TRUE(controller->candidates().empty());
  EXPECT_EQ(client.forgetCount(), hidden + 1) << "the preedit of the dropped composition is hidden";
  EXPECT_TRUE(counted.empty());
  EXPECT_FALSE(learnedAnything());
}

TEST_F(KeyRoadTest, LiteralModePassesEveryKey) {
  changePreferences([](Preferences& p) { p.literal = true; });
  makeController();
  // q, a, z, Return, Escape and 1 all pass, and nothing is drawn.
  EXPECT_EQ(type("qaz<Return><Esc>1"), "pppppp");
  EXPECT_EQ(document(), "");
}

TEST_F(KeyRoadTest, KeysInTheProgramsOwnWindowsPass) {
  // The client's name equals the environment's ownBundleIdentifier.
  client.setBundleIdentifier("org.tumarly.inputmethod");
  EXPECT_EQ(type("qaz"), "ppp");
  EXPECT_FALSE(controller->hasComposition());
}

// A key up, a modifier change, a null event and a client that offers no text input all pass
// without starting a composition.
TEST_F(KeyRoadTest, EventsThatAreNoKeyDownPass) {
  platform::KeyEvent up = keyFor(U'q');
  up.type = platform::KeyEvent::Type::keyUp;
  platform::KeyEvent alone = special(58, u"", flag::option);
  alone.type = platform::KeyEvent::Type::flagsChanged;
  EXPECT_FALSE(controller->handle(&up, client));
  EXPECT_FALSE(controller->handle(&alone, client));
  EXPECT_FALSE(controller->handle(nullptr, client));
  client.setOffersTextInput(false);
  EXPECT_EQ(type("q"), "p");
  EXPECT_FALSE(controller->hasComposition());
}

// The script changes while "qaz" is marked; the next key commits the Cyrillic word without
// learning and starts a Latin one.
TEST_F(KeyRoadTest, AChangedSettingCommitsTheCompositionFirst) {
  type("qaz");
  changePreferences([](Preferences& p) { p.script = Script::latin; });
  EXPECT_EQ(type("q"), "c");
  EXPECT_EQ(document(), "қазq") << "the Cyrillic word is committed, the new one is Latin";
  EXPECT_FALSE(learnedAnything()) << "committed without learning";
}

TEST_F(KeyRoadTest, AStaleCompositionIsForgottenWithoutTouchingTheClient) {
  type("qaz");
  // The user clicked at the start: the client keeps the text and unmarks it.
  client.setMarkedRange({});
  client.setSelection({0, 0});
  const std::size_t hidden = client.forgetCount();
  EXPECT_EQ(type("b"), "c");
  EXPECT_EQ(client.forgetCount(), hidden + 1) << "the preedit of the old composition is hidden";
  EXPECT_EQ(controller->compositionCode(), u"b");
  // b goes in at caret 0, before the old text.
  EXPECT_EQ(document(), "бқаз") << "the old marked text stays as the client has it";
}

TEST_F(KeyRoadTest, ForeignMarkedTextIsNeverOverwritten) {
  // The client holds its own mark over "xyz", one the controller did not make; q passes and the
  // text stays as it was.
  client.setDocument(u"xyz");
  client.setMarkedRange({0, 3});
  EXPECT_EQ(type("q"), "p");
  EXPECT_FALSE(controller->hasComposition());
  EXPECT_EQ(document(), "xyz");
}

TEST_F(KeyRoadTest, WithoutLanguageDataCodeKeysPass) {
  // A holder whose loader throws, so the controller has no language data.
  const ustin::LanguageDataHolder broken(
      []() -> ustin::LanguageData { throw ustin::LinguisticError("no bundle"); });
  TumarlyInputController::Environment blindEnvironment = environment();
  blindEnvironment.languageData = &broken;
  TumarlyInputController blind(std::move(blindEnvironment));
  const platform::KeyEvent q = keyFor(U'q');
  EXPECT_FALSE(blind.handle(&q, client));
  EXPECT_EQ(document(), "");
}

// commitComposition and deactivateServer both commit the marked word; after the pending work runs,
// nothing has been learned.
TEST_F(KeyRoadTest, CommitRequestsAndDeactivationCommitWithoutLearning) {
  type("qaz");
  controller->commitComposition(client);
  EXPECT_EQ(document(), "қаз");
  EXPECT_FALSE(controller->hasComposition());

  typeAndWait("qaz");
  ASSERT_TRUE(view->isVisible());
  controller->deactivateServer(client);
  EXPECT_EQ(document(), "қазқаз");
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(controller->candidates().empty());
  scheduler.runAll();
  EXPECT_FALSE(learnedAnything());
}

TEST_F(KeyRoadTest, DeactivationHidesThePreeditOfACompositionTheClientNoLongerShows) {
  type("qaz");
  // The caret leaves the marked word while the mark stays; deactivation then hides the preedit
  // once and ends the composition.
  client.setSelection({0, 0});
  const std::size_t hidden = client.forgetCount();
  controller->deactivateServer(client);
  EXPECT_EQ(client.forgetCount(), hidden + 1);
  EXPECT_FALSE(controller->hasComposition());
}

}  // namespace
}  // namespace tumarly::testing
