/*
 * Decides whether a clip holds speech: it refuses out-of-range input, answers no speech for an
 * all-zero clip, and otherwise runs the clip through one or two Silero detectors from the
 * sherpa-onnx library and combines their answers. CreateSileroSpeechGate checks the config against
 * a fixed policy table, and BuildSilero checks the runtime version and the model file before
 * making detectors. Each refusal or failure becomes an Unavailable gate that answers undetermined
 * with its reason.
 */
#include "SpeechGate.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "BuildConstants.h"
#include "ModelFile.h"
#include "ModelPack.h"
#include "SherpaApi.h"
#include "Wipe.h"

namespace dybys {
namespace {

// One permitted pairing of policy id and thresholds; a config passes only if all three fields
// match one entry exactly.
struct FrozenPolicy {
  const char* id;
  float lower;
  float upper;
};

constexpr FrozenPolicy kFrozenPolicies[] = {
    {kFlatGatePolicy, kFlatGateLower, kFlatGateUpper},
    {"silero-lo0.30-hi0.50", 0.30f, 0.50f},
    {"silero-lo0.30-hi0.70", 0.30f, 0.70f},
    {"silero-lo0.50-hi0.70", 0.50f, 0.70f},
    {"silero-lo0.50-hi0.90", 0.50f, 0.90f},
    {"silero-lo0.70-hi0.90", 0.70f, 0.90f},
};

// MakeDetector sets this as the Silero window size too, so Detect and the detector agree on the
// window length.
constexpr std::size_t kWindow = 512;
constexpr std::size_t kTrailingSilentWindows = 32;
constexpr float kMinSilenceSeconds = 0.30f;
constexpr float kMinSpeechSeconds = 0.15f;
constexpr float kMaxSpeechSeconds = 30.0f;
constexpr float kBufferSeconds = 35.0f;

// Exact string and float equality: a lower of 0.7000001f, or any change to the id, matches no
// entry.
bool Frozen(const SileroGateConfig& config) {
  return std::any_of(std::begin(kFrozenPolicies), std::end(kFrozenPolicies),
                     [&](const FrozenPolicy& policy) {
                       return config.policyId == policy.id && config.lower == policy.lower &&
                              config.upper == policy.upper;
                     });
}

bool Finite(float value) { return std::isfinite(value); }

// Ignores the clip and the cancel flag, always answering undetermined with the reason given when
// it was built.
class Unavailable final : public SpeechGate {
 public:
  Unavailable(std::string policyId, std::string reason)
      : policyId_(std::move(policyId)), reason_(std::move(reason)) {}
  GateVerdict Assess(const std::vector<float>&, const std::atomic<bool>&) override {
    return {kGateUndetermined, reason_};
  }
  const std::string& PolicyId() const override { return policyId_; }

 private:
  std::string policyId_;
  std::string reason_;
};

class Silero final : public SpeechGate {
 public:
  Silero(const sherpa::Api& api, const sherpa::Detector* lower, const sherpa::Detector* upper,
         std::string policyId)
      : api_(api), lower_(lower), upper_(upper), policyId_(std::move(policyId)) {}

  // When both thresholds are equal, BuildSilero makes one detector for both roles, so it is
  // destroyed only once.
  ~Silero() override {
    sherpa::QuietStderr quiet;
    if (upper_ != lower_) api_.DestroyVoiceActivityDetector(upper_);
    api_.DestroyVoiceActivityDetector(lower_);
  }

  GateVerdict Assess(const std::vector<float>& samples, const std::atomic<bool>& cancel) override {
    // Detectors keep state between calls, so Assess calls on one gate run one at a time.
    std::lock_guard<std::mutex> hold(lock_);
    if (cancel.load()) return {kGateUndetermined, "cancelled_before_gate"};
    if (samples.size() > kGateMaxSamples ||
        std::any_of(samples.begin(), samples.end(),
                    [](float x) { return !Finite(x) || std::fabs(x) > 1.0f; })) {
      return {kGateUndetermined, "invalid_bounded_mono16k_pcm"};
    }
    if (DigitalSilenceVad().IsProvenSilence(samples)) {
      return {kGateNoSpeech, "proven_digital_silence"};
    }
    // Any exception from the detectors becomes undetermined, and so does a cancel seen between the
    // two detectors.
    try {
      sherpa::QuietStderr quiet;
      const bool lower = Detect(lower_, samples, cancel);
      if (cancel.load()) return {kGateUndetermined, "cancelled_during_gate"};
      // With one shared detector the two answers always agree, so the verdict is speech or no
      // speech, never between thresholds.
      bool upper = lower;
      if (upper_ != lower_) {
        upper = Detect(upper_, samples, cancel);
        if (cancel.load()) return {kGateUndetermined, "cancelled_during_gate"};
      }
      return CombineGateEvidence(lower, upper);
    } catch (...) {
      return {kGateUndetermined, "speech_detector_failed"};
    }
  }

  const std::string& PolicyId() const override { return policyId_; }

 private:
  // Resets the detector before the run and, through ResetAfter, on every return, so no state
  // carries between clips. Example: 1000 samples give clipWindows = (1000+511)/512 = 2. Window 0
  // takes samples 0–511, and window 1 takes 488 samples plus 24 zeros. Then 32 all-zero windows
  // follow, and only windows 0 and 1 can set found.
  bool Detect(const sherpa::Detector* detector, const std::vector<float>& samples,
              const std::atomic<bool>& cancel) {
    struct ResetAfter {
      const sherpa::Api& api;
      const sherpa::Detector* detector;
      ~ResetAfter() { api.VoiceActivityDetectorReset(detector); }
    } resetAfter{api_, detector};
    api_.VoiceActivityDetectorReset(detector);

    const std::size_t clipWindows = (samples.size() + kWindow - 1) / kWindow;
    float window[kWindow] = {};
    bool found = false;
    for (std::size_t w = 0; w < clipWindows + kTrailingSilentWindows; ++w) {
      // A cancel wipes the buffer and reports false, which Assess then turns into undetermined.
      if (cancel.load()) {
        WipeBytes(window, sizeof window);
        return false;
      }
      const std::size_t begin = w * kWindow;
      const std::size_t taken =
          begin < samples.size() ? std::min(kWindow, samples.size() - begin) : 0;
      // begin is clamped to the clip size so the iterator stays in range for the trailing windows,
      // where taken is 0.
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(std::min(begin, samples.size())),
                  taken, window);
      std::fill(window + taken, window + kWindow, 0.0f);
      api_.VoiceActivityDetectorAcceptWaveform(detector, window, kWindow);
      if (w < clipWindows && api_.VoiceActivityDetectorDetected(detector) != 0) found = true;
    }
    api_.VoiceActivityDetectorFlush(detector);
    WipeBytes(window, sizeof window);
    return found;
  }

  const sherpa::Api& api_;
  const sherpa::Detector* lower_;
  const sherpa::Detector* upper_;
  std::string policyId_;
  std::mutex lock_;
};

// Both detectors get the same durations and window size, so they differ only in threshold.
const sherpa::Detector* MakeDetector(const sherpa::Api& api, const std::string& path,
                                     float threshold) {
  sherpa::VadConfig record{};
  record.sileroModel = path.c_str();
  record.sileroThreshold = threshold;
  record.sileroMinSilenceDuration = kMinSilenceSeconds;
  record.sileroMinSpeechDuration = kMinSpeechSeconds;
  record.sileroWindowSize = static_cast<int32_t>(kWindow);
  record.sileroMaxSpeechDuration = kMaxSpeechSeconds;
  record.sampleRate = 16000;
  record.numThreads = 1;
  record.provider = "cpu";
  sherpa::QuietStderr quiet;
  return api.CreateVoiceActivityDetector(&record, kBufferSeconds);
}

// A missing or unsizeable file or a failed detector throws, and the caller turns that into an
// Unavailable gate. A wrong runtime version, size or digest returns an Unavailable gate here, with
// its own reason.
std::unique_ptr<SpeechGate> BuildSilero(const SileroGateConfig& config) {
  const sherpa::Api& api = sherpa::Load();
  if (!api.Loaded() || !PinnedRuntimeVersion(api.GetVersionStr())) {
    return std::make_unique<Unavailable>(config.policyId, "speech_runtime_version_unavailable");
  }
  // The detectors load the very file that was measured and hashed.
  const auto file = ModelFile::Open(config.modelPath);
  if (!file) throw std::runtime_error("Model file unavailable");
  const std::optional<uint64_t> size = file->Size();
  if (!size) throw std::runtime_error("Model file unavailable");
  if (*size != kSileroSize || !file->Verify(kSileroSha256)) {
    return std::make_unique<Unavailable>(config.policyId, "speech_model_unverified");
  }
  const std::string path = file->LoadPath();
  const sherpa::Detector* lower = MakeDetector(api, path, config.lower);
  if (lower == nullptr) throw std::runtime_error("Lower detector unavailable");
  const sherpa::Detector* upper = lower;
  if (config.upper != config.lower) {
    upper = MakeDetector(api, path, config.upper);
    // The first detector is destroyed before throwing, so a failed build leaves no detector
    // behind.
    if (upper == nullptr) {
      sherpa::QuietStderr quiet;
      api.DestroyVoiceActivityDetector(lower);
      throw std::runtime_error("Upper detector unavailable");
    }
  }
  return std::make_unique<Silero>(api, lower, upper, config.policyId);
}

}  // namespace

SpeechGate::~SpeechGate() = default;
Vad::~Vad() = default;

bool DigitalSilenceVad::IsProvenSilence(const std::vector<float>& samples) const {
  return std::all_of(samples.begin(), samples.end(), [](float x) { return x == 0.0f; });
}

// Accepts the version with or without a leading v; null counts as not pinned.
bool PinnedRuntimeVersion(const char* version) {
  if (version == nullptr) return false;
  const std::string_view text = version;
  return text == "1.13.8" || text == "v1.13.8";
}

// Speech needs both thresholds. Lower alone is between thresholds, and upper alone is reported as
// non-monotonic evidence. Neither gives no speech.
GateVerdict CombineGateEvidence(bool lower, bool upper) {
  if (lower && upper) return {kGateSpeech, "upper_threshold_speech"};
  if (lower) return {kGateUndetermined, "between_speech_thresholds"};
  if (upper) return {kGateUndetermined, "non_monotonic_detector_evidence"};
  return {kGateNoSpeech, "neither_threshold_detected_speech"};
}

// The table and digest check comes first, then the bounds check; the first failure names the
// reason.
std::unique_ptr<SpeechGate> CreateSileroSpeechGate(const SileroGateConfig& config) {
  if (!DigestForm(config.digest) || !Frozen(config)) {
    return std::make_unique<Unavailable>(config.policyId, "unbound_frozen_speech_policy");
  }
  if (config.policyId.empty() || config.policyId.size() > kPolicyIdMaxBytes ||
      !Finite(config.lower) || !Finite(config.upper) || config.lower <= 0.0f ||
      config.upper >= 1.0f || config.lower > config.upper) {
    return std::make_unique<Unavailable>(config.policyId, "invalid_frozen_speech_policy");
  }
  try {
    return BuildSilero(config);
  } catch (...) {
    return std::make_unique<Unavailable>(config.policyId, "speech_detector_initialization_failed");
  }
}

}  // namespace dybys
