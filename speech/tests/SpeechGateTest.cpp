/*
 * Tests the Silero speech gate, its frozen policies and the C gate probe. The gate checks a clip
 * with two detectors at a lower and an upper threshold, and CombineGateEvidence turns their two
 * answers into a verdict code and a reason string, while exact zeros and invalid PCM get reasons
 * of their own. One gate built per suite serves the clip tests. The creation tests build one gate
 * per config and check that a refused policy, digest or model still yields a gate, one that
 * answers undetermined with the refusal as its reason. The probe tests check the C wrapper's
 * status, presence and seconds outputs, including which outputs are written on error.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "SpeechTestSupport.h"
#include "tumarly_support/CHandle.h"

namespace {

using dybys::CreateSileroSpeechGate;
using dybys::GateVerdict;
using dybys::SileroGateConfig;
using dybys::testing::FlatGateConfig;
using dybys::testing::Speech;
using dybys::testing::TempDir;

// The policy id names the thresholds 0.70 and 0.90 that are passed with it.
SileroGateConfig Flat(const std::string& model = DYBYS_SILERO_MODEL) {
  return {model, "silero-v6.2-lo0.70-hi0.90", DYBYS_GATE_SHA256, 0.70f, 0.90f};
}

// Runs the gate with a cancel flag that stays false.
GateVerdict Assess(dybys::SpeechGate& gate, const std::vector<float>& clip) {
  const std::atomic<bool> cancel{false};
  return gate.Assess(clip, cancel);
}

// Built once: creating two detectors takes a third of a second.
class SileroGate : public ::testing::Test {
 protected:
  // The factory's gate is released into a raw pointer shared by every test in the suite and
  // deleted in TearDownTestSuite.
  static void SetUpTestSuite() { gate_ = CreateSileroSpeechGate(Flat()).release(); }
  static void TearDownTestSuite() {
    delete gate_;
    gate_ = nullptr;
  }
  static dybys::SpeechGate* gate_;
};
dybys::SpeechGate* SileroGate::gate_ = nullptr;

TEST_F(SileroGate, DecidesRealClips) {
  struct Case {
    std::vector<float> clip;
    int32_t code;
    std::string reason;
    const char* why;
  };
  const std::vector<float> speech = Speech("Сәлем, әлем! Бүгін ауа райы жақсы.");
  std::vector<float> noisy = speech;
  const std::vector<float> noise = dybys::testing::WhiteNoise(noisy.size(), 0.05f);
  // Clamping keeps the mixed clip inside [-1, 1], so it is judged as audio rather than refused as
  // invalid.
  for (std::size_t i = 0; i < noisy.size(); ++i) {
    noisy[i] = std::clamp(noisy[i] + noise[i], -1.0f, 1.0f);
  }
  // Zeros, negative zeros and the empty clip are proven silence; 480,001 samples is one over 30 s
  // at 16 kHz and, like NaN or a sample beyond 1, is invalid.
  const Case cases[] = {
      {speech, dybys::kGateSpeech, "upper_threshold_speech", "espeak-ng Kazakh"},
      {noisy, dybys::kGateSpeech, "upper_threshold_speech", "speech with noise"},
      {Speech("Сәлем, әлем! Бүгін ауа райы жақсы.", 0.05f), dybys::kGateSpeech,
       "upper_threshold_speech", "quiet speech"},
      {std::vector<float>(16000, 0.0f), dybys::kGateNoSpeech, "proven_digital_silence",
       "one second of zeros"},
      {{}, dybys::kGateNoSpeech, "proven_digital_silence", "empty clip"},
      {std::vector<float>(16000, -0.0f), dybys::kGateNoSpeech, "proven_digital_silence",
       "negative zeros"},
      {dybys::testing::WhiteNoise(48000, 0.3f), dybys::kGateNoSpeech,
       "neither_threshold_detected_speech", "white noise"},
      {dybys::testing::Tone(48000), dybys::kGateNoSpeech, "neither_threshold_detected_speech",
       "pure tone"},
      {std::vector<float>(480001, 0.1f), dybys::kGateUndetermined, "invalid_bounded_mono16k_pcm",
       "480,001 samples"},
      {{0.1f, std::numeric_limits<float>::quiet_NaN()},
       dybys::kGateUndetermined,
       "invalid_bounded_mono16k_pcm",
       "NaN"},
      {{0.1f, -1.5f}, dybys::kGateUndetermined, "invalid_bounded_mono16k_pcm", "|x| > 1"},
  };
  for (const Case& c : cases) {
    const GateVerdict verdict = Assess(*gate_, c.clip);
    EXPECT_EQ(verdict.code, c.code) << c.why << ": " << verdict.reason;
    EXPECT_EQ(verdict.reason, c.reason) << c.why;
  }
}

// Scaled down far enough, espeak-ng's speech convinces the lower detector only.
TEST_F(SileroGate, VeryQuietSpeechLiesBetweenTheThresholds) {
  const std::vector<float> speech = Speech("Сәлем, әлем! Бүгін ауа райы жақсы.");
  bool between = false;
  // Only one gain has to land between the thresholds, but none may give the upper detector alone.
  for (float gain : {0.01f, 0.005f, 0.003f, 0.002f, 0.001f}) {
    std::vector<float> quiet = speech;
    for (float& x : quiet) x *= gain;
    const GateVerdict verdict = Assess(*gate_, quiet);
    EXPECT_NE(verdict.reason, "non_monotonic_detector_evidence") << gain;
    if (verdict.reason == "between_speech_thresholds") between = true;
  }
  EXPECT_TRUE(between) << "no gain gave between_speech_thresholds";
}

TEST_F(SileroGate, CancelledBeforeTheGate) {
  // The flag is already set, so the gate answers undetermined without assessing the clip.
  const std::atomic<bool> cancel{true};
  const GateVerdict verdict = gate_->Assess(Speech("Сәлем"), cancel);
  EXPECT_EQ(verdict.code, dybys::kGateUndetermined);
  EXPECT_EQ(verdict.reason, "cancelled_before_gate");
  EXPECT_EQ(gate_->PolicyId(), "silero-v6.2-lo0.70-hi0.90");
}

TEST_F(SileroGate, NoAudioCarriesOverBetweenClips) {
  const std::vector<float> speech = Speech("Сәлем, әлем!");
  // Quiet noise right after speech must still read as no speech, so the detectors keep nothing
  // from the earlier clip.
  EXPECT_EQ(Assess(*gate_, speech).code, dybys::kGateSpeech);
  EXPECT_EQ(Assess(*gate_, dybys::testing::WhiteNoise(8000, 0.01f)).code, dybys::kGateNoSpeech)
      << "a short noise right after speech";
}

TEST(CreateSileroSpeechGate, FrozenPoliciesAndReasons) {
  TempDir dir;
  const std::string changed = dir.File("vad.onnx");
  std::string bytes = dybys::testing::ReadFile(DYBYS_SILERO_MODEL);
  // One flipped bit changes the model's digest.
  bytes[100] = static_cast<char>(bytes[100] ^ 0x40);
  dybys::testing::WriteFile(changed, bytes);
  const std::string longId(201, 's');
  struct Case {
    SileroGateConfig config;
    std::string reason;  // empty: a working gate
    const char* why;
  };
  // A frozen id accepts only its own thresholds, an unknown id is refused before its length is
  // looked at, the digest must be 64 lower-case hex, a changed model fails verification, and a
  // missing file fails detector set-up.
  const Case cases[] = {
      {Flat(), "", "the flat policy"},
      {{DYBYS_SILERO_MODEL, "silero-lo0.30-hi0.50", DYBYS_GATE_SHA256, 0.30f, 0.50f},
       "",
       "another frozen policy through the namespace factory"},
      {{DYBYS_SILERO_MODEL, "silero-lo0.30-hi0.50", DYBYS_GATE_SHA256, 0.30f, 0.70f},
       "unbound_frozen_speech_policy",
       "right id, wrong thresholds"},
      {{DYBYS_SILERO_MODEL, "silero-lo0.50-hi0.90", DYBYS_GATE_SHA256, 0.5f, 0.9f},
       "",
       "policy silero-lo0.50-hi0.90"},
      {{DYBYS_SILERO_MODEL, "my-policy", DYBYS_GATE_SHA256, 0.5f, 0.9f},
       "unbound_frozen_speech_policy",
       "unknown id"},
      {{DYBYS_SILERO_MODEL, longId, DYBYS_GATE_SHA256, 0.5f, 0.9f},
       "unbound_frozen_speech_policy",
       "an unfrozen id is unbound before it is too long"},
      {{DYBYS_SILERO_MODEL, "silero-v6.2-lo0.70-hi0.90", "ABCDEF", 0.70f, 0.90f},
       "unbound_frozen_speech_policy",
       "digest not 64 lower-case hex"},
      {Flat(changed), "speech_model_unverified", "model with one changed byte"},
      {Flat(dir.File("absent.onnx")), "speech_detector_initialization_failed", "missing model"},
  };
  for (const Case& c : cases) {
    // For every row the factory returns a gate; a refusal shows only in the verdicts it gives.
    std::unique_ptr<dybys::SpeechGate> gate = CreateSileroSpeechGate(c.config);
    ASSERT_TRUE(gate) << c.why;
    EXPECT_EQ(gate->PolicyId(), c.config.policyId) << c.why;
    // Half a second of noise, which a working gate calls no speech.
    const GateVerdict verdict = Assess(*gate, dybys::testing::WhiteNoise(8000, 0.2f));
    if (c.reason.empty()) {
      EXPECT_EQ(verdict.code, dybys::kGateNoSpeech) << c.why << ": " << verdict.reason;
    } else {
      EXPECT_EQ(verdict.code, dybys::kGateUndetermined) << c.why;
      EXPECT_EQ(verdict.reason, c.reason) << c.why;
      // An unavailable gate never decides, not even on digital silence.
      EXPECT_EQ(Assess(*gate, std::vector<float>(100, 0.0f)).reason, c.reason) << c.why;
    }
  }
}

TEST(CombineGateEvidence, TheFourCombinations) {
  struct Case {
    bool lower, upper;
    int32_t code;
    const char* reason;
  };
  // Both detectors agreeing decides; lower only is between the thresholds, and upper only
  // contradicts the order of the thresholds, so both are undetermined.
  const Case cases[] = {
      {true, true, dybys::kGateSpeech, "upper_threshold_speech"},
      {true, false, dybys::kGateUndetermined, "between_speech_thresholds"},
      {false, true, dybys::kGateUndetermined, "non_monotonic_detector_evidence"},
      {false, false, dybys::kGateNoSpeech, "neither_threshold_detected_speech"},
  };
  for (const Case& c : cases) {
    const GateVerdict verdict = dybys::CombineGateEvidence(c.lower, c.upper);
    EXPECT_EQ(verdict.code, c.code) << c.reason;
    EXPECT_EQ(verdict.reason, c.reason);
  }
}

TEST(PinnedRuntimeVersion, OnlyTheMeasuredRelease) {
  struct Case {
    const char* version;
    bool accepted;
  };
  // Only 1.13.8 itself, with or without a lower-case v, passes; an extra digit, a capital V,
  // trailing space, empty and null strings are refused.
  const Case cases[] = {{"1.13.8", true},   {"v1.13.8", true}, {"1.13.9", false},
                        {"1.13.80", false}, {"1.13", false},   {"V1.13.8", false},
                        {"1.13.8 ", false}, {"", false},       {nullptr, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(dybys::PinnedRuntimeVersion(c.version), c.accepted)
        << (c.version ? c.version : "null");
  }
}

TEST(DigitalSilenceVad, OnlyExactZeros) {
  const dybys::DigitalSilenceVad vad;
  // Exact zeros of either sign, or no samples at all, are silence; the smallest denormal is not,
  // so there is no tolerance.
  EXPECT_TRUE(vad.IsProvenSilence({}));
  EXPECT_TRUE(vad.IsProvenSilence({0.0f, -0.0f}));
  EXPECT_FALSE(vad.IsProvenSilence({0.0f, std::numeric_limits<float>::denorm_min()}));
}

TEST(GateProbe, CreateChecksLikeAGatedSession) {
  struct Case {
    DybysGateConfig config;
    DybysStatus status;
    const char* why;
  };
  // The version must be 1 and a model path is needed; another policy or digest gives NOT_VERIFIED
  // rather than INVALID_ARGUMENT.
  const Case cases[] = {
      {FlatGateConfig(), DYBYS_OK, "flat policy"},
      {{2, DYBYS_SILERO_MODEL, "silero-v6.2-lo0.70-hi0.90", DYBYS_GATE_SHA256},
       DYBYS_INVALID_ARGUMENT,
       "version 2"},
      {{1, nullptr, "silero-v6.2-lo0.70-hi0.90", DYBYS_GATE_SHA256},
       DYBYS_INVALID_ARGUMENT,
       "no model"},
      {{1, DYBYS_SILERO_MODEL, "silero-lo0.30-hi0.50", DYBYS_GATE_SHA256},
       DYBYS_NOT_VERIFIED,
       "other policy"},
      {{1, DYBYS_SILERO_MODEL, "silero-v6.2-lo0.70-hi0.90", DYBYS_SILERO_SHA256},
       DYBYS_NOT_VERIFIED,
       "other digest"},
  };
  for (const Case& c : cases) {
    // Planted non-null so the test can see a failed create reset it to null.
    DybysGateProbe* probe = reinterpret_cast<DybysGateProbe*>(1);
    EXPECT_EQ(dybys_gate_probe_create(&c.config, &probe), c.status) << c.why;
    EXPECT_EQ(probe != nullptr, c.status == DYBYS_OK) << c.why;
    dybys_gate_probe_destroy(probe);
  }
  // A null config is refused whether or not an out pointer is given.
  EXPECT_EQ(dybys_gate_probe_create(nullptr, nullptr), DYBYS_INVALID_ARGUMENT);
  DybysGateProbe* probe = nullptr;
  EXPECT_EQ(dybys_gate_probe_create(nullptr, &probe), DYBYS_INVALID_ARGUMENT);
}

TEST(GateProbe, AssessAnswersPresenceAndSeconds) {
  const DybysGateConfig config = FlatGateConfig();
  DybysGateProbe* made = nullptr;
  ASSERT_EQ(dybys_gate_probe_create(&config, &made), DYBYS_OK);
  // CHandle destroys the probe when the test ends.
  c_handle::CHandle<DybysGateProbe, dybys_gate_probe_destroy> probe(made);
  const std::vector<float> speech = Speech("Сәлем, әлем!");
  const std::vector<float> tooLong(480001, 0.0f);
  const std::vector<float> bad = {0.5f, 2.0f};
  struct Case {
    const float* samples;
    uint64_t count;
    DybysStatus status;
    int32_t presence;
    const char* why;
  };
  // Zero samples with a null pointer is no speech, while every refused input leaves presence
  // undetermined; seconds is written as non-negative in every row, errors included.
  const Case cases[] = {
      {speech.data(), speech.size(), DYBYS_OK, DYBYS_PRESENCE_PRESENT, "speech"},
      {nullptr, 0, DYBYS_NO_SPEECH, DYBYS_PRESENCE_ABSENT, "0 samples"},
      {tooLong.data(), tooLong.size(), DYBYS_INVALID_ARGUMENT, DYBYS_PRESENCE_UNDETERMINED,
       "480,001 samples"},
      {nullptr, 5, DYBYS_INVALID_ARGUMENT, DYBYS_PRESENCE_UNDETERMINED, "count without samples"},
      {bad.data(), bad.size(), DYBYS_INVALID_ARGUMENT, DYBYS_PRESENCE_UNDETERMINED,
       "a sample above 1"},
  };
  for (const Case& c : cases) {
    // Seeds outside the valid outputs show that each call writes both.
    int32_t presence = -7;
    double seconds = -1.0;
    EXPECT_EQ(dybys_gate_probe_assess(probe.get(), c.samples, c.count, &presence, &seconds),
              c.status)
        << c.why;
    EXPECT_EQ(presence, c.presence) << c.why;
    EXPECT_GE(seconds, 0.0) << c.why;
  }
  int32_t presence = -7;
  EXPECT_EQ(dybys_gate_probe_assess(probe.get(), speech.data(), speech.size(), &presence, nullptr),
            DYBYS_INVALID_ARGUMENT);
  // Presence is already written when the missing seconds pointer is refused.
  EXPECT_EQ(presence, DYBYS_PRESENCE_UNDETERMINED) << "set before the seconds are checked";
  double seconds = 0.0;
  // A null probe or a null presence pointer is refused.
  EXPECT_EQ(dybys_gate_probe_assess(nullptr, speech.data(), 1, &presence, &seconds),
            DYBYS_INVALID_ARGUMENT);
  EXPECT_EQ(dybys_gate_probe_assess(probe.get(), speech.data(), 1, nullptr, &seconds),
            DYBYS_INVALID_ARGUMENT);
}

}  // namespace
