// The controller's dictation on the in-memory client: the hot key, the guards, the limit,
// the permission flow, insertion in the output script and the usage events.
#include <gtest/gtest.h>

#include <QtGlobal>
#include "DictationHarness.h"

#include "Settings/DictationCopy.h"

namespace tumarly::testing {
namespace {

using namespace std::chrono_literals;

// The message every failed insertion guard leaves on the panel.
constexpr const char* kCaretChanged =
    "brief Dictation cancelled. The insertion point moved. "
    "[exclamationmark.circle]";
// Built from message() so the expectation follows the shared copy.
const std::string kDenied =
    "brief " + message(DictationError::microphoneDenied) + " [exclamationmark.circle]";
constexpr const char* kRecognitionFailed =
    "brief Dictation unavailable. Check the local speech models. [exclamationmark.circle]";

class Dictating : public DictationHarness {
 protected:
  Dictating() {
    // This prefix is 12 UTF-16 units long, which is why the inserted text is later read from
    // offset 12. LANGUAGE is set to en so the expected messages are in English.
    client.setDocument(u"Мен айттым: ");
    qputenv("LANGUAGE", "en");
  }
  // Presses the hot key twice and hands the worker's transcript back.
  void dictate(const std::string& transcript) {
    ASSERT_TRUE(pressF8());
    ASSERT_EQ(state(), "recording");
    ASSERT_TRUE(pressF8());
    ASSERT_EQ(state(), "recognising");
    backend.deliver(transcript);
  }
};

TEST_F(Dictating, TheHotKeyRecordsAndTheSecondPressInsertsAtTheCaret) {
  uptime = 1000;
  EXPECT_TRUE(pressF8()) << "the hot key is consumed";
  EXPECT_EQ(state(), "recording");
  EXPECT_EQ(backend.recordingsStarted, 1);
  EXPECT_EQ(lastShown(), "recording F8");
  EXPECT_TRUE(press(f8(0, true))) << "a repeat is consumed";
  EXPECT_EQ(state(), "recording") << "... and does not toggle";

  // The uptime at the second press is what the control reports as the stop time.
  uptime = 1004.5;
  EXPECT_TRUE(pressF8());
  EXPECT_EQ(backend.recordingsStopped, 1) << "the microphone stops with the second press";
  ASSERT_EQ(backend.runs.size(), 1u);
  EXPECT_TRUE(backend.runs[0].recordingStopped) << "the worker gets a stopped recording";
  EXPECT_EQ(backend.runs[0].request.models, *backend.modelsPath);
  EXPECT_EQ(backend.runs[0].request.punctuation, backend.punctuationPath)
      << "punctuation is on by default";
  EXPECT_EQ(lastShown(), "busy Transcribing locally… [waveform]");
  EXPECT_TRUE(pressF8()) << "a press while recognising is consumed";
  EXPECT_EQ(backend.runs.size(), 1u) << "... and does nothing";

  backend.deliver(std::string("сәлем әлем"));
  EXPECT_EQ(document(), "Мен айттым: сәлем әлем");
  EXPECT_EQ(state(), "idle");
  // Event 7 is the one a successful insertion records.
  EXPECT_EQ(events, (std::vector<int>{7}));
  EXPECT_EQ(stopTimes, (std::vector<double>{1004.5})) << "the stop time goes with event 7";
  EXPECT_EQ(lastShown(), "out") << "the panel is put away";
}

TEST_F(Dictating, TheTranscriptGoesInTheChosenOutputScript) {
  const struct {
    Script input;
    DictationOutput output;
    const char* expected;
    const char* why;
  } rows[] = {
      {Script::cyrillic, DictationOutput::followInput, "сәлем әлем", "Cyrillic follows input"},
      {Script::cyrillic, DictationOutput::latin, "sälem älem", "Latin while typing Cyrillic"},
      {Script::cyrillic, DictationOutput::arabic, "سالەم الەم", "the Arabic-based script"},
      {Script::latin, DictationOutput::followInput, "sälem älem", "Latin follows input"},
      {Script::arabic, DictationOutput::followInput, "سالەم الەم", "Arabic follows input"},
      {Script::latin, DictationOutput::cyrillic, "сәлем әлем", "Cyrillic while typing Latin"},
  };
  // The controller is not rebuilt between rows, so the output script comes from the store as it
  // stands at dictation time.
  for (const auto& row : rows) {
    changePreferences([&](Preferences& p) {
      p.script = row.input;
      p.dictationOutput = row.output;
    });
    client.setDocument(u"");
    dictate("сәлем әлем");
    EXPECT_EQ(document(), row.expected) << row.why;
  }
}

TEST_F(Dictating, ALongMultiLineTranscriptIsInsertedWhole) {
  std::string transcript;
  // Each line is 12 units, and "\n\t" cleans to one space, giving 900 × 11 + 4 = 9904 units. The
  // last 15 units are "сәлем әлем соңы".
  for (int line = 0; line < 900; ++line) transcript += "сәлем әлем\n\t";
  transcript += "соңы";
  dictate(transcript);
  const std::u16string inserted = client.document().substr(12);
  EXPECT_GT(inserted.size(), 8'192u) << "longer than the core converts at once";
  EXPECT_EQ(inserted.find(u'\n'), std::u16string::npos) << "line breaks became spaces";
  EXPECT_EQ(u8(inserted.substr(inserted.size() - 15)), "сәлем әлем соңы");
  EXPECT_EQ(events, (std::vector<int>{7}));
}

TEST_F(Dictating, AStartThatCannotGoOnShowsOneMessageAndRecordsNothing) {
  const struct {
    const char* name;
    std::function<void(Dictating&)> arrange;
    std::string message;
    std::vector<int> events;
  } rows[] = {
      {"no model folder",
       [](Dictating& t) { t.backend.modelsPath.reset(); },
       "brief Choose the local speech models in Tumarly Settings. [exclamationmark.circle]",
       {9}},
      {"text is selected",
       [](Dictating& t) {
         t.client.setSelection({0, 3});
       },
       kCaretChanged,
       {11}},
      {"the caret's place is unknown",
       [](Dictating& t) { t.client.setSelection({}); },
       kCaretChanged,
       {11}},
      {"the client has no name",
       [](Dictating& t) { t.client.setBundleIdentifier(std::nullopt); },
       kCaretChanged,
       {11}},
      {"another program has focus",
       [](Dictating& t) { t.frontmost = "gtk3-im:gnome-calculator"; },
       kCaretChanged,
       {11}},
      {"nothing has focus", [](Dictating& t) { t.frontmost.reset(); }, kCaretChanged, {11}},
      {"the privacy switch is off",
       [](Dictating& t) { t.backend.access = MicrophoneAccess::denied; },
       kDenied,
       {10}},
      {"access is restricted",
       [](Dictating& t) { t.backend.access = MicrophoneAccess::restricted; },
       kDenied,
       {10}},
      {"the microphone does not open",
       [](Dictating& t) { t.backend.microphoneFails = true; },
       "brief Microphone unavailable. [exclamationmark.circle]",
       {10}},
      {"a terminal that tells no text and no caret",
       [](Dictating& t) {
         t.client.setReportsText(false);
         t.client.setLineRect(std::nullopt);
       },
       kCaretChanged,
       {11}},
  };
  // Every row rebuilds the backend, client, focus, logs and controller, so one row's failure
  // cannot carry into the next.
  for (const auto& row : rows) {
    backend = FakeBackend();
    client = platform::MemoryInputClient(kEditor);
    client.setDocument(u"Мен айттым: ");
    frontmost = kEditor;
    shown.clear();
    events.clear();
    makeController();
    row.arrange(*this);
    // A start that cannot go on still consumes the hot key.
    EXPECT_TRUE(pressF8()) << row.name;
    EXPECT_EQ(state(), "idle") << row.name;
    // Events pair up by row: 9 for no model folder, 10 for microphone problems and 11 for a failed
    // caret or focus guard.
    EXPECT_EQ(backend.liveRecording, nullptr) << row.name << ": the microphone is not kept";
    EXPECT_EQ(lastShown(), row.message) << row.name;
    EXPECT_EQ(events, row.events) << row.name;
    EXPECT_EQ(client.insertCount(), 0u) << row.name;
  }
}

TEST_F(Dictating, WithoutTheWorkerTheHotKeyIsAnOrdinaryKey) {
  backend.workerPath.reset();
  // With no worker path the key is not consumed, and no panel appears.
  EXPECT_FALSE(pressF8()) << "F8 passes to the client";
  EXPECT_EQ(state(), "idle");
  EXPECT_TRUE(shown.empty());
}

// The worker is a file on disk: typing must not look for it at every key.
TEST_F(Dictating, OnlyTheShortcutLooksForTheWorker) {
  for (const char c : std::string("qazaq")) press(letter(c));
  EXPECT_EQ(backend.workerLookups, 0) << "ordinary keys";
  EXPECT_TRUE(pressF8());
  EXPECT_EQ(backend.workerLookups, 2) << "the shortcut, then the start of the recording";
}

TEST_F(Dictating, ShortcutsAndModifiers) {
  const struct {
    const char* shortcut;
    platform::KeyEvent event;
    bool records;
    const char* why;
  } rows[] = {
      {"f8", f8(), true, "F8 alone"},
      {"f8", f8(flag::capsLock), true, "Caps Lock is ignored"},
      {"f8", f8(flag::shift), false, "Shift+F8 is another key"},
      {"f8", f8(flag::option), false, "Alt+F8 is not the plain shortcut"},
      {"optionF8", f8(flag::option), true, "Alt+F8"},
      {"optionF8", f8(), false, "F8 alone is not Alt+F8"},
      {"optionF8", f8(flag::option | flag::control), false, "Ctrl+Alt+F8 is another key"},
      {"f10", keyEvent(kF10, u"\xF70D", flag::function), true, "F10"},
  };
  for (const auto& row : rows) {
    changePreferences([&](Preferences& p) {
      // Dereferenced without a check because every row uses a known raw value.
      p.dictationShortcut = *DictationShortcut::fromRawValue(row.shortcut);
    });
    // The controller is rebuilt for each shortcut. deactivateServer at the end cancels any
    // recording, so the next row starts idle.
    makeController();
    shown.clear();
    press(row.event);
    EXPECT_EQ(state(), row.records ? "recording" : "idle") << row.why;
    if (row.records) {
      const std::string title = DictationShortcut::fromRawValue(row.shortcut)->title();
      EXPECT_EQ(shown.front(), "recording " + title) << row.why;
    }
    controller->deactivateServer(client);
  }
}

TEST_F(Dictating, ACompositionIsCommittedWithoutLearningBeforeTheAnchor) {
  client.setDocument(u"");
  for (char c : std::string("qazaq")) press(letter(c));
  ASSERT_TRUE(controller->hasComposition());
  EXPECT_TRUE(pressF8());
  EXPECT_EQ(document(), "қазақ") << "committed, without a space";
  EXPECT_FALSE(controller->hasComposition());
  ASSERT_EQ(state(), "recording");
  // An empty range at 5 places the anchor just after the five committed units of "қазақ".
  EXPECT_EQ(control->dictation()->anchor.range, (platform::TextRange{5, 0}))
      << "the anchor is taken after the commit";
  EXPECT_EQ(control->dictation()->anchor.prefix, std::optional<std::u16string>(u"қазақ"));
  EXPECT_FALSE(store.data(kTypedWordsKey)) << "nothing learned";
}

TEST_F(Dictating, AGuardThatFailsAtTheSecondPressInsertsNothing) {
  const struct {
    const char* name;
    std::function<void(Dictating&)> change;
  } rows[] = {
      {"the caret moved (a click)",
       [](Dictating& t) {
         t.client.setSelection({2, 0});
       }},
      {"the text before the caret changed",
       [](Dictating& t) { t.client.setDocument(u"Мен айттым! "); }},
      {"text got selected",
       [](Dictating& t) {
         t.client.setSelection({0, 3});
       }},
      {"the script was changed in the input menu",
       [](Dictating& t) { t.changePreferences([](Preferences& p) { p.script = Script::latin; }); }},
      {"dictation was switched off",
       [](Dictating& t) {
         t.changePreferences([](Preferences& p) { p.dictationEnabled = false; });
       }},
  };
  for (const auto& row : rows) {
    backend = FakeBackend();
    client = platform::MemoryInputClient(kEditor);
    client.setDocument(u"Мен айттым: ");
    shown.clear();
    events.clear();
    // Preferences are reset because two rows change the script or switch dictation off.
    changePreferences([](Preferences& p) { p = Preferences(); });
    makeController();
    ASSERT_TRUE(pressF8()) << row.name;
    // The change happens while recording, between the two presses.
    row.change(*this);
    // Switched off, the hot key no longer reaches dictation; the limit finishes instead.
    if (!Preferences::load(store).dictationEnabled)
      scheduler.advance(kDictationRecordingLimit);
    else
      pressF8();
    EXPECT_EQ(state(), "idle") << row.name;
    EXPECT_TRUE(backend.runs.empty()) << row.name << ": the worker never runs";
    // The microphone is stopped exactly once, even though the worker never runs.
    EXPECT_EQ(backend.recordingsStopped, 1) << row.name << ": the microphone stopped";
    EXPECT_EQ(lastShown(), kCaretChanged) << row.name;
    EXPECT_EQ(events, (std::vector<int>{11})) << row.name;
    EXPECT_EQ(client.insertCount(), 0u) << row.name;
  }
}

TEST_F(Dictating, AGuardThatFailsWhileRecognisingDropsTheResult) {
  ASSERT_TRUE(pressF8());
  ASSERT_TRUE(pressF8());
  // The selection moves with no key going through the controller, as a mouse click would.
  client.setSelection({3, 0});  // a click, no key
  backend.deliver(std::string("сәлем әлем"));
  EXPECT_EQ(document(), "Мен айттым: ");
  EXPECT_EQ(lastShown(), kCaretChanged);
  EXPECT_EQ(events, (std::vector<int>{11}));
}

TEST_F(Dictating, AKeyOrAFocusChangeEndsTheDictation) {
  const struct {
    const char* name;
    bool recognising;
    std::function<bool(Dictating&)> act;
    bool consumed;
    std::vector<int> events;
  } rows[] = {
      {"Escape while recording", false, [](Dictating& t) { return t.press(escape()); }, true, {8}},
      {"Escape while recognising", true, [](Dictating& t) { return t.press(escape()); }, true, {8}},
      {"a letter while recognising",
       true,
       [](Dictating& t) { return t.press(letter('a')); },
       true,
       {}},
      {"focus moves while recording",
       false,
       [](Dictating& t) {
         t.controller->deactivateServer(t.client);
         return true;
       },
       true,
       {11}},
      {"focus moves while recognising",
       true,
       [](Dictating& t) {
         t.controller->deactivateServer(t.client);
         return true;
       },
       true,
       {11}},
      {"the field turns into a password field",
       false,
       [](Dictating& t) {
         t.client.setSecureInput(true);
         return !t.press(letter('a'));
       },
       true,
       {}},
  };
  for (const auto& row : rows) {
    backend = FakeBackend();
    client = platform::MemoryInputClient(kEditor);
    client.setDocument(u"Мен айттым: ");
    shown.clear();
    events.clear();
    makeController();
    ASSERT_TRUE(pressF8()) << row.name;
    if (row.recognising) {
      ASSERT_TRUE(pressF8()) << row.name;
    }
    EXPECT_EQ(row.act(*this), row.consumed) << row.name;
    EXPECT_EQ(state(), "idle") << row.name;
    EXPECT_EQ(lastShown(), "out") << row.name << ": a cancel shows nothing";
    EXPECT_EQ(events, row.events) << row.name;
    EXPECT_EQ(backend.recordingsStopped, 1) << row.name << ": the microphone stopped";
    if (row.recognising) {
      EXPECT_TRUE(backend.lastRunCancelled()) << row.name << ": the worker is ended";
      // The late answer goes to the done callback of the cancelled run. The checks below show it
      // inserts nothing.
      backend.deliver(std::string("сәлем"));
    }
    EXPECT_EQ(client.insertCount(), 0u) << row.name;
    EXPECT_EQ(document().find("сәлем"), std::string::npos)
        << row.name << ": a late result is dropped";
  }
}

TEST_F(Dictating, RecordingStopsByItselfAfterSixMinutes) {
  ASSERT_TRUE(pressF8());
  // One second before the limit the session is still recording. Reaching the limit exactly starts
  // recognition.
  scheduler.advance(kDictationRecordingLimit - 1s);
  EXPECT_EQ(state(), "recording");
  scheduler.advance(1s);
  EXPECT_EQ(state(), "recognising") << "recognition starts by itself";
  EXPECT_EQ(backend.recordingsStopped, 1);
  backend.deliver(std::string("сәлем"));
  EXPECT_EQ(document(), "Мен айттым: сәлем");
}

TEST_F(Dictating, TheLimitOfAnEarlierDictationDoesNotCutTheNextShort) {
  ASSERT_TRUE(pressF8());
  // By the end, 400 s have passed since the first start, beyond the six minutes named in the test
  // above, but only 100 s since the second.
  scheduler.advance(300s);
  ASSERT_TRUE(press(escape()));
  ASSERT_TRUE(pressF8());
  scheduler.advance(100s);
  EXPECT_EQ(state(), "recording") << "the first limit was disarmed with its session";
}

TEST_F(Dictating, FailuresShowTheirMessageAndCountTheirEvent) {
  const struct {
    DictationOutcome outcome;
    std::string message;
    int event;
  } rows[] = {
      {{DictationError::noSpeech},
       "brief No clear speech. Try again. [exclamationmark.circle]",
       12},
      {{DictationError::incompleteSpeech},
       "brief Part of the recording was unclear. Please try again. [exclamationmark.circle]",
       12},
      {{DictationError::recognitionFailed}, kRecognitionFailed, 13},
      {{DictationError::microphoneUnavailable},
       "brief Microphone unavailable. [exclamationmark.circle]",
       10},
      {{DictationOutcome::OtherFailure{}}, kRecognitionFailed, 13},
      {{std::string("\u200F")}, kRecognitionFailed, 13},
  };
  // The rows share one fixture. Each round adds a run, and deliver answers the newest one.
  for (const auto& row : rows) {
    events.clear();
    ASSERT_TRUE(pressF8());
    ASSERT_TRUE(pressF8());
    backend.deliver(row.outcome);
    EXPECT_EQ(lastShown(), row.message);
    EXPECT_EQ(events, (std::vector<int>{row.event})) << row.message;
    EXPECT_EQ(client.insertCount(), 0u);
    EXPECT_EQ(state(), "idle");
  }
}

TEST_F(Dictating, WithoutTheCandidateServiceNothingCanBeConverted) {
  withService = false;
  // withService only takes effect when the controller is rebuilt.
  makeController();
  dictate("сәлем");
  EXPECT_EQ(lastShown(), kRecognitionFailed);
  EXPECT_EQ(client.insertCount(), 0u);
}

TEST_F(Dictating, TheFirstAskForTheMicrophoneOnlyAsks) {
  backend.access = MicrophoneAccess::notDetermined;
  ASSERT_TRUE(pressF8());
  EXPECT_EQ(backend.accessRequests, 1);
  EXPECT_EQ(state(), "idle");
  // Granting access only shows a hint; the first press never records.
  backend.accessAnswer(true);
  EXPECT_EQ(lastShown(), "brief Press the shortcut again to record. [waveform]");
  EXPECT_EQ(backend.recordingsStarted, 0) << "nothing records until the next press";
  EXPECT_TRUE(events.empty());
  // The fake's access is still notDetermined, so this press asks again, and the refusal records
  // event 10.
  ASSERT_TRUE(pressF8());
  backend.accessAnswer(false);
  EXPECT_EQ(events, (std::vector<int>{10}));
  EXPECT_EQ(lastShown(), kDenied);
}

TEST_F(Dictating, FreshTextIsWaitedFor) {
  // The client now holds refresh requests until answerRefreshes releases them.
  client.setDefersRefresh(true);
  ASSERT_TRUE(pressF8());
  EXPECT_EQ(state(), "starting") << "the anchor waits for the client's answer";
  EXPECT_EQ(backend.recordingsStarted, 0);
  EXPECT_TRUE(pressF8()) << "a press meanwhile does nothing";
  client.answerRefreshes(true);
  EXPECT_EQ(state(), "recording");
  ASSERT_TRUE(pressF8());
  EXPECT_EQ(state(), "stopping") << "the guard waits for the client's answer";
  EXPECT_TRUE(backend.runs.empty());
  // A refresh answered with false counts as a text mismatch, so the guard fails.
  client.answerRefreshes(false);
  EXPECT_EQ(lastShown(), kCaretChanged) << "no answer counts as no match";
  EXPECT_TRUE(backend.runs.empty());
}

TEST_F(Dictating, ACancelWhileWaitingForFreshTextLeavesNothingBehind) {
  client.setDefersRefresh(true);
  ASSERT_TRUE(pressF8());
  ASSERT_EQ(state(), "starting");
  // Escape arrives while the start waits for the client. The answer that follows must not open the
  // microphone.
  press(escape());
  client.answerRefreshes(true);
  EXPECT_EQ(state(), "idle");
  EXPECT_EQ(backend.recordingsStarted, 0) << "the microphone never opened";
  EXPECT_EQ(events, (std::vector<int>{8}));
}

TEST_F(Dictating, AClientWithoutTextIsAnchoredByItsCaretRectangle) {
  // Without text, the caret rectangle serves as the anchor. Moving it by 40 px makes the guard
  // fail at the second press.
  client.setReportsText(false);
  ASSERT_TRUE(pressF8());
  ASSERT_EQ(state(), "recording");
  client.setLineRect(platform::Rect{340, 400, 2, 20});
  ASSERT_TRUE(pressF8());
  EXPECT_EQ(lastShown(), kCaretChanged) << "the caret rectangle moved";

  // With the rectangle restored, a fresh dictation passes the guard.
  client.setLineRect(platform::Rect{300, 400, 2, 20});
  dictate("сәлем");
  EXPECT_EQ(document(), "Мен айттым: сәлем") << "an unmoved caret gets the text";
}

}  // namespace
}  // namespace tumarly::testing
