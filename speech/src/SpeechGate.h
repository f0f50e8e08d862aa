// The speech gate: exact digital silence, then two Silero detectors under a frozen policy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Export.h"

namespace dybys {

inline constexpr const char* kFlatGatePolicy = "silero-v6.2-lo0.70-hi0.90";
inline constexpr float kFlatGateLower = 0.70f;
inline constexpr float kFlatGateUpper = 0.90f;
inline constexpr std::size_t kGateMaxSamples = 480000;
inline constexpr std::size_t kPolicyIdMaxBytes = 200;

enum GateCode : int32_t { kGateSpeech = 0, kGateNoSpeech = 1, kGateUndetermined = 2 };

struct GateVerdict {
  int32_t code = kGateUndetermined;
  std::string reason;
};

struct SileroGateConfig {
  std::string modelPath;
  std::string policyId;
  std::string digest;
  float lower = 0.0f;
  float upper = 0.0f;
};

class DYBYS_EXPORT SpeechGate {
 public:
  virtual ~SpeechGate();
  virtual GateVerdict Assess(const std::vector<float>& samples,
                             const std::atomic<bool>& cancel) = 0;
  virtual const std::string& PolicyId() const = 0;
};

class DYBYS_EXPORT Vad {
 public:
  virtual ~Vad();
  virtual bool IsProvenSilence(const std::vector<float>& samples) const = 0;
};

// True for an empty clip or one whose every sample is exactly zero (either sign).
class DYBYS_EXPORT DigitalSilenceVad final : public Vad {
 public:
  bool IsProvenSilence(const std::vector<float>& samples) const override;
};

// Never none: a gate that cannot work is built as one that answers undetermined, with the
// reason why.
DYBYS_EXPORT std::unique_ptr<SpeechGate> CreateSileroSpeechGate(const SileroGateConfig& config);
DYBYS_EXPORT GateVerdict CombineGateEvidence(bool lower, bool upper);
// The gate runs only on the sherpa-onnx release it was measured with.
DYBYS_EXPORT bool PinnedRuntimeVersion(const char* version);

}  // namespace dybys
