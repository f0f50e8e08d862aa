// The records a session works on and the engine interface behind it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Export.h"

namespace dybys {

inline constexpr int kSampleRate = 16000;
inline constexpr int kEngineWhisper = 1;
inline constexpr int kEngineSherpa = 2;

// The library's own copy of a DybysConfig.
struct Config {
  int engine = 0;
  std::string modelPath;
  std::string secondPath;
  std::string thirdPath;
  std::string modelId;
  std::string modelSha256;
  std::string secondSha256;
  std::string thirdSha256;
  std::string license;
  int threads = 4;
  int maxSeconds = 30;
};

struct Segment {
  std::string text;
  int64_t t0 = -1;
  int64_t t1 = -1;
  float noSpeechProbability = 0.0f;
};

struct Transcript {
  std::string text;
  std::vector<Segment> segments;
};

class DYBYS_EXPORT Engine {
 public:
  virtual ~Engine();
  // Polls `cancel` where the runtime lets it; a cancelled run answers an empty transcript.
  virtual Transcript Transcribe(const std::vector<float>& samples,
                                const std::atomic<bool>& cancel) = 0;
  virtual const char* Runtime() const = 0;
};

// Engine kind 1 or 2 from a verified configuration; none for a kind without an engine here.
// Raises std::runtime_error when the engine refuses its model.
DYBYS_EXPORT std::unique_ptr<Engine> MakeEngine(const Config& config);
DYBYS_EXPORT std::unique_ptr<Engine> MakeWhisper(const Config& config);
DYBYS_EXPORT std::unique_ptr<Engine> MakeSherpa(const Config& config);
// Whether this build carries the whisper.cpp engine.
DYBYS_EXPORT bool WhisperAvailable();

}  // namespace dybys
