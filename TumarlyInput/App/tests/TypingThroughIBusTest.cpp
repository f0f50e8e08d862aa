// The real TumarlyInput, started by a private ibus-daemon from the bundle's component, typed
// into by a libibus client.
#include <gtest/gtest.h>
#include <ibus.h>

#include "Candidates/DesktopCandidates.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/PrivateIBusDaemon.h"

namespace {

using namespace std::chrono_literals;
using tumarly::testing::IBusTestClient;
using tumarly::testing::PrivateIBusDaemon;

// The engine name selectEngine asks the daemon for; every client in both suites selects it before
// it types.
constexpr const char* kEngine = "tumarly";
// Longer than the controller's 40 ms candidate delay and its 150 ms learning checks.
constexpr auto kSettle = 250ms;

// One daemon serves every test of a suite, so what one test leaves behind (the chosen script, a
// content type, stored words) carries into the next. That is why several tests end by choosing
// script.1 again or by setting the content type back to free form.
class TypingThroughIBus : public ::testing::Test {
 protected:
  // Starts the daemon on the bundle's component folder with the given extra environment, then
  // makes this process talk to it. A failed start is reported with the daemon's error text and
  // leaves daemon_ null.
  static void startDaemon(std::map<std::string, std::string> environment) {
    std::string error;
    // release() hands ownership to the static raw pointer, which TearDownTestSuite deletes.
    daemon_ = PrivateIBusDaemon::start({{TUMARLY_COMPONENT_DIR}, std::move(environment)}, error)
                  .release();
    ASSERT_NE(daemon_, nullptr) << error;
    // This comes after the assertion, so the environment is entered only for a daemon that
    // started.
    daemon_->enterEnvironment();
  }
  // An empty environment is the non-Wayland session, where the engine's own panel shows the
  // candidates rather than the lookup table.
  static void SetUpTestSuite() { startDaemon({}); }
  static void TearDownTestSuite() {
    delete daemon_;
    daemon_ = nullptr;
  }

  // Connects a client that names itself as the given program and selects the engine, waiting up to
  // 30 s. It returns null on either failure so callers can stop with ASSERT_TRUE, and it adds the
  // daemon's log when the engine does not start.
  std::unique_ptr<IBusTestClient> client(const std::string& name = "gtk3-im:gedit") {
    std::string error;
    auto c = IBusTestClient::connect(daemon_->ibusAddress(), name, error);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_NE(c, nullptr) << error;
    if (c && !c->selectEngine(kEngine, 30s)) {
      ADD_FAILURE() << "the engine did not start: " << daemon_->log();
      return nullptr;
    }
    return c;
  }
  // Chooses a script (0-2) or "literal" through the input menu.
  static void choose(IBusTestClient& c, const std::string& key) {
    // Activating a menu item with the checked state makes the radio choice. The keys are those
    // that properties() lists before the "=".
    c.activateProperty(key, PROP_STATE_CHECKED);
  }
  // Reads a value straight from the program's defaults file; nullopt when the key holds no data.
  // Tests compare it before and after typing to tell whether a word was learned.
  static std::optional<std::string> stored(std::string_view key) {
    platform::DefaultsStore store(platform::DefaultsStore::fileFor("kz.tumarly.inputmethod"));
    auto data = store.data(key);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
  }

  // Shared by this suite and by the Wayland subclass's suite, whose own SetUpTestSuite fills it
  // again.
  static inline PrivateIBusDaemon* daemon_ = nullptr;
};

TEST_F(TypingThroughIBus, QazaqInEveryScript) {
  auto c = client();
  ASSERT_TRUE(c);
  // Each row types the same five keys. The preedit shows them in the row's script, and the space
  // commits that text with the space appended.
  const struct {
    const char* script;
    const char* preedit;
    const char* why;
  } rows[] = {
      {"script.1", "қазақ", "Cyrillic"},
      {"script.2", "qazaq", "Latin draft"},
      {"script.0", "قازاق", "the Arabic-based script"},
  };
  for (const auto& row : rows) {
    // Each row starts afresh, because text() is compared whole.
    c->clear();
    choose(*c, row.script);
    c->type("qazaq");
    EXPECT_TRUE(c->preeditVisible()) << row.why;
    EXPECT_EQ(c->preedit(), row.preedit) << row.why;
    c->type(" ");
    EXPECT_EQ(c->text(), std::string(row.preedit) + " ") << row.why;
    EXPECT_FALSE(c->preeditVisible()) << row.why;
  }
  // Leaves the shared engine on Cyrillic for the tests that follow.
  choose(*c, "script.1");
}

TEST_F(TypingThroughIBus, TheMenuShowsTheStoredChoice) {
  auto c = client();
  ASSERT_TRUE(c);
  // properties() gives key=label, with a trailing * on the checked item. In literal mode only
  // literal carries it, so script.1 reads plain.
  choose(*c, "literal");
  const std::vector<std::string> literal = c->properties();
  ASSERT_EQ(literal.size(), 7u);
  EXPECT_EQ(literal[0], "script.0=Xinjiang Kazakh");
  EXPECT_EQ(literal[1], "script.1=Cyrillic") << "no script is on in literal mode";
  EXPECT_EQ(literal[3], "literal=ABC*");
  EXPECT_EQ(literal[5], "settings=Tumarly Settings…");
  EXPECT_EQ(literal[6], "report=Report a Problem…");
  c->type("qazaq");
  EXPECT_EQ(c->text(), "qazaq") << "in literal mode every key passes";
  EXPECT_FALSE(c->preeditVisible());
  // Choosing a script moves the mark from literal to that script.
  choose(*c, "script.1");
  EXPECT_EQ(c->properties()[1], "script.1=Cyrillic*");
  EXPECT_EQ(c->properties()[3], "literal=ABC");
}

TEST_F(TypingThroughIBus, ChoosingAScriptCommitsTheCompositionFirst) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  c->type("qaz");
  // Switching script during a composition first commits qaz in Cyrillic, the script it was typed
  // in.
  choose(*c, "script.2");
  EXPECT_EQ(c->text(), "қаз") << "committed in the script it was typed in";
  EXPECT_FALSE(c->preeditVisible());
  // Now in Latin draft, so qaz and a space commit as typed after the earlier қаз.
  c->type("qaz ");
  EXPECT_EQ(c->text(), "қазqaz ");
  choose(*c, "script.1");
}

TEST_F(TypingThroughIBus, ADigitCommitsThatCandidateOfOurPanel) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  c->type("qazaq");
  // kSettle outlasts the candidate delay, so the list exists before the digit is pressed.
  c->run(kSettle);
  EXPECT_FALSE(c->lookupTableVisible()) << "on X11 our own panel shows the candidates";
  // The second argument is the Linux evdev keycode (3 for the 2 key). A true result is read as the
  // engine taking the key.
  EXPECT_TRUE(c->key(IBUS_KEY_2, 3)) << "the digit is taken";
  EXPECT_FALSE(c->preeditVisible());
  ASSERT_GT(c->text().size(), 1u);
  EXPECT_EQ(c->text().back(), ' ') << "the candidate and a space";
  EXPECT_NE(c->text(), "қазақ ") << "the second candidate, not the first";
  EXPECT_EQ(c->text().find('2'), std::string::npos) << "the digit is not typed";
}

TEST_F(TypingThroughIBus, EscapeRemovesTheComposition) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  c->type("qazaq");
  c->run(kSettle);
  // Escape has two steps: with candidates up it hides only them, and the next one drops the
  // composition.
  EXPECT_TRUE(c->key(IBUS_KEY_Escape, 1)) << "the first Escape hides the candidates";
  EXPECT_EQ(c->preedit(), "қазақ") << "and keeps the composition";
  EXPECT_TRUE(c->key(IBUS_KEY_Escape, 1));
  EXPECT_FALSE(c->preeditVisible()) << "the second removes it";
  EXPECT_EQ(c->text(), "");
  EXPECT_FALSE(c->key(IBUS_KEY_Escape, 1)) << "with nothing left, Escape passes";
}

TEST_F(TypingThroughIBus, APasswordFieldGetsEveryKeyAndNothingIsLearned) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  // The snapshot may be nullopt; the comparison at the end still holds, since nullopt equals
  // nullopt.
  const auto typedBefore = stored(tumarly::kTypedWordsKey);
  c->setContentType(IBUS_INPUT_PURPOSE_PASSWORD);
  // qzqzq would compose in Cyrillic, so a plain "qzqzq " in the field shows that every key passed.
  c->type("qzqzq ");
  c->run(kSettle);
  EXPECT_EQ(c->text(), "qzqzq ") << "every key passes to the field";
  EXPECT_FALSE(c->preeditVisible());
  EXPECT_EQ(stored(tumarly::kTypedWordsKey), typedBefore) << "secure input learns nothing";
  c->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
  c->type("qaz");
  EXPECT_EQ(c->preedit(), "қаз") << "an ordinary field composes again";
  // The field turns into a password field under a composition: the composition is dropped,
  // and its preedit, which is the engine's, must not stay on screen.
  c->setContentType(IBUS_INPUT_PURPOSE_PASSWORD);
  // The x key (evdev 45) after the field turned private: the engine passes it, and the pending қаз
  // is dropped rather than committed.
  EXPECT_FALSE(c->key(IBUS_KEY_x, 45));
  EXPECT_FALSE(c->preeditVisible()) << "no phantom preedit";
  EXPECT_EQ(c->text(), "qzqzq x") << "the composition is not committed into the password";
  // Restores free form for the tests that follow.
  c->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
}

TEST_F(TypingThroughIBus, EveryFieldKeepsItsOwnContentType) {
  // One engine object serves every context and tells of a content type only when it changes:
  // a second password field after a first one, a free-form field after a private one.
  auto first = client();
  ASSERT_TRUE(first);
  choose(*first, "script.1");
  first->setContentType(IBUS_INPUT_PURPOSE_PASSWORD);
  first->type("q");
  // The first field loses focus before the second connects, so the second one's focus-in is the
  // one the daemon forwards.
  first->focusOut();
  std::string error;
  auto second = IBusTestClient::connect(daemon_->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_TRUE(second) << error;
  second->focusIn();
  // This is the same purpose as the first field's, so the engine is told nothing new, yet it must
  // still treat this field as a password field.
  second->setContentType(IBUS_INPUT_PURPOSE_PASSWORD);
  second->type("qazaq");
  EXPECT_EQ(second->text(), "qazaq") << "the second password field gets the keys themselves";
  EXPECT_FALSE(second->preeditVisible());
  second->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
  second->focusOut();
}

// The daemon tells the one engine object of a content type only when it differs from the
// last one it told, whichever context that came from: focus moving from one password field to
// another that the engine has not served as one brings no word of it.
TEST_F(TypingThroughIBus, ASecondPasswordFieldTakesNoKeyAndStoresNothing) {
  const struct {
    bool knownBefore;       // the second field had focus once, as an ordinary field
    std::uint32_t purpose;  // the second field's purpose, set before its focus-in
    bool composes;
    const char* why;
  } rows[] = {
      {false, IBUS_INPUT_PURPOSE_PASSWORD, false, "a password field new to the engine"},
      {true, IBUS_INPUT_PURPOSE_PASSWORD, false,
       "a field that became a password field while it had no focus"},
      {false, IBUS_INPUT_PURPOSE_PIN, false, "a PIN field after a password field"},
      {false, IBUS_INPUT_PURPOSE_FREE_FORM, true, "an ordinary field after a password field"},
  };
  // Each row makes fresh clients, but the engine and daemon carry on from the previous row.
  for (const auto& row : rows) {
    auto first = client("gtk3-im:first");
    ASSERT_TRUE(first);
    choose(*first, "script.1");
    std::string error;
    // A second context that names itself as a Qt input context.
    auto second = IBusTestClient::connect(daemon_->ibusAddress(), "QIBusInputContext", error);
    ASSERT_TRUE(second) << error;
    // Gives the second field focus once while it is still free form, so the engine has served it
    // as an ordinary field before it turns into a password field.
    if (row.knownBefore) {
      first->focusOut();
      second->focusIn();
      second->focusOut();
      first->focusIn();
    }
    // The first field becomes a password field while unfocused and then takes focus, so PASSWORD
    // is the last purpose the daemon reported.
    first->focusOut();
    first->setContentType(IBUS_INPUT_PURPOSE_PASSWORD);
    first->focusIn();
    // The q key (evdev 16) passes, which shows the first field is handled as a password field.
    EXPECT_FALSE(first->key(IBUS_KEY_q, 16)) << row.why << ": the first password field";
    // Set before the focus-in: for the PASSWORD rows it equals the last purpose reported, so no
    // change reaches the engine.
    second->setContentType(row.purpose);
    first->focusOut();
    second->focusIn();

    const auto typedBefore = stored(tumarly::kTypedWordsKey);
    int taken = 0;
    // Ten letters, each counted as taken when key() returns true: 10 when every key composed and 0
    // when all of them passed.
    for (const char c : std::string("qzsecretpw")) {
      bool shift = false;
      taken += second->key(static_cast<unsigned char>(c), tumarly::testing::usKeycode(c, shift));
    }
    if (row.composes) {
      EXPECT_EQ(taken, 10) << row.why;
      EXPECT_TRUE(second->preeditVisible()) << row.why;
      // Two Escapes hide the candidates and then drop the composition, so the next row starts
      // empty.
      second->key(IBUS_KEY_Escape, 1);
      second->key(IBUS_KEY_Escape, 1);
      continue;
    }
    EXPECT_EQ(taken, 0) << row.why << ": keys taken";
    EXPECT_FALSE(second->preeditVisible()) << row.why << ": shown as " << second->preedit();
    second->type(" ");
    second->run(kSettle);
    EXPECT_EQ(second->text(), "qzsecretpw ") << row.why;
    // With no commits, every character reached the field as a passed key and none as engine
    // output.
    EXPECT_TRUE(second->commits().empty()) << row.why << ": the engine committed into the field";
    EXPECT_EQ(stored(tumarly::kTypedWordsKey), typedBefore) << row.why << ": learned";
    second->focusOut();
    // Both fields go back to free form so the next row starts from an ordinary field.
    second->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
    first->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
  }
}

TEST_F(TypingThroughIBus, FocusOutCommitsTheCompositionOnce) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  c->type("qazaq");
  c->focusOut();
  EXPECT_EQ(c->text(), "қазақ");
  // One commit, because the composition is handed over once at focus-out.
  EXPECT_EQ(c->commits().size(), 1u) << "not once by the daemon and again by the engine";
  c->focusIn();
  c->type("a");
  EXPECT_EQ(c->preedit(), "а") << "a fresh composition after focus returns";
  // Two Escapes clear the new composition for the next test.
  c->key(IBUS_KEY_Escape, 1);
  c->key(IBUS_KEY_Escape, 1);
}

TEST_F(TypingThroughIBus, AWordTheClientShowsIsLearnedAndARewrittenOneIsNot) {
  const struct {
    bool rewrite;
    bool learned;
    const char* why;
  } rows[] = {
      {true, false, "the client replaced the word: what it shows is not what was chosen"},
      {false, true, "the client shows the word as committed"},
  };
  for (const auto& row : rows) {
    auto c = client();
    ASSERT_TRUE(c);
    choose(*c, "script.1");
    // Text already in the field before the word.
    c->setText("Мен ");
    if (row.rewrite)
      c->setRewriter([](const std::string& s) { return s == "қзқз " ? std::string("кзкз ") : s; });
    const auto before = stored(tumarly::kTypedWordsKey).value_or("");
    c->type("qzqz ");
    c->run(kSettle);
    const auto after = stored(tumarly::kTypedWordsKey).value_or("");
    // Learned words are found in the store by their typed code, qzqz, not by the Cyrillic word.
    EXPECT_EQ(after.find("qzqz") != std::string::npos, row.learned) << row.why;
    EXPECT_EQ(before.find("qzqz"), std::string::npos);
  }
}

TEST_F(TypingThroughIBus, TheDesktopsBridgeLearnsInFreeFormFieldsAndPrivateFieldsNever) {
  const struct {
    const char* client;
    guint purpose;
    guint hints;
    const char* code;
    bool learned;
    const char* why;
  } rows[] = {
      {"gnome-shell", IBUS_INPUT_PURPOSE_FREE_FORM, 0, "qzqa", true,
       "GNOME under Wayland names every program so: a free-form field learns"},
      {"gnome-shell", IBUS_INPUT_PURPOSE_TERMINAL, 0, "qzqe", false, "not a terminal"},
      {"gnome-shell", IBUS_INPUT_PURPOSE_URL, 0, "qzqi", false, "not an address bar"},
      {"gnome-shell", IBUS_INPUT_PURPOSE_EMAIL, 0, "qzqo", false, "not an email field"},
      {"gnome-shell", IBUS_INPUT_PURPOSE_FREE_FORM, IBUS_INPUT_HINT_PRIVATE, "qzqu", false,
       "not with the private hint"},
      {"gtk3-im:gedit", IBUS_INPUT_PURPOSE_FREE_FORM, IBUS_INPUT_HINT_PRIVATE, "qzqy", false,
       "the private hint keeps even an editor from learning"},
      {"gtk3-im:gedit", IBUS_INPUT_PURPOSE_FREE_FORM, 0, "qzqyq", true,
       "a field without it learns again"},
  };
  // The first word after start waits for the word lists; it is not what is measured here.
  if (auto first = client()) {
    // A throwaway first word, so the list loading happens before the measured rows.
    first->type("qaz ");
    first->run(kSettle);
  }
  // Each row types a different code, so a word an earlier row learned cannot make a later row look
  // learned.
  for (const auto& row : rows) {
    auto c = client(row.client);
    ASSERT_TRUE(c);
    choose(*c, "script.1");
    // The hints argument carries IBUS_INPUT_HINT_PRIVATE for the rows that test it; 0 means no
    // hints.
    c->setContentType(row.purpose, row.hints);
    c->type(row.code);
    EXPECT_TRUE(c->preeditVisible()) << "typing composes as anywhere: " << row.why;
    c->type(" ");
    c->run(kSettle);
    // this-> is needed because the local named stored hides the member function inside its own
    // initializer.
    const std::string stored = this->stored(tumarly::kTypedWordsKey).value_or("");
    // The code is matched between tabs, so the learned qzqyq of the last row does not count as
    // qzqy of the row before.
    EXPECT_EQ(stored.find(std::string("\t") + row.code + "\t") != std::string::npos, row.learned)
        << row.why;
  }
}

TEST_F(TypingThroughIBus, KeysPassWhenTheyAreNotTheEnginesToTake) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  // Alt pressed alone (evdev 56) passes. Its release then carries the Alt modifier, as a real
  // release does.
  EXPECT_FALSE(c->press(IBUS_KEY_Alt_L, 56)) << "Alt alone";
  c->release(IBUS_KEY_Alt_L, 56, IBUS_MOD1_MASK);
  c->type("qaz");
  // Control+C (evdev 46) passes, and the pending composition is committed before it.
  EXPECT_FALSE(c->key(IBUS_KEY_c, 46, IBUS_CONTROL_MASK)) << "Control+C passes";
  EXPECT_EQ(c->text(), "қаз") << "after committing the composition without learning";
  // Return (evdev 28) passes when nothing is composing.
  EXPECT_FALSE(c->key(IBUS_KEY_Return, 28)) << "Return without a composition";
}

// The desktop's IBus panel draws the candidates: a Wayland session.
class TypingThroughIBusOnWayland : public TypingThroughIBus {
 protected:
  // A Wayland session type in the daemon's environment makes the engine use the lookup table the
  // desktop's panel draws.
  static void SetUpTestSuite() { startDaemon({{"XDG_SESSION_TYPE", "wayland"}}); }
};

TEST_F(TypingThroughIBusOnWayland, CandidatesAreTheLookupTableAndADigitCommitsOne) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  c->type("qazaq");
  c->run(kSettle);
  ASSERT_TRUE(c->lookupTableVisible()) << "shown after the presentation delay";
  ASSERT_GE(c->candidates().size(), 2u);
  // The table holds two to five candidates.
  EXPECT_LE(c->candidates().size(), 5u);
  EXPECT_EQ(c->auxiliaryText(), "qazaq") << "the typed code heads the table";
  EXPECT_EQ(c->candidateCursor(), 0u);
  const std::string second = c->candidates()[1];
  // Down (evdev 108) moves the table's cursor, which is the highlight.
  EXPECT_TRUE(c->key(IBUS_KEY_Down, 108));
  EXPECT_EQ(c->candidateCursor(), 1u) << "the highlight is the table's cursor";
  // The digit 2 commits the second candidate whatever the cursor is.
  EXPECT_TRUE(c->key(IBUS_KEY_2, 3));
  EXPECT_EQ(c->text(), second + " ") << "the digit commits its candidate and a space";
  EXPECT_FALSE(c->lookupTableVisible());
  EXPECT_FALSE(c->preeditVisible());
}

TEST_F(TypingThroughIBusOnWayland, EachListReachesTheDesktopsPanelOnce) {
  struct Row {
    bool hiddenFirst;  // Escape hides the table of "qaza" before the key
    const char* why;
  };
  const Row rows[] = {
      {false, "a new list for a table on show"},
      {true, "the first list after the table was hidden"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    auto c = client();
    ASSERT_TRUE(c);
    choose(*c, "script.1");
    c->type("qaza");
    c->run(kSettle);
    ASSERT_TRUE(c->lookupTableVisible());
    if (row.hiddenFirst) {
      c->key(IBUS_KEY_Escape, 1);
      ASSERT_FALSE(c->lookupTableVisible());
    }
    // Counts start here, so the table sent for qaza is not counted.
    c->resetSignalCounts();
    c->type("q");
    c->run(kSettle);
    ASSERT_TRUE(c->lookupTableVisible());
    // Exactly one table and one auxiliary update for the qazaq list, whether the table was on show
    // or had been hidden.
    EXPECT_EQ(c->tableUpdates(), 1u);
    EXPECT_EQ(c->auxiliaryUpdates(), 1u);
    EXPECT_EQ(c->auxiliaryText(), "qazaq");
    EXPECT_EQ(c->candidateCursor(), 0u);
    c->resetSignalCounts();
    EXPECT_TRUE(c->key(IBUS_KEY_Down, 108));
    // Moving the cursor resends the table once.
    EXPECT_EQ(c->tableUpdates(), 1u) << "a moved highlight is sent once";
    EXPECT_EQ(c->candidateCursor(), 1u);
    // Two Escapes clear the table and the composition before the next row.
    c->key(IBUS_KEY_Escape, 1);
    c->key(IBUS_KEY_Escape, 1);
  }
}

TEST_F(TypingThroughIBusOnWayland, AClickOnTheDesktopsPanelCommitsThatCandidate) {
  auto c = client();
  ASSERT_TRUE(c);
  // The click below is sent the way the desktop's panel would send it, so the client takes the
  // panel's role first.
  ASSERT_TRUE(c->becomePanel());
  choose(*c, "script.1");
  c->type("qazaq");
  c->run(kSettle);
  ASSERT_GE(c->candidates().size(), 3u);
  const std::string third = c->candidates()[2];
  // Index 2 is the third candidate, whose text was saved above.
  c->clickCandidate(2);
  EXPECT_EQ(c->text(), third + " ");
  EXPECT_FALSE(c->lookupTableVisible());
  EXPECT_FALSE(c->preeditVisible());
}

TEST_F(TypingThroughIBusOnWayland, APrivateFieldStillShowsCandidates) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  // The private hint keeps words from being learned, but composing and the candidate table stay as
  // in any field.
  c->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM, IBUS_INPUT_HINT_PRIVATE);
  c->type("qazaq");
  c->run(kSettle);
  EXPECT_TRUE(c->lookupTableVisible()) << "nothing is kept, but the candidates show";
  EXPECT_FALSE(c->candidates().empty());
  c->key(IBUS_KEY_Escape, 1);
  c->key(IBUS_KEY_Escape, 1);
  // Restores a field without hints for the tests that follow.
  c->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
}

TEST_F(TypingThroughIBusOnWayland, EscapeHidesTheTableThenTheComposition) {
  auto c = client();
  ASSERT_TRUE(c);
  choose(*c, "script.1");
  c->type("qazaq");
  c->run(kSettle);
  ASSERT_TRUE(c->lookupTableVisible());
  // On Wayland the first Escape hides the lookup table and keeps the preedit.
  c->key(IBUS_KEY_Escape, 1);
  EXPECT_FALSE(c->lookupTableVisible());
  EXPECT_TRUE(c->preeditVisible());
  c->key(IBUS_KEY_Escape, 1);
  EXPECT_FALSE(c->preeditVisible());
  EXPECT_EQ(c->text(), "");
}

}  // namespace
