/*
 * Runs the session API against the real sherpa-onnx runtime, the fixture whisper model and the
 * Silero detector. Create builds an ungated or gated session from the fixture config, optionally
 * pointing the gate at another detector file, and Recognise runs one utterance and copies the
 * texts out before freeing the record. Some tests call the library directly through
 * dybys::sherpa::Api to pin its version and record layout. Others check which clips reach the
 * engine, that a changed detector file leaves every gated finish undetermined, and, by redirecting
 * descriptor 2, that nothing the library prints reaches standard error, even when the caller
 * started with it closed. A final test cancels a long real gated finish from another thread.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "SherpaApi.h"
#include "SpeechTestSupport.h"

namespace {

using dybys::testing::FixtureConfig;
using dybys::testing::FlatGateConfig;
using dybys::testing::kFixtureText;
using dybys::testing::ReadFile;
using dybys::testing::Session;
using dybys::testing::TempDir;

// The create status is only EXPECTed, so a failed create yields an empty Session that callers can
// test.
Session Create(bool gated, const char* vadModel = DYBYS_SILERO_MODEL) {
  DybysConfig config = FixtureConfig();
  DybysGateConfig gate = FlatGateConfig(vadModel);
  Dybys* session = nullptr;
  const DybysStatus status =
      gated ? dybys_create_gated(&config, &gate, &session) : dybys_create(&config, &session);
  EXPECT_EQ(status, DYBYS_OK);
  return Session(session);
}

struct Outcome {
  DybysStatus status;
  std::string raw;
  std::string text;
};

// The texts are copied before the record is freed; with no record both stay empty.
Outcome Recognise(Dybys* session, const std::vector<float>& samples) {
  EXPECT_EQ(dybys_begin(session), DYBYS_OK);
  EXPECT_EQ(dybys_push(session, samples.data(), samples.size(), 16000, 1), DYBYS_OK);
  DybysResult* result = nullptr;
  Outcome outcome{dybys_finish(session, &result), "", ""};
  if (result != nullptr) {
    outcome.raw = result->raw_text;
    outcome.text = result->text;
    dybys_result_free(result);
  }
  return outcome;
}

TEST(SherpaRuntime, IsThePinnedRelease) {
  const dybys::sherpa::Api& api = dybys::sherpa::Load();
  ASSERT_TRUE(api.Loaded());
  EXPECT_STREQ(api.GetVersionStr(), "1.13.8");
}

// Our own declaration of the recognizer's records drives the real library: the fixture
// decodes to its text, so the whisper, tokens and decoding fields sit where 1.13.8 reads
// them, and the result's text and JSON sit where we read them.
TEST(SherpaRuntime, RecordLayoutMatchesTheLibrary) {
  const dybys::sherpa::Api& api = dybys::sherpa::Load();
  // Value-initialised, so every field not set below is zero or null.
  dybys::sherpa::RecognizerConfig record{};
  record.whisperEncoder = DYBYS_FIXTURE_ENCODER;
  record.whisperDecoder = DYBYS_FIXTURE_DECODER;
  record.whisperLanguage = "kk";
  record.whisperTask = "transcribe";
  record.whisperTailPaddings = -1;
  record.tokens = DYBYS_FIXTURE_TOKENS;
  record.numThreads = 1;
  record.provider = "cpu";
  record.decodingMethod = "greedy_search";
  // quiet stays in scope through every library call below.
  dybys::sherpa::QuietStderr quiet;
  const auto* recognizer = api.CreateOfflineRecognizer(&record);
  ASSERT_NE(recognizer, nullptr);
  const auto* stream = api.CreateOfflineStream(recognizer);
  ASSERT_NE(stream, nullptr);
  // One second of tone; the size is cast to the int32_t count the library takes.
  const std::vector<float> tone = dybys::testing::Tone(16000);
  api.AcceptWaveformOffline(stream, 16000, tone.data(), static_cast<int32_t>(tone.size()));
  api.DecodeOfflineStream(recognizer, stream);
  const auto* result = api.GetOfflineStreamResult(stream);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->text, kFixtureText);
  ASSERT_NE(result->json, nullptr);
  EXPECT_NE(std::strstr(result->json, "\"text\""), nullptr) << result->json;
  // Freed in reverse order of creation: result, then stream, then recognizer.
  api.DestroyOfflineRecognizerResult(result);
  api.DestroyOfflineStream(stream);
  api.DestroyOfflineRecognizer(recognizer);
}

TEST(FixtureModel, UngatedSessionDecodesSpeechAndNotSilence) {
  Session session = Create(false);
  // An ungated session never assesses presence, even when it decodes speech.
  const Outcome speech = Recognise(session.get(), dybys::testing::Speech("Сәлем, әлем!"));
  EXPECT_EQ(speech.status, DYBYS_OK);
  EXPECT_EQ(speech.text, kFixtureText);
  EXPECT_TRUE(dybys_asr_invoked(session.get()));
  EXPECT_TRUE(dybys_asr_text_produced(session.get()));
  EXPECT_GT(dybys_asr_elapsed_seconds(session.get()), 0.0);
  EXPECT_EQ(dybys_speech_presence(session.get()), DYBYS_PRESENCE_NOT_ASSESSED);

  EXPECT_EQ(Recognise(session.get(), dybys::testing::WhiteNoise(16000, 0.1f)).text, kFixtureText)
      << "the fixture answers its text for anything that is not digital silence";
  // Exact zeros are answered NO_SPEECH without running the engine.
  const Outcome silence = Recognise(session.get(), std::vector<float>(16000, 0.0f));
  EXPECT_EQ(silence.status, DYBYS_NO_SPEECH);
  EXPECT_FALSE(dybys_asr_invoked(session.get()));
}

// sherpa-onnx 1.13.8 crashes on fewer than about 80 samples: such clips never reach it.
TEST(FixtureModel, VeryShortAudioGivesAnEmptyTranscript) {
  Session session = Create(false);
  // Counts on both sides of 80 up to 399 all give NO_SPEECH and an empty raw text, so the session
  // keeps every clip this short from the engine.
  for (std::size_t count : {1u, 2u, 40u, 79u, 80u, 81u, 160u, 399u}) {
    const Outcome outcome = Recognise(session.get(), dybys::testing::Tone(count, 440.0f, 0.5f));
    EXPECT_EQ(outcome.status, DYBYS_NO_SPEECH) << count << " samples";
    EXPECT_EQ(outcome.raw, "") << count << " samples";
  }
}

TEST(FixtureModel, GatedSessionRunsTheEngineOnlyOnSpeech) {
  Session session = Create(true);
  const Outcome speech = Recognise(session.get(), dybys::testing::Speech("Сәлем, әлем!"));
  EXPECT_EQ(speech.status, DYBYS_OK);
  EXPECT_EQ(speech.text, kFixtureText);
  EXPECT_EQ(dybys_speech_presence(session.get()), DYBYS_PRESENCE_PRESENT);
  EXPECT_GT(dybys_gate_elapsed_seconds(session.get()), 0.0);
  EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_COMPLETED);

  // Two seconds of noise that the ungated session decoded to the fixture text: the gate says no
  // speech, the engine is skipped and the session closes.
  const Outcome noise = Recognise(session.get(), dybys::testing::WhiteNoise(32000, 0.1f));
  EXPECT_EQ(noise.status, DYBYS_NO_SPEECH);
  EXPECT_EQ(noise.raw, "") << "a gated record without speech carries no text";
  EXPECT_FALSE(dybys_asr_invoked(session.get()));
  EXPECT_EQ(dybys_speech_presence(session.get()), DYBYS_PRESENCE_ABSENT);
  EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_CLOSED);
}

TEST(FixtureModel, ChangedVadModelMakesEveryGatedFinishUndetermined) {
  TempDir dir;
  std::string bytes = ReadFile(DYBYS_SILERO_MODEL);
  // Flipping the lowest bit of the middle byte keeps the file readable but changes its digest.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
  const std::string changed = dir.File("vad.onnx");
  dybys::testing::WriteFile(changed, bytes);
  // Create still succeeds; the changed file shows up only at finish.
  Session session = Create(true, changed.c_str());
  ASSERT_TRUE(session);
  // Speech, 800 exact zeros and noise all come back undetermined without the engine, so even
  // digital silence is not decided by a gate whose model is refused.
  for (const auto& clip : {dybys::testing::Speech("Сәлем, әлем!"), std::vector<float>(800, 0.0f),
                           dybys::testing::WhiteNoise(16000, 0.1f)}) {
    EXPECT_EQ(Recognise(session.get(), clip).status, DYBYS_GATE_UNDETERMINED);
    EXPECT_FALSE(dybys_asr_invoked(session.get()));
  }
}

// sherpa-onnx and onnxruntime print to standard error; none of it reaches the caller's.
TEST(FixtureModel, NothingReachesStandardError) {
  TempDir dir;
  const std::string captured = dir.File("stderr.txt");
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  // Descriptor 2 is saved, pointed at the capture file, and the capture descriptor closed since 2
  // now holds the file.
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
  {
    // A gated speech clip, a 50-sample clip too short for the engine, and a gated create with a
    // missing detector file.
    Session gated = Create(true);
    Recognise(gated.get(), dybys::testing::Speech("Сәлем"));
    Recognise(gated.get(), dybys::testing::Tone(50));
    DybysConfig config = FixtureConfig();
    DybysGateConfig badGate = FlatGateConfig("/nonexistent/vad.onnx");
    Dybys* unavailable = nullptr;
    dybys_create_gated(&config, &badGate, &unavailable);
    dybys_destroy(unavailable);
    // The same library writes there when nothing holds it back.
    const dybys::sherpa::Api& api = dybys::sherpa::Load();
    dybys::sherpa::RecognizerConfig record{};
    record.whisperEncoder = "/nonexistent/encoder.onnx";
    record.whisperDecoder = "/nonexistent/decoder.onnx";
    record.tokens = "/nonexistent/tokens.txt";
    record.numThreads = 1;
    record.provider = "cpu";
    record.decodingMethod = "greedy_search";
    // Everything above ran inside the session code, so the file has to be empty here.
    const std::string before = ReadFile(captured);
    EXPECT_EQ(before, "") << "the library let this through";
    // Called without QuietStderr, the library is expected to print, which the check after
    // restoring confirms.
    EXPECT_EQ(api.CreateOfflineRecognizer(&record), nullptr);
  }
  // Buffered stdio output is flushed into the capture file before descriptor 2 is restored.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_NE(ReadFile(captured), "") << "the unguarded call should have printed";
}

// A caller started with standard error closed: the first files the library opens land on
// descriptor 2, which silencing the runtime must not take from under a verified model.
TEST(FixtureModel, ClosedStandardErrorStillLoadsTheVerifiedFiles) {
  const std::vector<float> speech = dybys::testing::Speech("Сәлем, әлем!");
  // The saved copy is forced above 2 and marked close-on-exec, so it cannot itself take descriptor
  // 2.
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ASSERT_GE(saved, 0);
  ::close(STDERR_FILENO);
  Outcome ungated{-1, "", ""};
  Outcome gated{-1, "", ""};
  {
    Dybys* session = nullptr;
    DybysConfig config = FixtureConfig();
    DybysGateConfig gate = FlatGateConfig();
    // Each create is checked with if, so a failure leaves the status at -1 and the expectations
    // below fail.
    if (dybys_create(&config, &session) == DYBYS_OK) ungated = Recognise(session, speech);
    dybys_destroy(session);
    session = nullptr;
    if (dybys_create_gated(&config, &gate, &session) == DYBYS_OK) {
      gated = Recognise(session, speech);
    }
    dybys_destroy(session);
  }
  // F_GETFD fails on a closed descriptor, showing the session code left 2 closed.
  const bool leftClosed = ::fcntl(STDERR_FILENO, F_GETFD) < 0;
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(ungated.status, DYBYS_OK);
  EXPECT_EQ(ungated.text, kFixtureText);
  EXPECT_EQ(gated.status, DYBYS_OK);
  EXPECT_EQ(gated.text, kFixtureText);
  EXPECT_TRUE(leftClosed) << "standard error is left as the caller had it";
}

}  // namespace

namespace {

// The real gate and engine poll the flag: a cancel from another thread while a gated finish
// of 30 s runs ends it with 5, no record and a closed session.
TEST(CancelThreads, DuringARealGatedFinish) {
  // Thirty seconds at 16 kHz is 480,000 samples, the default maximum.
  const std::vector<float> clip = dybys::testing::LongSpeech(30.0);
  Session session = Create(true);
  ASSERT_EQ(dybys_begin(session.get()), DYBYS_OK);
  ASSERT_EQ(dybys_push(session.get(), clip.data(), clip.size(), 16000, 1), DYBYS_OK);
  DybysResult* result = reinterpret_cast<DybysResult*>(1);
  DybysStatus status = -1;
  std::thread finisher([&] { status = dybys_finish(session.get(), &result); });
  while (dybys_state(session.get()) != DYBYS_STATE_PROCESSING) std::this_thread::yield();
  // The extra 50 ms lets the cancel arrive while the gate is already running.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dybys_cancel(session.get());
  finisher.join();
  EXPECT_EQ(status, DYBYS_CANCELLED);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(dybys_state(session.get()), DYBYS_STATE_CLOSED);
  // Gate time under 0.4 s shows the gate stopped well before the end of a 30 s clip.
  EXPECT_LT(dybys_gate_elapsed_seconds(session.get()), 0.4) << "the gate stopped early";
  // The session is whole afterwards.
  EXPECT_EQ(Recognise(session.get(), dybys::testing::Speech("Сәлем, әлем!")).text, kFixtureText);
}

}  // namespace
