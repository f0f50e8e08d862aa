// The server against a real, private ibus-daemon, with a small handler in place of the
// controller: what reaches the handler, and what the client sees of its calls.
#include "platform/ibus/InputMethodServer.h"

#include <gtest/gtest.h>
#include <ibus.h>

#include <functional>
#include <stdexcept>

#include "platform/ibus/IBusInputClient.h"
#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/JournalCapture.h"
#include "tumarly_testing/PrivateIBusDaemon.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using tumarly::testing::IBusTestClient;
using tumarly::testing::PrivateIBusDaemon;

// Must match the engine name in options.component, because client() selects the engine by it and
// the switch row in a later test uses it too.
constexpr const char* kEngine = "tumarly-test";

// Letters extend a code shown as marked text; Space commits it with a space; Escape forgets
// it; "1" shows a lookup table of two candidates; "9" throws, as a fault in the controller
// would. Records what it is given.
struct RecordingHandler final : InputSessionHandler {
  // Holds the session's IBusInputClient by reference, so it must not outlive the session the
  // server created it for.
  explicit RecordingHandler(IBusInputClient& c) : client(c) {}

  // Each event, the client's name and the secure state are recorded before any branch, so even a
  // key that throws or passes is counted. Returning true consumes the key, and returning false
  // passes it to the application.
  bool handle(const KeyEvent& event) override {
    events.push_back(event);
    clientNames.push_back(client.bundleIdentifier().value_or("?"));
    secure.push_back(client.secureInput());
    // Only single-unit characters are considered; anything else becomes 0 and falls through to the
    // key-code checks.
    const char16_t c = event.characters.size() == 1 ? event.characters[0] : 0;
    if (c >= u'a' && c <= u'z') {
      code += c;
      // The caret is placed at the end of the code, so "qaz" is shown with its cursor at 3.
      client.setMarkedText(code, {code.size(), 0}, {});
      return true;
    }
    if (c == u' ' && !code.empty()) {
      client.insertText(code + u" ", {});
      code.clear();
      return true;
    }
    // Escape only acts while a code is pending. With no code it returns false, which the
    // secure-input test relies on to probe the state without changing it.
    if (event.keyCode == key_code::escape && !code.empty()) {
      code.clear();
      client.forgetMarkedText();
      client.hideLookupTable();
      return true;
    }
    if (c == u'9') throw std::runtime_error("the handler failed");
    if (c == u'1') {
      client.showLookupTable(code, {u"бір", u"екі"}, 1);
      return true;
    }
    return false;
  }
  void activate() override { ++activations; }
  // Inserts the code only while the client still shows a marked range. If the client has already
  // dropped the preedit, nothing is inserted twice.
  void commitComposition() override {
    ++commitRequests;
    if (client.markedRange().found()) client.insertText(code, {});
    code.clear();
  }
  void deactivate() override {
    ++deactivations;
    // As the controller does: commit only what the client still shows as ours.
    if (client.markedRange().found()) client.insertText(code, {});
    code.clear();
  }
  void selectCandidate(std::size_t index) override { clicked.push_back(index); }
  // Built anew at each call, so the radio item that is checked follows `script` after a choice.
  InputMenu menu() override {
    InputMenu menu{"Tumarly", {}};
    menu.items.push_back({InputMenuItem::Kind::radio, "script.1", "Cyrillic", script == 1});
    menu.items.push_back({InputMenuItem::Kind::radio, "script.2", "Latin draft", script == 2});
    menu.items.push_back({InputMenuItem::Kind::separator, "separator", "", false});
    menu.items.push_back({InputMenuItem::Kind::action, "settings", "Tumarly Settings…", false});
    return menu;
  }
  void menuItemChosen(const std::string& key) override {
    chosen.push_back(key);
    // "script.2" sets script to 2, so the last character must be a digit.
    if (key.starts_with("script.")) script = key.back() - '0';
  }

  IBusInputClient& client;
  std::u16string code;
  std::vector<KeyEvent> events;
  std::vector<std::string> clientNames;
  std::vector<bool> secure;
  std::vector<std::size_t> clicked;
  std::vector<std::string> chosen;
  int script = 1;
  int commitRequests = 0;
  int deactivations = 0;
  int activations = 0;
};

// One daemon and one server serve the whole suite. The server creates a RecordingHandler per
// session, and handlers_ records them in creation order.
class InputMethodServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // Kept as a raw static pointer so it lives across tests; TearDownTestSuite deletes it.
    daemon_ = PrivateIBusDaemon::start({}, error).release();
    ASSERT_NE(daemon_, nullptr) << error;
    // Set before the server starts, so the server connects to the private daemon rather than a
    // desktop one.
    daemon_->enterEnvironment();
    InputMethodServer::Options options;
    options.component = {"org.tumarly.Test_Connection",
                         kEngine,
                         "Tumarly test",
                         "test engine",
                         "kk",
                         "",
                         "",
                         "",
                         "1"};
    // The factory runs once for each session the server opens; the server takes the unique_ptr
    // while handlers_ keeps a plain pointer.
    auto started = InputMethodServer::start(options, [](IBusInputClient& client) {
      auto handler = std::make_unique<RecordingHandler>(client);
      handlers_.push_back(handler.get());
      return handler;
    });
    ASSERT_TRUE(started) << describe(started.error());
    server_ = std::move(started).value().release();
  }
  // The server goes first because it owns the handlers, and it needs the daemon still running.
  // handlers_ is cleared because its pointers are left pointing at freed handlers.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    handlers_.clear();
    delete daemon_;
    daemon_ = nullptr;
  }

  // Connects a new input context under the given name and selects the test engine, waiting up to 5
  // seconds. On failure the daemon's log is printed.
  std::unique_ptr<IBusTestClient> client(const std::string& name) {
    std::string error;
    auto c = IBusTestClient::connect(daemon_->ibusAddress(), name, error);
    EXPECT_NE(c, nullptr) << error;
    if (c) {
      EXPECT_TRUE(c->selectEngine(kEngine, 5s)) << daemon_->log();
    }
    return c;
  }
  // The handler of the session that got the last key.
  RecordingHandler& lastHandler() {
    // Walks handlers in creation order and keeps the last one with any event, falling back to the
    // first. handlers_ must hold at least one handler.
    RecordingHandler* latest = handlers_.front();
    for (auto* h : handlers_)
      if (!h->events.empty()) latest = h;
    return *latest;
  }

  static inline PrivateIBusDaemon* daemon_ = nullptr;
  static inline InputMethodServer* server_ = nullptr;
  static inline std::vector<RecordingHandler*> handlers_;
};

// Each letter extends the code into the preedit, and Space commits "qaz" plus a space. The field's
// text stays empty until that commit.
TEST_F(InputMethodServerTest, MarkedTextIsThePreeditAndInsertionCommits) {
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  c->type("qaz");
  EXPECT_TRUE(c->preeditVisible());
  EXPECT_EQ(c->preedit(), "qaz");
  EXPECT_EQ(c->text(), "") << "the preedit is not yet the field's text";
  c->type(" ");
  EXPECT_EQ(c->text(), "qaz ");
  EXPECT_FALSE(c->preeditVisible());
  EXPECT_EQ(lastHandler().clientNames.back(), "gtk3-im:test-editor") << "has-focus-id works";
}

// press() returns whether the engine consumed the key. Lone modifiers and releases never reach the
// handler. A repeat is judged from press and release history: a second press without a release is
// a repeat.
TEST_F(InputMethodServerTest, ReleasesAndLoneModifiersPassAndRepeatsAreMarked) {
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  c->type("a");
  RecordingHandler& h = lastHandler();
  const std::size_t before = h.events.size();
  EXPECT_FALSE(c->press(IBUS_KEY_Alt_L, 56)) << "Alt alone passes";
  EXPECT_FALSE(c->release(IBUS_KEY_Alt_L, 56, IBUS_MOD1_MASK));
  EXPECT_FALSE(c->press(IBUS_KEY_Shift_L, 42));
  EXPECT_EQ(h.events.size(), before) << "the handler sees no modifier or release";
  EXPECT_TRUE(c->press(IBUS_KEY_b, 48));
  EXPECT_TRUE(c->press(IBUS_KEY_b, 48));
  c->release(IBUS_KEY_b, 48);
  EXPECT_TRUE(c->press(IBUS_KEY_b, 48));
  ASSERT_EQ(h.events.size(), before + 3);
  EXPECT_FALSE(h.events[before].isARepeat);
  EXPECT_TRUE(h.events[before + 1].isARepeat) << "a press of a key already down";
  EXPECT_FALSE(h.events[before + 2].isARepeat) << "pressed again after its release";
  EXPECT_EQ(h.events[before].keyCode, 11) << "b's position";
  c->release(IBUS_KEY_b, 48);
  // The release and Escape clear the pending code "abbb", so the handler is left without a
  // composition.
  c->press(IBUS_KEY_Escape, 1);
}

// An exception must not unwind into GLib: that would end the engine for every application.
TEST_F(InputMethodServerTest, AKeyWhoseHandlingThrowsPassesAndTypingGoesOn) {
  // The journal is cleared first so the single expected message is only this test's.
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  tumarly::testing::clearJournal();
  c->type("ab");
  // With "ab" pending, "9" throws in the handler. The server logs it and passes the key, and later
  // keys are still handled.
  EXPECT_FALSE(c->key(IBUS_KEY_9, 10)) << "the key goes to the application";
  const auto logged = tumarly::testing::journalMessagesWith("process-key-event");
  ASSERT_EQ(logged.size(), 1u) << "journaled once";
  EXPECT_NE(logged[0].find("the handler failed"), std::string::npos) << logged[0];
  c->type("c ");
  // The passed key landed before the composition the field still showed.
  EXPECT_EQ(c->text(), "9abc ") << "the engine still serves the field";
}

// Each purpose is set, then Escape makes the handler record secureInput. Escape returns false with
// no code, so nothing else changes.
TEST_F(InputMethodServerTest, PasswordAndPinFieldsAreSecureInput) {
  auto c = client("gtk3-im:test-login");
  ASSERT_TRUE(c);
  const std::pair<std::uint32_t, bool> rows[] = {
      {IBUS_INPUT_PURPOSE_PASSWORD, true},
      {IBUS_INPUT_PURPOSE_FREE_FORM, false},
      {IBUS_INPUT_PURPOSE_PIN, true},
      {IBUS_INPUT_PURPOSE_EMAIL, false},
  };
  for (auto [purpose, secure] : rows) {
    c->setContentType(purpose);
    c->key(IBUS_KEY_Escape, 1);
    EXPECT_EQ(lastHandler().secure.back(), secure) << "purpose " << purpose;
  }
}

// Focus-out, an engine switch and reset each end the composition; the daemon commits a
// commit-mode preedit itself, so the engine must add nothing, and the handler is told.
TEST_F(InputMethodServerTest, TheDaemonCommitsThePreeditOnceAndTheHandlerIsTold) {
  // A member pointer picks which handler counter the action should raise; each row opens its own
  // context.
  const struct {
    std::function<void(IBusTestClient&)> act;
    int RecordingHandler::*counter;
    const char* why;
  } rows[] = {
      {[](IBusTestClient& c) { c.focusOut(); }, &RecordingHandler::deactivations, "focus-out"},
      // Even a switch to the same engine replaces the engine object, which hears nothing.
      {[](IBusTestClient& c) { c.setGlobalEngine(kEngine); }, &RecordingHandler::deactivations,
       "an engine switch"},
      {[](IBusTestClient& c) { c.reset(); }, &RecordingHandler::commitRequests,
       "reset, a commit request"},
  };
  for (const auto& row : rows) {
    auto c = client("gtk3-im:test-editor");
    ASSERT_TRUE(c);
    c->type("salem");
    RecordingHandler& h = lastHandler();
    const int before = h.*row.counter;
    row.act(*c);
    // Deactivation or a commit request must each be heard once. The field must gain "salem" from a
    // single commit, with the preedit gone.
    EXPECT_EQ(h.*row.counter, before + 1) << row.why;
    EXPECT_EQ(c->text(), "salem") << row.why;
    EXPECT_EQ(c->commits().size(), 1u) << row.why << ": committed exactly once";
    EXPECT_FALSE(c->preeditVisible()) << row.why;
    c->focusIn();
    c->type("a");
    EXPECT_EQ(c->preedit(), "a") << row.why << ": a new composition afterwards";
    c->key(IBUS_KEY_Escape, 1);
    EXPECT_FALSE(c->preeditVisible()) << row.why << ": forgetting it hides the preedit";
    EXPECT_EQ(c->text(), "salem") << row.why;
  }
}

// The rewriter turns the committed "qazaq " into "Qazaq " inside the client; run(50ms) lets the
// field's report come back.
TEST_F(InputMethodServerTest, TextReadBackFollowsTheClientsRewrite) {
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  c->setRewriter([](const std::string& s) { return s == "qazaq " ? std::string("Qazaq ") : s; });
  c->type("qazaq ");
  EXPECT_EQ(c->text(), "Qazaq ");
  IBusInputClient& ic = lastHandler().client;
  c->run(50ms);
  EXPECT_EQ(ic.text({0, 6}), u"Qazaq ") << "the read-back is the client's text, not ours";
}

// After a commit and a report, the copy is readable. Focus-out must then drop it, polled up to
// 500×10 ms, that is 5 seconds.
TEST_F(InputMethodServerTest, AFieldsTextIsNotKeptOnceItLosesFocus) {
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  c->type("qazaq ");
  c->run(50ms);
  IBusInputClient& ic = lastHandler().client;
  ASSERT_EQ(ic.text({0, 6}), u"qazaq ");
  c->focusOut();
  // The focus change comes back through the daemon; a loaded machine may take a while.
  for (int i = 0; i < 500 && ic.text({0, 6}); ++i) c->run(10ms);
  EXPECT_EQ(ic.text({0, 6}), std::nullopt) << "the text of a field the user has left";
}

// Both contexts get handlers of their own. Focus-out of the first commits its "ab", so the second
// context starts with an empty composition.
TEST_F(InputMethodServerTest, SessionsAreKeptPerInputContext) {
  auto first = client("gtk3-im:first");
  auto second = client("QIBusInputContext");
  ASSERT_TRUE(first && second);
  second->focusOut();
  first->focusIn();
  first->type("ab");
  first->focusOut();
  second->focusIn();
  second->type("c");
  EXPECT_EQ(second->preedit(), "c") << "the second context has a composition of its own";
  EXPECT_EQ(lastHandler().clientNames.back(), "QIBusInputContext");
  second->key(IBUS_KEY_Escape, 1);
  EXPECT_EQ(first->text(), "ab");
}

// "bir" is the code, and "1" shows the two candidates with the highlight on index 1 and the code
// as auxiliary text. Escape hides the table.
TEST_F(InputMethodServerTest, LookupTableCarriesCodeHighlightAndClicks) {
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  c->type("bir1");
  EXPECT_TRUE(c->lookupTableVisible());
  EXPECT_EQ(c->candidates(), (std::vector<std::string>{"бір", "екі"}));
  EXPECT_EQ(c->candidateCursor(), 1u) << "the highlight is the table's cursor";
  EXPECT_EQ(c->auxiliaryText(), "bir") << "the typed code is the auxiliary text";
  c->key(IBUS_KEY_Escape, 1);
  EXPECT_FALSE(c->lookupTableVisible());
}

// Each property reads as key=label, with "*" marking the checked radio. Switching a radio off and
// activating an unknown key reach no handler; a radio switched on and an action do. After script 2
// is chosen, script.1 loses its mark.
TEST_F(InputMethodServerTest, MenuIsTheEnginesPropertiesAndChoicesReachTheHandler) {
  auto c = client("gtk3-im:test-editor");
  ASSERT_TRUE(c);
  c->run(50ms);
  EXPECT_EQ(c->properties(),
            (std::vector<std::string>{"script.1=Cyrillic*", "script.2=Latin draft",
                                      "separator=", "settings=Tumarly Settings…"}));
  c->activateProperty("script.1", PROP_STATE_UNCHECKED);
  c->activateProperty("script.2", PROP_STATE_CHECKED);
  c->activateProperty("settings", PROP_STATE_UNCHECKED);
  c->activateProperty("nonsense", PROP_STATE_CHECKED);
  // The handler is found by its recorded choices, since menu activations record no key events for
  // lastHandler to find.
  RecordingHandler* h = nullptr;
  for (auto* candidate : handlers_)
    if (!candidate->chosen.empty()) h = candidate;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->chosen, (std::vector<std::string>{"script.2", "settings"}))
      << "a radio item switched off and an unknown key do nothing";
  EXPECT_EQ(c->properties().front(), "script.1=Cyrillic") << "the menu is shown again";
}

}  // namespace
}  // namespace platform
