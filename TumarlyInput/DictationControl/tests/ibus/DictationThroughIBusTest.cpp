// Dictation through a real, private ibus-daemon: the program's sessions and controllers in
// this process, a libibus client as the text field, and a fake first half of dictation (the
// worker's transcript is the test's). The status goes to IBus's auxiliary text, as under
// Wayland, so the client sees every state.
#include <gtest/gtest.h>
#include <ibus.h>

#include <QCoreApplication>
#include <memory>

#include "../DictationHarness.h"
#include "Candidates/DesktopCandidates.h"
#include "ControllerSession.h"
#include "InputMenuActions.h"
#include "InputMethodRuntime.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/ibus/IBusInputClient.h"
#include "platform/ibus/InputMethodServer.h"
#include "platform/input/ManualScheduler.h"
#include "platform/input/QtScheduler.h"
#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/PrivateIBusDaemon.h"

namespace tumarly {
namespace {

using namespace std::chrono_literals;
using testing::FakeBackend;
using tumarly::testing::IBusTestClient;
using tumarly::testing::PrivateIBusDaemon;

// The engine name goes into the component registered below and into every client's selectEngine
// call.
constexpr const char* kEngine = "tumarly-dictation-test";
constexpr std::uint32_t kF8Keycode = 66;  // evdev KEY_F8
// evdev codes like kF8Keycode, sent together with IBUS_KEY_Alt_L and IBUS_KEY_Escape.
constexpr std::uint32_t kAltKeycode = 56;
constexpr std::uint32_t kEscapeKeycode = 1;
// Longer than the wait for fresh surrounding text: how long a test lets the engine work when
// it expects nothing to happen.
constexpr auto kSettle = platform::IBusInputClient::kFreshTextWait + 150ms;
// How long a test waits for what it expects (generous: CI runs under sanitizers).
constexpr auto kPatience = 15s;

// Runs the main loop until the condition holds or patience runs out.
template <typename Condition>
bool settle(IBusTestClient& c, Condition condition) {
  // The deadline is fixed at entry; the client's loop runs in 20 ms slices, and the condition is
  // tested once more at the end, so one that becomes true on the last slice still counts.
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!condition() && std::chrono::steady_clock::now() < end) c.run(20ms);
  return condition();
}

class DictationThroughIBus : public ::testing::Test {
 protected:
  // One daemon, server and set of services is shared by every test; per-test state is reset in
  // SetUp.
  static void SetUpTestSuite() {
    std::string error;
    daemon_ = PrivateIBusDaemon::start({}, error).release();
    ASSERT_NE(daemon_, nullptr) << error;
    // Points this process's environment at the private daemon, so the server and the test clients
    // connect to it.
    daemon_->enterEnvironment();
    qputenv("LANGUAGE", "en");
    // The Qt scheduler needs the QCoreApplication that main creates before any test runs.
    scheduler_ = new platform::QtScheduler();
    // Preferences saved by the tests live only in memory.
    store_ = new platform::DefaultsStore(platform::DefaultsStore::inMemory());
    menu_ = new InputMenuActions(*store_);
    service_ =
        DesktopCandidates::load(TUMARLY_SHIPPED_DICTIONARY_DIR, store_).valueOr(nullptr).release();
    ASSERT_NE(service_, nullptr);

    services_ = new ControllerSession::Services();
    services_->menu = menu_;
    services_->lookupTableCandidates = true;
    services_->environment.scheduler = scheduler_;
    services_->environment.defaults = store_;
    services_->environment.dictionary = service_;
    services_->environment.languageData = &testing::DictationHarness::language();
    services_->environment.ownBundleIdentifier = "kz.tumarly.inputmethod";
    // server_ is read when the lambda is called, not now; it is only set further down.
    services_->environment.frontmostApplication = [] {
      return server_ ? server_->focusedClientName() : std::nullopt;
    };
    // The fake backend stands in for recording and the worker, and the manual clock lets a test
    // advance the recording limit by hand.
    services_->dictation = &backend_;
    services_->dictationScheduler = &limitClock_;
    services_->recordDictationEvent = [](DictationEvent event, std::optional<double>) {
      // Events are kept as integers, so tests compare them with plain vectors.
      events_.push_back(int(event));
    };

    platform::InputMethodServer::Options options;
    options.lookupTableCandidates = true;
    options.component = {"org.tumarly.DictationTest",
                         kEngine,
                         "Tumarly dictation test",
                         "test",
                         "kk",
                         "",
                         "",
                         "",
                         "1"};
    // Every IBus client that connects gets its own ControllerSession, driven by the shared Qt
    // scheduler and services.
    auto started =
        platform::InputMethodServer::start(options, [](platform::IBusInputClient& client) {
          client.setScheduler(scheduler_);
          return std::make_unique<ControllerSession>(client, *services_);
        });
    ASSERT_TRUE(started) << platform::describe(started.error());
    server_ = std::move(started).value().release();
    InputMethodRuntime::setServer(server_);
  }
  static void TearDownTestSuite() {
    // Teardown reverses setup: the runtime forgets the server before it is deleted, and the
    // server, whose sessions were handed *services_, goes before the services.
    InputMethodRuntime::setServer(nullptr);
    delete server_;
    server_ = nullptr;
    delete services_;
    delete service_;
    delete menu_;
    delete store_;
    delete scheduler_;
    delete daemon_;
    daemon_ = nullptr;
  }
  void SetUp() override {
    // The statics outlive each test, so the fake backend, the event log and the saved preferences
    // are reset to defaults here.
    backend_ = FakeBackend();
    events_.clear();
    Preferences().save(*store_);
  }

  // The default name is a GTK 3 client; the field starts with "Мен айттым: " and the caret after
  // it, which every expected result extends.
  std::unique_ptr<IBusTestClient> client(const std::string& name = "gtk3-im:gedit") {
    std::string error;
    auto c = IBusTestClient::connect(daemon_->ibusAddress(), name, error);
    EXPECT_NE(c, nullptr) << error;
    if (c && !c->selectEngine(kEngine, 10s)) {
      ADD_FAILURE() << daemon_->log();
      return nullptr;
    }
    if (c) c->setText("Мен айттым: ");
    return c;
  }
  // The hot key, press and release; true when the press was consumed.
  static bool f8(IBusTestClient& c, std::uint32_t state = 0) {
    // Sends a press and a release; the result reports only whether the press was consumed.
    return c.key(IBUS_KEY_F8, kF8Keycode, state);
  }
  // The hot key, and the wait until the recording runs.
  static bool startRecording(IBusTestClient& c, std::uint32_t state = 0) {
    // Success needs the press to be consumed and exactly one more recording to start.
    const int before = backend_.recordingsStarted;
    return f8(c, state) && settle(c, [&] { return backend_.recordingsStarted == before + 1; });
  }
  // The hot key again, and the wait until the worker runs.
  static bool startRecognition(IBusTestClient& c) {
    const std::size_t before = backend_.runs.size();
    return f8(c) && settle(c, [&] { return backend_.runs.size() == before + 1; });
  }
  static bool shows(IBusTestClient& c, const std::string& text) {
    // Status text is read from the client's auxiliary text, which must be visible and match
    // exactly.
    return settle(c, [&] { return c.auxiliaryVisible() && c.auxiliaryText() == text; });
  }
  static std::string recording(const char* shortcut = "F8") {
    return std::string("\u25CF Recording. Press ") + shortcut + " to finish.";
  }
  static std::string caretChanged() { return message(DictationError::caretChanged); }

  static inline PrivateIBusDaemon* daemon_ = nullptr;
  static inline platform::InputMethodServer* server_ = nullptr;
  static inline platform::QtScheduler* scheduler_ = nullptr;
  static inline platform::ManualScheduler limitClock_;
  static inline platform::DefaultsStore* store_ = nullptr;
  static inline InputMenuActions* menu_ = nullptr;
  static inline DesktopCandidates* service_ = nullptr;
  static inline ControllerSession::Services* services_ = nullptr;
  static inline FakeBackend backend_;
  static inline std::vector<int> events_;
};

TEST_F(DictationThroughIBus, F8RecordsAndF8AgainInsertsAtTheCaret) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c)) << "the press is the engine's";
  EXPECT_TRUE(shows(*c, recording()));
  // Gives the release time to act, then checks that it did not start a second toggle.
  c->run(kSettle);
  EXPECT_EQ(backend_.recordingsStarted, 1) << "the release does not toggle again";
  ASSERT_TRUE(startRecognition(*c));
  EXPECT_EQ(backend_.recordingsStopped, 1);
  EXPECT_TRUE(shows(*c, "Transcribing locally…"));
  backend_.deliver(std::string("сәлем әлем"));
  EXPECT_TRUE(settle(*c, [&] { return c->text() == "Мен айттым: сәлем әлем"; })) << c->text();
  EXPECT_TRUE(settle(*c, [&] { return !c->auxiliaryVisible(); })) << "the status is put away";
  // A completed insertion is recorded as event 7.
  EXPECT_EQ(events_, (std::vector<int>{7}));
}

TEST_F(DictationThroughIBus, AltF8WithTheAltShortcut) {
  Preferences preferences;
  // The raw value "optionF8" selects the Alt+F8 shortcut; the dereference assumes it parses.
  preferences.dictationShortcut = *DictationShortcut::fromRawValue("optionF8");
  preferences.save(*store_);
  auto c = client();
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->press(IBUS_KEY_Alt_L, kAltKeycode)) << "Alt alone passes";
  ASSERT_TRUE(startRecording(*c, IBUS_MOD1_MASK));
  EXPECT_FALSE(c->release(IBUS_KEY_Alt_L, kAltKeycode, IBUS_MOD1_MASK));
  EXPECT_TRUE(shows(*c, recording("Alt+F8"))) << "the Alt press did not cancel";
  // Without Alt, F8 does not match the shortcut and passes to the client, yet it still ends the
  // recording without running the worker.
  EXPECT_FALSE(f8(*c)) << "F8 alone is another key";
  EXPECT_TRUE(settle(*c, [] { return backend_.recordingsStopped == 1; }))
      << "... which ends the dictation";
  EXPECT_TRUE(backend_.runs.empty());
}

TEST_F(DictationThroughIBus, AMovedCaretGetsNothing) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  c->setCaret(3);  // a click between the letters, which the engine is not told of
  ASSERT_TRUE(f8(*c));
  EXPECT_TRUE(shows(*c, caretChanged()));
  EXPECT_TRUE(backend_.runs.empty()) << "the worker never runs";
  EXPECT_EQ(c->text(), "Мен айттым: ");
  // The moved caret is recorded as event 11, the same value the focus-out and menu tests expect.
  EXPECT_EQ(events_, (std::vector<int>{11}));
}

TEST_F(DictationThroughIBus, ACaretMovedWhileRecognisingDropsTheResult) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  ASSERT_TRUE(startRecognition(*c));
  c->setCaret(3);
  backend_.deliver(std::string("сәлем"));
  EXPECT_TRUE(shows(*c, caretChanged()));
  EXPECT_EQ(c->text(), "Мен айттым: ");
}

TEST_F(DictationThroughIBus, FocusOutEndsTheRecordingAndTheWorker) {
  for (bool recognising : {false, true}) {
    // Both rounds run inside one test, so the per-test reset is repeated here.
    backend_ = FakeBackend();
    events_.clear();
    auto c = client();
    ASSERT_TRUE(c);
    ASSERT_TRUE(startRecording(*c));
    if (recognising) {
      ASSERT_TRUE(startRecognition(*c));
    }
    c->focusOut();
    EXPECT_TRUE(settle(*c, [] { return events_ == std::vector<int>{11}; })) << recognising;
    EXPECT_EQ(backend_.recordingsStopped, 1) << recognising;
    if (recognising) {
      EXPECT_TRUE(backend_.lastRunCancelled()) << "the worker is ended";
      // A transcript that arrives after cancellation must not reach the field once focus returns.
      backend_.deliver(std::string("сәлем"));
    }
    c->focusIn();
    c->run(kSettle);
    EXPECT_EQ(c->text(), "Мен айттым: ") << recognising << ": nothing inserted";
  }
}

TEST_F(DictationThroughIBus, AFieldThatTurnsIntoAPasswordFieldCancels) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  c->setContentType(IBUS_INPUT_PURPOSE_PASSWORD);
  // A password purpose puts the engine into secure input, so F8 is not consumed, and the running
  // recording is stopped.
  EXPECT_FALSE(f8(*c)) << "under secure input every key passes";
  EXPECT_TRUE(settle(*c, [] { return backend_.recordingsStopped == 1; }));
  c->run(kSettle);
  EXPECT_TRUE(backend_.runs.empty());
  c->setContentType(IBUS_INPUT_PURPOSE_FREE_FORM);
}

TEST_F(DictationThroughIBus, AScriptChosenInTheMenuDuringADictationMovesTheTarget) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  // Choosing a script from the menu while recording counts as moving the target, so stopping
  // yields the caret-changed message and no worker run.
  c->activateProperty("script.2", PROP_STATE_CHECKED);
  ASSERT_TRUE(f8(*c));
  EXPECT_TRUE(shows(*c, caretChanged()));
  EXPECT_TRUE(backend_.runs.empty());
  EXPECT_EQ(events_, (std::vector<int>{11}));
}

TEST_F(DictationThroughIBus, EscapeCancelsAndIsCounted) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  // Escape is consumed by the engine, so the field's text is unchanged, and the cancellation is
  // recorded as event 8.
  EXPECT_TRUE(c->key(IBUS_KEY_Escape, kEscapeKeycode)) << "the Escape is the engine's";
  EXPECT_TRUE(settle(*c, [&] { return !c->auxiliaryVisible(); }));
  EXPECT_EQ(events_, (std::vector<int>{8}));
  EXPECT_EQ(c->text(), "Мен айттым: ") << "the client got no Escape";
}

TEST_F(DictationThroughIBus, ALongMultiLineTranscriptIsInsertedWhole) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  ASSERT_TRUE(startRecognition(*c));
  std::string transcript;
  std::string expected = "Мен айттым: ";
  // Each "\r\n" becomes one space, and the last line has no break, so the text ends in "соңы" with
  // no trailing space.
  for (int line = 0; line < 900; ++line) {
    transcript += "сәлем әлем\r\n";
    expected += "сәлем әлем ";
  }
  transcript += "соңы";
  expected += "соңы";
  backend_.deliver(transcript);
  EXPECT_TRUE(settle(*c, [&] { return c->text() == expected; }));
}

TEST_F(DictationThroughIBus, SixMinutesOfRecordingEndByThemselves) {
  auto c = client();
  ASSERT_TRUE(c);
  ASSERT_TRUE(startRecording(*c));
  // Advancing the manual clock by the whole limit ends the recording and starts recognition
  // without a second F8.
  limitClock_.advance(kDictationRecordingLimit);
  ASSERT_TRUE(settle(*c, [] { return backend_.runs.size() == 1; }))
      << "recognition started by itself";
  backend_.deliver(std::string("сәлем"));
  EXPECT_TRUE(settle(*c, [&] { return c->text() == "Мен айттым: сәлем"; }));
}

}  // namespace
}  // namespace tumarly

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The application object must exist before the suite's QtScheduler is created in SetUpTestSuite.
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
