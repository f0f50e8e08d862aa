/*
 * Test fixture wiring a real TumarlyInputController through makeController. Its makeDictation hook
 * builds a DictationControl on FakeBackend, the shared ManualScheduler and defaults store, and
 * RecordingStatus panels that append to shown. FakeBackend counts every call and keeps each
 * recognition as a PendingRun whose done callback a test fires with deliver. Tests change public
 * fields such as backend, client, frontmost, uptime and withService, and call makeController again
 * where a change must reach a new controller. state() reduces the session to one word.
 */
#pragma once
// A real input controller with its dictation control, on the shipped word lists, an in-memory
// defaults store, a manual clock, an in-memory client, a fake first half of dictation and a
// status view that records what it was asked to show.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Candidates/DesktopCandidates.h"
#include "CandidatesTesting/ShippedWordLists.h"
#include "Controller/TumarlyInputController.h"
#include "DictationControl/DictationBackend.h"
#include "DictationControl/DictationControl.h"
#include "DictationControl/DictationStatusView.h"
#include "Settings/Preferences.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/input/ManualScheduler.h"
#include "platform/input/MemoryInputClient.h"
#include "tumarly_text/Utf.h"
#include "ustin/LanguageData.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly::testing {

namespace key = platform::key_code;
namespace flag = platform::modifier_flag;

// Used both as the client's identifier and as the frontmost application, so the focus guard passes
// unless a test changes one of them.
inline constexpr const char* kEditor = "gtk3-im:gedit";
inline constexpr std::uint16_t kF8 = 100;
inline constexpr std::uint16_t kF10 = 109;

// The value_or markers turn a failed conversion into a visible mismatch in an assertion.
inline std::u16string u16(std::string_view utf8) {
  return text_core::Utf8ToUtf16(utf8).value_or(u"<invalid>");
}
inline std::string u8(std::u16string_view units) {
  return text_core::Utf16ToUtf8(units).value_or("<invalid>");
}

inline platform::KeyEvent keyEvent(std::uint16_t code, std::u16string characters,
                                   std::uint32_t flags = 0, bool repeat = false) {
  platform::KeyEvent event;
  event.keyCode = code;
  event.characters = std::move(characters);
  event.modifierFlags = flags;
  event.isARepeat = repeat;
  return event;
}
inline platform::KeyEvent f8(std::uint32_t flags = 0, bool repeat = false) {
  // Every F8 event carries the function flag and the characters U+F70B. Callers can only add
  // further flags.
  return keyEvent(kF8, u"\xF70B", flags | flag::function, repeat);
}
inline platform::KeyEvent escape() { return keyEvent(key::escape, u"\x1b"); }
inline platform::KeyEvent letter(char c) {
  // The US layout's virtual key codes of a few letters.
  static const std::pair<char, std::uint16_t> codes[] = {{'a', 0},  {'s', 1},  {'l', 37}, {'e', 14},
                                                         {'m', 46}, {'q', 12}, {'z', 6}};
  for (const auto& [typed, code] : codes)
    if (typed == c) return keyEvent(code, std::u16string(1, char16_t(c)));
  // A letter outside the table gets key code 0xFFFF but keeps its characters.
  return keyEvent(0xFFFF, std::u16string(1, char16_t(c)));
}

// The first half of dictation, as the tests want it.
class FakeBackend final : public DictationBackend {
 public:
  // Starting a recording is counted in the constructor. Destruction clears liveRecording, so a
  // test can see whether the control still holds the microphone.
  struct Recording final : DictationRecording {
    explicit Recording(FakeBackend& b) : backend(b) { ++backend.recordingsStarted; }
    ~Recording() override { backend.liveRecording = nullptr; }
    float level() const override { return backend.level; }
    void stop() override {
      // stop is counted at most once per recording, however often it is called.
      if (!stopped) ++backend.recordingsStopped;
      stopped = true;
    }
    FakeBackend& backend;
    bool stopped = false;
  };
  struct Run final : DictationRun {
    void cancel() override { *cancelled = true; }
    // The flag is shared with the PendingRun, so it stays readable after the control has destroyed
    // the Run.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
  };
  struct PendingRun {
    Request request;
    bool recordingStopped = false;
    std::function<void(DictationOutcome)> done;
    std::shared_ptr<bool> cancelled;
  };

  std::optional<std::filesystem::path> worker() const override {
    // Counted so tests can check when the worker is looked for. The field is mutable because the
    // override is const.
    ++workerLookups;
    return workerPath;
  }
  std::optional<std::filesystem::path> modelDirectory(std::string_view preferred) const override {
    lastPreferredModels = std::string(preferred);
    return modelsPath;
  }
  std::optional<std::filesystem::path> punctuationDirectory() const override {
    return punctuationPath;
  }
  MicrophoneAccess microphoneAccess() const override { return access; }
  void requestMicrophoneAccess(std::function<void(bool)> answer) override {
    ++accessRequests;
    accessAnswer = std::move(answer);
  }
  std::unique_ptr<DictationRecording> startRecording() override {
    // When microphoneFails is set, startRecording returns null and no Recording is counted.
    if (microphoneFails) return nullptr;
    auto made = std::make_unique<Recording>(*this);
    liveRecording = made.get();
    return made;
  }
  std::unique_ptr<DictationRun> recognize(std::unique_ptr<DictationRecording> recording,
                                          const Request& request,
                                          std::function<void(DictationOutcome)> done) override {
    auto run = std::make_unique<Run>();
    const auto* fake = dynamic_cast<Recording*>(recording.get());
    // recordingStopped records whether stop had already been called when the recording was handed
    // to the worker.
    runs.push_back({request, fake != nullptr && fake->stopped, std::move(done), run->cancelled});
    return run;
  }

  // Hands the last run's outcome to the main thread, as the worker's end would.
  void deliver(DictationOutcome outcome) {
    ASSERT_FALSE(runs.empty()) << "no worker run was started";
    // Only the most recent run is answered. On an empty list, ASSERT_FALSE returns from this
    // function before the index is used.
    runs.back().done(std::move(outcome));
  }
  void deliver(std::string transcript) { deliver(DictationOutcome{std::move(transcript)}); }
  bool lastRunCancelled() const { return !runs.empty() && *runs.back().cancelled; }

  std::optional<std::filesystem::path> workerPath =
      "/bundle/libexec/tumarly/TumarlyDictationWorker";
  std::optional<std::filesystem::path> modelsPath = "/bundle/share/tumarly/VoiceModels";
  std::optional<std::filesystem::path> punctuationPath = "/bundle/share/tumarly/VoicePunctuation";
  MicrophoneAccess access = MicrophoneAccess::authorized;
  bool microphoneFails = false;
  float level = 0.05f;
  int recordingsStarted = 0;
  int recordingsStopped = 0;
  mutable int workerLookups = 0;
  int accessRequests = 0;
  // The answer callback is held until a test calls it, so the permission reply arrives whenever
  // the test chooses.
  std::function<void(bool)> accessAnswer;
  Recording* liveRecording = nullptr;
  std::vector<PendingRun> runs;
  mutable std::string lastPreferredModels;
};

// Keeps what the control asked of its status view, one line per call.
class RecordingStatus final : public DictationStatusView {
 public:
  explicit RecordingStatus(std::vector<std::string>& log) : log_(log) {}
  void setAppearance(AppearanceMode mode) override { appearance = mode; }
  // The level source is kept so a test can sample what the panel would draw.
  void showRecording(const std::string& shortcut, std::function<float()> source) override {
    log_.push_back("recording " + shortcut);
    level = std::move(source);
  }
  void showMessage(const std::string& text, std::string_view symbol, bool busy) override {
    log_.push_back(std::string(busy ? "busy " : "message ") + text + " [" + std::string(symbol) +
                   "]");
  }
  void showBriefly(const std::string& text, std::string_view symbol) override {
    log_.push_back("brief " + text + " [" + std::string(symbol) + "]");
  }
  // Clears the level source without adding a log line.
  void resetContent() override { level = nullptr; }
  void orderOut() override { log_.push_back("out"); }

  AppearanceMode appearance = AppearanceMode::system;
  std::function<float()> level;

 private:
  std::vector<std::string>& log_;
};

class DictationHarness : public ::testing::Test {
 public:
  DictationHarness() : client(kEditor) {
    // A known caret rectangle lets clients that report no text still be anchored.
    client.setLineRect(platform::Rect{300, 400, 2, 20});
    makeController();
  }

  static const ustin::LanguageDataHolder& language() {
    // Function-local static: the language data is built once and shared by every fixture in the
    // process.
    static const ustin::LanguageDataHolder holder(
        [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_USTIN_BUNDLE_DIR)); });
    return holder;
  }

  void makeController() {
    // The old controller is destroyed first. control points at whichever DictationControl the new
    // controller last got from makeDictation.
    controller.reset();
    TumarlyInputController::Environment environment;
    environment.scheduler = &scheduler;
    environment.defaults = &store;
    // With withService false, the controller gets no dictionary at all.
    environment.dictionary = withService ? service : nullptr;
    environment.languageData = &language();
    environment.frontmostApplication = [this] { return frontmost; };
    environment.ownBundleIdentifier = "kz.tumarly.inputmethod";
    environment.makeDictation = [this](DictationHost& host) -> std::unique_ptr<DictationHooks> {
      DictationControl::Environment e;
      e.backend = &backend;
      e.scheduler = &scheduler;
      e.defaults = &store;
      e.makePanel = [this] { return std::make_unique<RecordingStatus>(shown); };
      e.frontmostApplication = [this] { return frontmost; };
      // Events are stored as ints, and a stop time is kept only when the control passes one.
      e.recordEvent = [this](DictationEvent event, std::optional<double> stoppedAt) {
        events.push_back(int(event));
        if (stoppedAt) stopTimes.push_back(*stoppedAt);
      };
      // The lambdas read fields when they are called, so changing uptime or frontmost between
      // presses takes effect.
      e.uptime = [this] { return uptime; };
      auto made = std::make_unique<DictationControl>(host, std::move(e));
      control = made.get();
      return made;
    };
    controller = std::make_unique<TumarlyInputController>(std::move(environment));
  }

  bool press(const platform::KeyEvent& event) { return controller->handle(&event, client); }
  bool pressF8() { return press(f8()); }

  void changePreferences(const std::function<void(Preferences&)>& change) {
    Preferences preferences = Preferences::load(store);
    change(preferences);
    preferences.save(store);
  }

  // The session's state as one word.
  std::string state() const {
    const DictationSession* s = control->dictation();
    // With no session, running() separates waiting for the client's text from idle. A session with
    // neither audio nor recognition is waiting on the guard after the second press.
    if (s == nullptr) return control->running() ? "starting" : "idle";
    if (s->audio) return "recording";
    if (s->recognition) return "recognising";
    return "stopping";
  }
  std::string document() const { return u8(client.document()); }
  // Returns an empty string when nothing has been shown.
  std::string lastShown() const { return shown.empty() ? "" : shown.back(); }

  // The shipped lists as loaded, over an empty store.
  DesktopCandidates* service = freshShippedWordLists();
  platform::DefaultsStore& store = shippedWordListsStore();
  platform::ManualScheduler scheduler;
  bool withService = true;
  platform::MemoryInputClient client;
  std::optional<std::string> frontmost = std::string(kEditor);
  FakeBackend backend;
  std::vector<std::string> shown;
  std::vector<int> events;
  std::vector<double> stopTimes;
  // The starting uptime is only a reference point; tests set it before presses whose stop time
  // they check.
  double uptime = 1000;
  DictationControl* control = nullptr;
  std::unique_ptr<TumarlyInputController> controller;
};

}  // namespace tumarly::testing
