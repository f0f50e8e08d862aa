// Shared pieces of the speech library's tests: the fixture pack, temporary folders, clips
// rendered by espeak-ng, and engines and gates whose behaviour a test controls.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "SpeechGate.h"
#include "dybys.h"
#include "tumarly_support/CHandle.h"
#include "tumarly_testing/TempFolder.h"

namespace dybys::testing {

// Cyrillic text shared by tests that need a sample transcript or a string that passes the
// library's Cyrillic check.
inline constexpr const char* kFixtureText = "сәлем әлем";

// The sherpa-onnx pack that the test build of the library approves.
inline DybysConfig FixtureConfig() {
  // The values are positional, so they must keep the order of DybysConfig's fields; a field added
  // or moved there shifts every value after it.
  return DybysConfig{1,
                     DYBYS_ENGINE_SHERPA_ONNX,
                     DYBYS_FIXTURE_ENCODER,
                     DYBYS_FIXTURE_DECODER,
                     DYBYS_FIXTURE_TOKENS,
                     DYBYS_FIXTURE_PACK_ID,
                     DYBYS_FIXTURE_ENCODER_SHA256,
                     DYBYS_FIXTURE_DECODER_SHA256,
                     DYBYS_FIXTURE_TOKENS_SHA256,
                     DYBYS_FIXTURE_LICENSE,
                     1,
                     30};
}

// Only the model path can vary; the policy name and digest stay fixed, so a test may pair another
// file with the digest of the default model.
inline DybysGateConfig FlatGateConfig(const char* model = DYBYS_SILERO_MODEL) {
  return DybysGateConfig{1, model, "silero-v6.2-lo0.70-hi0.90", DYBYS_GATE_SHA256};
}

// The same pack as FixtureConfig, set on the internal Config; fields not named here keep Config's
// own initial values.
inline Config FixtureInternalConfig() {
  Config config;
  config.engine = kEngineSherpa;
  config.modelPath = DYBYS_FIXTURE_ENCODER;
  config.secondPath = DYBYS_FIXTURE_DECODER;
  config.thirdPath = DYBYS_FIXTURE_TOKENS;
  config.modelId = DYBYS_FIXTURE_PACK_ID;
  config.modelSha256 = DYBYS_FIXTURE_ENCODER_SHA256;
  config.secondSha256 = DYBYS_FIXTURE_DECODER_SHA256;
  config.thirdSha256 = DYBYS_FIXTURE_TOKENS_SHA256;
  config.license = DYBYS_FIXTURE_LICENSE;
  config.threads = 1;
  return config;
}

using Session = c_handle::CHandle<Dybys, dybys_destroy>;

using Result = c_handle::CHandle<DybysResult, dybys_result_free>;

// A private folder, removed with everything in it.
class TempDir : public tumarly::testing::TempFolder {
 public:
  // An empty path means the folder could not be made; throwing stops File from returning bare
  // names relative to the working directory.
  TempDir() : TempFolder("dybys") {
    if (path().empty()) throw std::runtime_error("mkdtemp");
  }
  std::string File(const std::string& name) const { return (path() / name).string(); }
};

// Truncates any earlier content; binary mode writes the bytes unchanged, with no line-ending
// conversion.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads to end of file; a file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Kazakh speech from espeak-ng, resampled by sox to 16 kHz mono floats, scaled by `gain`.
inline std::vector<float> Speech(const std::string& text, float gain = 1.0f) {
  // Both intermediate files live in this folder and are removed when it goes out of scope at
  // return.
  TempDir dir;
  const std::string wav = dir.File("speech.wav");
  const std::string raw = dir.File("speech.f32");
  // The && runs sox only after espeak-ng succeeded, so a nonzero status from system means either
  // tool failed.
  const std::string command = "espeak-ng -v kk -w '" + wav + "' '" + text + "' && sox '" + wav +
                              "' -r 16000 -c 1 -e floating-point -b 32 -t raw '" + raw + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("espeak-ng or sox failed");
  const std::string bytes = ReadFile(raw);
  // Trailing bytes short of a whole float are dropped: 64002 bytes give 16000 samples.
  std::vector<float> samples(bytes.size() / sizeof(float));
  // Copies into float storage instead of reading floats through the string's char buffer.
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  // Clamps after scaling, so a gain pushing 0.6 to 1.2 yields 1.0 and the clip stays within [-1,
  // 1].
  for (float& x : samples) x = std::clamp(x * gain, -1.0f, 1.0f);
  return samples;
}

// A clip of about `seconds`, made of Kazakh sentences one after another.
inline std::vector<float> LongSpeech(double seconds) {
  // Rendered once and then repeated, so espeak-ng and sox run a single time however long the clip
  // is.
  const std::vector<float> sentence =
      Speech("Қазақстан Республикасы Орталық Азиядағы мемлекет. Астанасы Астана қаласы.");
  std::vector<float> clip;
  // For example, 2.5 seconds at a rate of 16000 gives 40000 samples.
  const auto wanted = static_cast<std::size_t>(seconds * kSampleRate);
  while (clip.size() < wanted) clip.insert(clip.end(), sentence.begin(), sentence.end());
  // Trims the last copy, which may end in the middle of a word.
  clip.resize(wanted);
  return clip;
}

inline std::vector<float> WhiteNoise(std::size_t count, float amplitude) {
  // A fixed seed gives the same noise on every run for a given count and amplitude.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
  std::vector<float> samples(count);
  for (float& x : samples) x = uniform(random);
  return samples;
}

// Sample i is amplitude · sin(2π · hertz · i / kSampleRate), so the phase starts at zero.
inline std::vector<float> Tone(std::size_t count, float hertz = 440.0f, float amplitude = 0.5f) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = amplitude * std::sin(2.0f * static_cast<float>(M_PI) * hertz *
                                      static_cast<float>(i) / kSampleRate);
  }
  return samples;
}

// An engine that answers a fixed transcript, optionally only once the cancel flag is set or
// after raising.
class ScriptedEngine final : public Engine {
 public:
  enum class Mode { answer, waitForCancel, raise };
  // `calls` is borrowed and may be null; when given, it must outlive the engine.
  explicit ScriptedEngine(Transcript answer, Mode mode = Mode::answer,
                          std::atomic<int>* calls = nullptr)
      : answer_(std::move(answer)), mode_(mode), calls_(calls) {}

  Transcript Transcribe(const std::vector<float>&, const std::atomic<bool>& cancel) override {
    // Counted before the mode is checked, so a raising call is counted too.
    if (calls_ != nullptr) ++*calls_;
    if (mode_ == Mode::raise) throw std::runtime_error("Decode failed");
    // Polls every millisecond and still returns the transcript once cancel is set, leaving the
    // caller to notice the cancellation.
    if (mode_ == Mode::waitForCancel) {
      while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return answer_;
  }
  const char* Runtime() const override { return "scripted/1 CPU"; }

 private:
  Transcript answer_;
  Mode mode_;
  std::atomic<int>* calls_;
};

// A gate that reports a fixed verdict code, waits for cancellation, or throws, as its mode
// chooses.
class ScriptedGate final : public SpeechGate {
 public:
  enum class Mode { answer, waitForCancel, raise };
  explicit ScriptedGate(int32_t code, Mode mode = Mode::answer) : code_(code), mode_(mode) {}

  GateVerdict Assess(const std::vector<float>&, const std::atomic<bool>& cancel) override {
    if (mode_ == Mode::raise) throw std::runtime_error("detector");
    if (mode_ == Mode::waitForCancel) {
      while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Unlike ScriptedEngine, a cancelled gate returns an undetermined verdict instead of its
      // scripted code.
      return {kGateUndetermined, "cancelled_during_gate"};
    }
    return {code_, "scripted"};
  }
  // Returns a reference to a member, valid only while the gate lives.
  const std::string& PolicyId() const override { return policy_; }

 private:
  int32_t code_;
  Mode mode_;
  std::string policy_ = "scripted";
};

}  // namespace dybys::testing
