// The worker's part loop against a scripted speech library: skipping parts without speech,
// joining across forced cuts, the retry after a repeated-word run and the watchdog.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DictationWorker.h"
#include "ScriptedSpeech.h"

namespace {

using dictation::Part;
using scripted::Outcome;

// Each part is this long, and every pushed utterance must be exactly this long, so a retry pushes
// the whole part again.
constexpr std::size_t kPartSamples = 1'000;

// One part of the recording: its joined mark and the peak of its samples.
struct PlannedPart {
  // Becomes the Part's third field; when true, the expected transcript drops words the part
  // repeats from the one before, as "a b c" and "b c d" give "a b c d".
  bool joined;
  float peak;
};

struct Row {
  std::vector<PlannedPart> parts;
  std::vector<Outcome> script;
  // The expected return of TranscribeParts; the transcript is compared only when this is 0.
  int status;
  std::string transcript;
  // Counts utterances as well as peaks: rows that stop early expect fewer utterances than parts.
  std::vector<float> pushedPeaks;  // one per utterance, retries included
  const char* why;
};

// Marks absence and a recogniser not invoked, unlike the defaults Text and Failure keep.
const Outcome kNoSpeech{DYBYS_NO_SPEECH, "", DYBYS_PRESENCE_ABSENT, false};

// Keeps Outcome's defaults of speech present, recogniser invoked and the alarm untouched.
Outcome Text(std::string text) { return Outcome{DYBYS_OK, std::move(text)}; }

Outcome Failure(DybysStatus status) { return Outcome{status, ""}; }

TEST(TranscribeParts, FollowsEachPartsOutcome) {
  // Two halves and a space make 80,001 bytes, past the limit the row names.
  const std::string half(40'000, 'x');
  // In the retry rows a run in the first text brings a second utterance with a raised peak: 0.4
  // doubles to 0.8, while 0.6 would double to 1.2 and is held at 0.95.
  const std::vector<Row> rows = {
      {{{false, 0.5f}}, {Text("сәлем әлем")}, 0, "сәлем әлем", {0.5f}, "one part"},
      {{{false, 0.5f}, {true, 0.5f}},
       {Text("a b c"), Text("b c d")},
       0,
       "a b c d",
       {0.5f, 0.5f},
       "a part joined across a forced cut loses its repeated words"},
      {{{false, 0.5f}, {false, 0.5f}, {true, 0.5f}},
       {Text("a b"), kNoSpeech, Text("a b c")},
       0,
       "a b a b c",
       {0.5f, 0.5f, 0.5f},
       "a part without speech is skipped and breaks the continuity for the next"},
      {{{false, 0.5f}, {true, 0.5f}},
       {kNoSpeech, kNoSpeech},
       0,
       "",
       {0.5f, 0.5f},
       "no part with speech leaves the transcript empty"},
      {{{false, 0.5f}, {false, 0.5f}},
       {Failure(DYBYS_GATE_UNDETERMINED)},
       9,
       "",
       {0.5f},
       "an undecided gate stops the run"},
      {{{false, 0.5f}},
       {Failure(DYBYS_INTERNAL_FAILURE)},
       7,
       "",
       {0.5f},
       "other statuses pass on unchanged"},
      {{{false, 0.5f}},
       {Outcome{DYBYS_OK, "сәлем", DYBYS_PRESENCE_UNDETERMINED}},
       9,
       "",
       {0.5f},
       "success without speech found by the gate is unusable"},
      {{{false, 0.5f}},
       {Outcome{DYBYS_OK, "сәлем", DYBYS_PRESENCE_PRESENT, false}},
       9,
       "",
       {0.5f},
       "success without the recogniser is unusable"},
      {{{false, 0.5f}}, {Text("")}, 9, "", {0.5f}, "success with an empty text is unusable"},
      {{{false, 0.5f}}, {Text(" \t ")}, 9, "", {0.5f}, "a text without words stops the run"},
      {{{false, 0.5f}, {false, 0.5f}},
       {Text(half), Text(half)},
       9,
       half + " " + half,
       {0.5f, 0.5f},
       "a transcript past 65,536 bytes stops the run"},
      {{{false, 0.95f}},
       {Text("иә иә иә иә иә")},
       9,
       "",
       {0.95f},
       "a run in a part already at 0.95 is not retried"},
      {{{false, 0.0f}},
       {Text("иә иә иә иә иә")},
       9,
       "",
       {0.0f},
       "a run in a silent part cannot be amplified"},
      {{{false, 0.4f}},
       {Text("иә, иә, иә, иә, иә"), Text("иә бар")},
       0,
       "иә бар",
       {0.4f, 0.8f},
       "commas do not hide a run; the retry doubles a quiet part"},
      {{{false, 0.6f}},
       {Text("иә иә иә иә иә"), Text("иә бар")},
       0,
       "иә бар",
       {0.6f, 0.95f},
       "the retry lifts the peak to 0.95"},
      {{{false, 0.5f}},
       {Text("иә иә иә иә иә"), Text("иә иә иә иә иә")},
       9,
       "",
       {0.5f, 0.95f},
       "a run the retry keeps stops the run"},
      {{{false, 0.5f}},
       {Text("иә иә иә иә иә"), kNoSpeech},
       9,
       "",
       {0.5f, 0.95f},
       "a retry without speech stops the run"},
  };
  for (const Row& row : rows) {
    std::vector<float> samples;
    std::vector<Part> parts;
    for (const PlannedPart& planned : row.parts) {
      // Each part covers [start, end) in the shared sample buffer, following the one before.
      const auto start = static_cast<std::int64_t>(samples.size());
      // The peak comes first; the rest of the part is quieter.
      samples.push_back(planned.peak);
      // One sample at the peak and 999 at half of it, so 0.5 gives a 0.5 sample then 999 of 0.25,
      // and the measured peak is the planned one.
      samples.resize(samples.size() + kPartSamples - 1, planned.peak / 2);
      parts.push_back({start, static_cast<std::int64_t>(samples.size()), planned.joined});
    }
    // Resets the recorded utterances and journal, so the checks below see only this row.
    scripted::Script(row.script);
    std::string transcript;
    EXPECT_EQ(dictation::TranscribeParts(scripted::Session(), samples, parts, transcript),
              row.status)
        << row.why;
    if (row.status == 0) {
      EXPECT_EQ(transcript, row.transcript) << row.why;
    }
    const auto& utterances = scripted::Utterances();
    // ASSERT stops this test before indexing past a short utterance list.
    ASSERT_EQ(utterances.size(), row.pushedPeaks.size()) << row.why;
    for (std::size_t k = 0; k < utterances.size(); ++k) {
      EXPECT_EQ(utterances[k].samples, kPartSamples) << row.why;
      EXPECT_NEAR(utterances[k].peak, row.pushedPeaks[k], 1e-6) << row.why;
    }
    // Each result the worker took from finish must have been freed, even when the run stopped
    // early.
    EXPECT_EQ(scripted::LiveResults(), 0) << row.why << ": every result is freed";
    // One journal line for each retry, that is each utterance beyond one per part.
    const std::size_t retries = utterances.size() - std::min(utterances.size(), parts.size());
    EXPECT_EQ(scripted::Journal().size(), retries) << row.why;
    for (const scripted::JournalEntry& entry : scripted::Journal()) {
      const scripted::JournalEntry expected = {
          "MESSAGE=Retrying recognition after a repeated word run", "PRIORITY=6",
          "SUBSYSTEM=" TUMARLY_BUNDLE_IDENTIFIER, "CATEGORY=Dictation"};
      EXPECT_EQ(entry, expected) << row.why;
    }
  }
  // Cancels any watchdog the worker left armed, so it cannot fire later in the process.
  alarm(0);
}

TEST(TranscribeParts, RearmsTheWatchdogForEachPartAndForTheRetry) {
  const std::vector<float> samples(2 * kPartSamples, 0.25f);
  // Two quiet parts, neither joined; the first finish returns a run, so three utterances are
  // expected.
  const std::vector<Part> parts = {{0, 1'000, false}, {1'000, 2'000, false}};
  // Each finish leaves only 3 s on the alarm, as if it had taken the rest of the period.
  scripted::Script({Outcome{DYBYS_OK, "иә иә иә иә иә", DYBYS_PRESENCE_PRESENT, true, 3},
                    Outcome{DYBYS_OK, "иә бар", DYBYS_PRESENCE_PRESENT, true, 3},
                    Outcome{DYBYS_OK, "жоқ", DYBYS_PRESENCE_PRESENT, true, 3}});
  std::string transcript;
  EXPECT_EQ(dictation::TranscribeParts(scripted::Session(), samples, parts, transcript), 0);
  // Cancelled at once, so the assertions below run with no watchdog pending.
  alarm(0);
  EXPECT_EQ(transcript, "иә бар жоқ");
  const auto& utterances = scripted::Utterances();
  ASSERT_EQ(utterances.size(), 3u);
  for (const auto& utterance : utterances) {
    // Every finish left only 3 s, so each begin can see at least 44 s only if the worker rearmed
    // the alarm before it.
    EXPECT_GE(utterance.alarmAtBegin, 44u) << "a part or a retry began on a spent watchdog";
  }
}

}  // namespace
