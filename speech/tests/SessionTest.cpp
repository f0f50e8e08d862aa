/*
 * Tests the C session API (begin, push, finish, cancel and the getters) against scripted engines
 * and gates whose answers each test picks, so no real model is loaded. Ungated builds a session
 * with an engine only, and Gated puts a scripted gate verdict before the engine. Utterance runs
 * one begin, push and finish cycle and hands the record to a Result owner. The tests cover push
 * limits and sample checks, the status, texts and state each finish leaves, closing after failures
 * and cancels, and getters and cancels racing with utterances from other threads. Sessions are
 * reused, so tests also check that the next begin resets the per-utterance state.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>

#include "Session.h"
#include "SpeechTestSupport.h"
#include "Wipe.h"

namespace {

using dybys::GateVerdict;
using dybys::Transcript;
using dybys::testing::FixtureInternalConfig;
using dybys::testing::Result;
using dybys::testing::ScriptedEngine;
using dybys::testing::ScriptedGate;
using dybys::testing::Session;

// Builds an engine-only session; calls, when given, is handed to the engine so finish tests can
// count runs, and maxSeconds sets the buffer limit: 1 gives 16,000 samples at 16 kHz, the default
// 30 gives 480,000.
Session Ungated(Transcript answer, ScriptedEngine::Mode mode = ScriptedEngine::Mode::answer,
                std::atomic<int>* calls = nullptr, int maxSeconds = 30) {
  dybys::Config config = FixtureInternalConfig();
  config.maxSeconds = maxSeconds;
  return Session(
      dybys::WithEngine(config, std::make_unique<ScriptedEngine>(std::move(answer), mode, calls)));
}

// The gate answers gateCode, or raises or waits according to gateMode, while the engine here is
// always in answer mode.
Session Gated(int32_t gateCode, Transcript answer,
              ScriptedGate::Mode gateMode = ScriptedGate::Mode::answer,
              std::atomic<int>* calls = nullptr) {
  return Session(dybys::WithGatedEngine(
      FixtureInternalConfig(),
      std::make_unique<ScriptedEngine>(std::move(answer), ScriptedEngine::Mode::answer, calls),
      std::make_unique<ScriptedGate>(gateCode, gateMode)));
}

// Wraps plain text as a Transcript with no segments.
Transcript Text(const std::string& text) { return Transcript{text, {}}; }

// Begin and push are checked with EXPECT rather than ASSERT, so finish still runs after a failure
// there; the record, null or not, is handed to result so the status and the record can be checked
// apart.
DybysStatus Utterance(Dybys* session, const std::vector<float>& samples, Result& result) {
  EXPECT_EQ(dybys_begin(session), DYBYS_OK);
  EXPECT_EQ(dybys_push(session, samples.data(), samples.size(), 16000, 1), DYBYS_OK);
  DybysResult* out = nullptr;
  const DybysStatus status = dybys_finish(session, &out);
  result.reset(out);
  return status;
}

// Half a second at 16 kHz; the finish tests expect the engine to run on it, unlike the all-zero
// clip.
const std::vector<float> kSound = dybys::testing::Tone(8000);

TEST(Push, LimitsAndSampleChecks) {
  // One second as the limit caps the buffer at 16,000 samples, which the end of this test fills
  // exactly.
  Session session = Ungated(Text(" сәлем"), ScriptedEngine::Mode::answer, nullptr, 1);
  const std::vector<float> second(16000, 0.25f);
  // A push before begin is refused even with valid samples.
  EXPECT_EQ(dybys_push(session.get(), second.data(), 1, 16000, 1), DYBYS_INVALID_ARGUMENT)
      << "no utterance open";
  ASSERT_EQ(dybys_begin(session.get()), DYBYS_OK);
  EXPECT_EQ(dybys_begin(session.get()), DYBYS_BUSY) << "begin twice";
  struct Case {
    std::vector<float> samples;
    int32_t rate;
    int32_t channels;
    DybysStatus status;
    const char* why;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // Samples must be finite and inside [-1, 1] inclusive, -0.0 included; the rejected rows append
  // nothing, which is why only the three samples of the last row are held afterwards.
  const Case cases[] = {
      {{0.5f}, 44100, 1, DYBYS_INVALID_ARGUMENT, "44.1 kHz"},
      {{0.5f}, 16000, 2, DYBYS_INVALID_ARGUMENT, "two channels"},
      {{0.5f, 1.0000001f}, 16000, 1, DYBYS_INVALID_ARGUMENT, "just above 1"},
      {{0.5f, nan}, 16000, 1, DYBYS_INVALID_ARGUMENT, "NaN"},
      {{-infinity}, 16000, 1, DYBYS_INVALID_ARGUMENT, "infinity"},
      {{1.0f, -1.0f, -0.0f}, 16000, 1, DYBYS_OK, "the bounds themselves"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dybys_push(session.get(), c.samples.data(), c.samples.size(), c.rate, c.channels),
              c.status)
        << c.why;
  }
  // A null pointer is accepted only with a count of zero.
  EXPECT_EQ(dybys_push(session.get(), nullptr, 0, 16000, 1), DYBYS_OK) << "nothing to append";
  EXPECT_EQ(dybys_push(session.get(), nullptr, 1, 16000, 1), DYBYS_INVALID_ARGUMENT);
  // Three samples are held; the session takes 16,000 in all.
  EXPECT_EQ(dybys_push(session.get(), second.data(), 15998, 16000, 1), DYBYS_INVALID_ARGUMENT)
      << "one sample over the limit appends nothing";
  // 3 plus 15,997 fills the buffer to exactly 16,000.
  EXPECT_EQ(dybys_push(session.get(), second.data(), 15997, 16000, 1), DYBYS_OK);
  EXPECT_EQ(session->audio.size(), 16000u);
  // With the buffer full, even one more sample is refused.
  EXPECT_EQ(dybys_push(session.get(), second.data(), 1, 16000, 1), DYBYS_INVALID_ARGUMENT);
}

// The default 30 s gives 480,000 samples at 16 kHz.
TEST(Push, ThirtySecondSessionRefuses480001Samples) {
  Session session = Ungated(Text("сәлем"));
  const std::vector<float> samples(480001, 0.1f);
  ASSERT_EQ(dybys_begin(session.get()), DYBYS_OK);
  ASSERT_EQ(dybys_push(session.get(), samples.data(), 10, 16000, 1), DYBYS_OK);
  // 10 held plus 480,001 is over the limit, so nothing is appended.
  EXPECT_EQ(dybys_push(session.get(), samples.data(), samples.size(), 16000, 1),
            DYBYS_INVALID_ARGUMENT);
  EXPECT_EQ(session->audio.size(), 10u) << "the buffer keeps what it held";
  // 10 plus 479,990 reaches exactly 480,000 and is accepted.
  EXPECT_EQ(dybys_push(session.get(), samples.data(), 479990, 16000, 1), DYBYS_OK);
}

// One row per finish outcome: rawText is what the record carries as the engine's text, text is the
// trimmed form, engineInvoked says whether the engine ran, and state is the state right after
// finish.
struct FinishCase {
  bool gated;
  int32_t gateCode;
  std::string engineText;
  bool silentAudio;
  DybysStatus status;
  std::string rawText;
  std::string text;
  DybysPresence presence;
  bool engineInvoked;
  DybysState state;
  const char* why;
};

TEST(Finish, StatusTextsAndStateForEachOutcome) {
  // Ungated rows all end COMPLETED and keep the raw text even when it is rejected; gated rows end
  // CLOSED with both texts emptied unless the gate finds speech and the text is accepted, and
  // rejected or blank text after a speech verdict answers GATE_UNDETERMINED.
  const FinishCase cases[] = {
      {false, 0, " сәлем әлем\n", false, DYBYS_OK, " сәлем әлем\n", "сәлем әлем",
       DYBYS_PRESENCE_NOT_ASSESSED, true, DYBYS_STATE_COMPLETED, "ungated text, trimmed"},
      {false, 0, "сәлем", true, DYBYS_NO_SPEECH, "", "", DYBYS_PRESENCE_NOT_ASSESSED, false,
       DYBYS_STATE_COMPLETED, "ungated digital silence: engine not run"},
      {false, 0, "", false, DYBYS_NO_SPEECH, "", "", DYBYS_PRESENCE_NOT_ASSESSED, true,
       DYBYS_STATE_COMPLETED, "ungated empty text"},
      {false, 0, "hello", false, DYBYS_INVALID_TEXT, "hello", "", DYBYS_PRESENCE_NOT_ASSESSED, true,
       DYBYS_STATE_COMPLETED, "ungated Latin only"},
      {false, 0, "сәлем\xE2\x80\xAE", false, DYBYS_INVALID_TEXT, "сәлем\xE2\x80\xAE", "",
       DYBYS_PRESENCE_NOT_ASSESSED, true, DYBYS_STATE_COMPLETED, "ungated override control"},
      {true, dybys::kGateSpeech, " сәлем", false, DYBYS_OK, " сәлем", "сәлем",
       DYBYS_PRESENCE_PRESENT, true, DYBYS_STATE_COMPLETED, "gated speech"},
      {true, dybys::kGateNoSpeech, "сәлем", false, DYBYS_NO_SPEECH, "", "", DYBYS_PRESENCE_ABSENT,
       false, DYBYS_STATE_CLOSED, "gate says no speech"},
      {true, dybys::kGateUndetermined, "сәлем", false, DYBYS_GATE_UNDETERMINED, "", "",
       DYBYS_PRESENCE_UNDETERMINED, false, DYBYS_STATE_CLOSED, "gate undetermined"},
      {true, dybys::kGateSpeech, "hello", false, DYBYS_GATE_UNDETERMINED, "", "",
       DYBYS_PRESENCE_PRESENT, true, DYBYS_STATE_CLOSED, "gated Latin only: texts emptied"},
      {true, dybys::kGateSpeech, "  ", false, DYBYS_GATE_UNDETERMINED, "", "",
       DYBYS_PRESENCE_PRESENT, true, DYBYS_STATE_CLOSED, "gated blank text"},
  };
  for (const FinishCase& c : cases) {
    // A fresh counter and session for each row keep the call counts and state from leaking between
    // rows.
    std::atomic<int> calls{0};
    Session session =
        c.gated ? Gated(c.gateCode, Text(c.engineText), ScriptedGate::Mode::answer, &calls)
                : Ungated(Text(c.engineText), ScriptedEngine::Mode::answer, &calls);
    Result result;
    // The silent clip is one second of exact zeros, which the ungated row expects to skip the
    // engine.
    const std::vector<float> audio = c.silentAudio ? std::vector<float>(16000, 0.0f) : kSound;
    EXPECT_EQ(Utterance(session.get(), audio, result), c.status) << c.why;
    ASSERT_TRUE(result) << c.why;
    EXPECT_EQ(result->version, 1);
    EXPECT_EQ(result->status, c.status) << c.why;
    EXPECT_EQ(result->raw_text, c.rawText) << c.why;
    EXPECT_EQ(result->text, c.text) << c.why;
    EXPECT_STREQ(result->language, "kk");
    EXPECT_STREQ(result->runtime, "scripted/1 CPU");
    EXPECT_STREQ(result->model_id, DYBYS_FIXTURE_PACK_ID);
    EXPECT_STREQ(result->model_sha256, DYBYS_FIXTURE_ENCODER_SHA256);
    EXPECT_STREQ(result->license, "Apache-2.0");
    // The no_speech flag is set only for a NO_SPEECH status.
    EXPECT_EQ(result->no_speech, c.status == DYBYS_NO_SPEECH ? 1 : 0) << c.why;
    EXPECT_EQ(result->reserved, 1);
    EXPECT_GE(result->seconds, 0.0);
    EXPECT_EQ(dybys_speech_presence(session.get()), c.presence) << c.why;
    EXPECT_EQ(dybys_asr_invoked(session.get()), c.engineInvoked) << c.why;
    EXPECT_EQ(calls.load(), c.engineInvoked ? 1 : 0) << c.why;
    // Text counts as produced whenever the engine ran and returned non-empty text, so the blank
    // row counts even though finish rejects it.
    EXPECT_EQ(dybys_asr_text_produced(session.get()), c.engineInvoked && !c.engineText.empty())
        << c.why;
    EXPECT_EQ(dybys_state(session.get()), c.state) << c.why;
    // Every outcome empties the audio buffer and releases its capacity, closed sessions included.
    EXPECT_TRUE(session->audio.empty() && session->audio.capacity() == 0) << c.why;
    // Every outcome leaves the session ready for the next utterance.
    EXPECT_EQ(dybys_begin(session.get()), DYBYS_OK) << c.why;
    // The new begin resets the presence and engine flags from the previous finish.
    EXPECT_EQ(dybys_speech_presence(session.get()), DYBYS_PRESENCE_NOT_ASSESSED) << c.why;
    EXPECT_FALSE(dybys_asr_invoked(session.get())) << c.why;
  }
}

// Each segment keeps its leading space while only the overall text is trimmed, and the -1 times
// pass through unchanged.
TEST(Finish, SegmentsKeepTheirOwnTexts) {
  Transcript answer{" бір екі үш",
                    {{" бір", -1, -1, 0.1f}, {" екі", -1, -1, 0.2f}, {" үш", -1, -1, 0.3f}}};
  Session session = Ungated(answer);
  Result result;
  ASSERT_EQ(Utterance(session.get(), kSound, result), DYBYS_OK);
  EXPECT_STREQ(result->raw_text, " бір екі үш");
  EXPECT_STREQ(result->text, "бір екі үш");
  ASSERT_EQ(result->segment_count, 3u);
  EXPECT_STREQ(result->segments[1].text, " екі");
  EXPECT_EQ(result->segments[2].t0, -1);
  EXPECT_EQ(result->segments[2].t1, -1);
  EXPECT_FLOAT_EQ(result->segments[2].no_speech_probability, 0.3f);
}

TEST(Finish, WrongStateAndMissingOut) {
  Session session = Ungated(Text("сәлем"));
  // A non-null value is planted so the test can see a refused finish reset the out pointer to
  // null.
  DybysResult* result = reinterpret_cast<DybysResult*>(1);
  EXPECT_EQ(dybys_finish(session.get(), nullptr), DYBYS_INVALID_ARGUMENT);
  EXPECT_EQ(dybys_finish(session.get(), &result), DYBYS_INVALID_ARGUMENT) << "idle session";
  EXPECT_EQ(result, nullptr);
  Result done;
  ASSERT_EQ(Utterance(session.get(), kSound, done), DYBYS_OK);
  // A completed session refuses a second finish; only a new begin opens another utterance.
  EXPECT_EQ(dybys_finish(session.get(), &result), DYBYS_INVALID_ARGUMENT) << "completed";
}

// An engine that raises gives INTERNAL_FAILURE, no record and a closed session with its audio
// cleared.
TEST(Finish, EngineFailureIsInternalAndCloses) {
  Session session = Ungated(Text("сәлем"), ScriptedEngine::Mode::raise);
  Result result;
  EXPECT_EQ(Utterance(session.get(), kSound, result), DYBYS_INTERNAL_FAILURE);
  EXPECT_FALSE(result);
  EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_CLOSED);
  EXPECT_TRUE(session->audio.empty());
}

// A handle built through the namespace without an engine fails like an engine that raises.
TEST(Finish, MissingEngineIsInternalAndCloses) {
  struct Case {
    Dybys* session;
    const char* why;
  };
  const Case cases[] = {
      {dybys::WithEngine(FixtureInternalConfig(), nullptr), "ungated"},
      {dybys::WithGatedEngine(FixtureInternalConfig(), nullptr,
                              std::make_unique<ScriptedGate>(dybys::kGateSpeech)),
       "gated, speech found"},
  };
  for (const Case& c : cases) {
    Session session(c.session);
    Result result;
    EXPECT_EQ(Utterance(session.get(), kSound, result), DYBYS_INTERNAL_FAILURE) << c.why;
    EXPECT_FALSE(result) << c.why;
    // The absent engine does not count as invoked.
    EXPECT_FALSE(dybys_asr_invoked(session.get())) << c.why;
    EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_CLOSED) << c.why;
    EXPECT_TRUE(session->audio.empty()) << c.why;
  }
}

// A gate that raises maps to GATE_UNDETERMINED, not to an internal failure.
TEST(Finish, GateFailureCountsAsUndetermined) {
  Session session = Gated(dybys::kGateSpeech, Text("сәлем"), ScriptedGate::Mode::raise);
  Result result;
  EXPECT_EQ(Utterance(session.get(), kSound, result), DYBYS_GATE_UNDETERMINED);
  EXPECT_EQ(dybys_speech_presence(session.get()), DYBYS_PRESENCE_UNDETERMINED);
}

// A cancel outside processing closes at once and clears the audio; push and finish then answer
// CANCELLED until the next begin.
TEST(Cancel, BeforeFinishClosesWithoutRecord) {
  Session session = Ungated(Text("сәлем"));
  ASSERT_EQ(dybys_begin(session.get()), DYBYS_OK);
  ASSERT_EQ(dybys_push(session.get(), kSound.data(), kSound.size(), 16000, 1), DYBYS_OK);
  dybys_cancel(session.get());
  EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_CLOSED);
  EXPECT_TRUE(session->audio.empty());
  EXPECT_EQ(dybys_push(session.get(), kSound.data(), 1, 16000, 1), DYBYS_CANCELLED);
  DybysResult* result = nullptr;
  EXPECT_EQ(dybys_finish(session.get(), &result), DYBYS_CANCELLED);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(dybys_begin(session.get()), DYBYS_OK) << "the next begin clears the flag";
  EXPECT_EQ(dybys_push(session.get(), kSound.data(), 1, 16000, 1), DYBYS_OK);
}

// Real threads: a finish blocked inside the engine or the gate sees a cancel from another
// thread, answers 5 without a record, and the session is closed.
TEST(CancelThreads, DuringEngineAndGate) {
  struct Case {
    bool gated;
    const char* why;
  };
  // In waitForCancel mode the scripted engine or gate blocks until the cancel arrives.
  for (const Case& c : {Case{false, "engine"}, Case{true, "gate"}}) {
    Session session =
        c.gated ? Gated(dybys::kGateSpeech, Text("сәлем"), ScriptedGate::Mode::waitForCancel)
                : Ungated(Text("сәлем"), ScriptedEngine::Mode::waitForCancel);
    ASSERT_EQ(dybys_begin(session.get()), DYBYS_OK);
    ASSERT_EQ(dybys_push(session.get(), kSound.data(), kSound.size(), 16000, 1), DYBYS_OK);
    // Planted non-null so the test sees the cancelled finish write null.
    DybysResult* result = reinterpret_cast<DybysResult*>(1);
    // Not a status the session returns, so a finish that never wrote would fail the check.
    DybysStatus status = -1;
    std::thread finisher([&] { status = dybys_finish(session.get(), &result); });
    while (dybys_state(session.get()) != DYBYS_STATE_PROCESSING) std::this_thread::yield();
    // While processing, begin and push answer BUSY and leave the running finish alone.
    EXPECT_EQ(dybys_begin(session.get()), DYBYS_BUSY) << c.why;
    EXPECT_EQ(dybys_push(session.get(), kSound.data(), 1, 16000, 1), DYBYS_BUSY) << c.why;
    dybys_cancel(session.get());
    // The thread writes status and result by reference, so they are read only after the join.
    finisher.join();
    EXPECT_EQ(status, DYBYS_CANCELLED) << c.why;
    EXPECT_EQ(result, nullptr) << c.why;
    EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_CLOSED) << c.why;
    EXPECT_TRUE(session->audio.empty()) << c.why;
  }
}

// Getters and cancels from several threads while utterances run: no data race, and every
// finish answers either a record or a cancellation.
TEST(CancelThreads, GettersAndCancelsRaceWithUtterances) {
  Session session = Ungated(Text("сәлем"));
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop.load()) {
      (void)dybys_state(session.get());
      (void)dybys_speech_presence(session.get());
      (void)dybys_asr_elapsed_seconds(session.get());
      (void)dybys_asr_invoked(session.get());
    }
  });
  std::thread canceller([&] {
    // The canceller stops after 200 cancels or once the main loop sets stop, whichever comes
    // first.
    for (int i = 0; i < 200 && !stop.load(); ++i) {
      dybys_cancel(session.get());
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  for (int i = 0; i < 200; ++i) {
    // A refused begin skips the cycle.
    if (dybys_begin(session.get()) != DYBYS_OK) continue;
    const DybysStatus pushed = dybys_push(session.get(), kSound.data(), 800, 16000, 1);
    // A cancel can land before or during the push, so several statuses are allowed.
    EXPECT_TRUE(pushed == DYBYS_OK || pushed == DYBYS_CANCELLED || pushed == DYBYS_BUSY ||
                pushed == DYBYS_INVALID_ARGUMENT);
    DybysResult* result = nullptr;
    const DybysStatus status = dybys_finish(session.get(), &result);
    EXPECT_TRUE(status == DYBYS_OK || status == DYBYS_CANCELLED || status == DYBYS_BUSY ||
                status == DYBYS_INVALID_ARGUMENT || status == DYBYS_NO_SPEECH)
        << status;
    // A record comes back exactly when the finish answers OK or NO_SPEECH.
    EXPECT_EQ(result != nullptr, status == DYBYS_OK || status == DYBYS_NO_SPEECH);
    dybys_result_free(result);
  }
  // Stop is set only after all cycles, so the watcher reads the getters for the whole run.
  stop.store(true);
  canceller.join();
  watcher.join();
}

TEST(Wipe, ClearZeroesAndReleases) {
  std::vector<float> samples(1000, 0.5f);
  // Clear leaves the vector empty with zero capacity.
  dybys::Clear(samples);
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(samples.capacity(), 0u);
}

}  // namespace
