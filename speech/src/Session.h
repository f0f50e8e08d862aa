// A speech session: the handle behind the dybys_ functions.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine.h"
#include "Export.h"
#include "SpeechGate.h"
#include "dybys.h"

struct Dybys {
  // The engine kind, the three paths, the model id, the three digests, the licence label, the
  // thread count and the maximum seconds, as the caller configured them.
  dybys::Config config;
  std::unique_ptr<dybys::Engine> engine;
  dybys::DigitalSilenceVad silence;
  bool gated = false;
  std::unique_ptr<dybys::SpeechGate> gate;
  std::vector<float> audio;
  std::mutex lock;
  std::atomic<bool> cancel{false};
  std::atomic<int32_t> state{DYBYS_STATE_IDLE};
  std::atomic<int32_t> presence{DYBYS_PRESENCE_NOT_ASSESSED};
  std::atomic<double> gateSeconds{0.0};
  std::atomic<double> engineSeconds{0.0};
  std::atomic<bool> engineInvoked{false};
  std::atomic<bool> engineProducedText{false};

  ~Dybys();
  std::size_t MaxSamples() const {
    return static_cast<std::size_t>(config.maxSeconds) * dybys::kSampleRate;
  }
};

namespace dybys {

// The version of every record that crosses the flat interface.
inline constexpr int32_t kRecordVersion = 1;

// Owns everything a DybysResult points into; wipes the texts as it goes.
struct ResultStorage {
  std::string rawText;
  std::string text;
  std::string runtime;
  std::string modelId;
  std::string modelSha256;
  std::string license;
  std::vector<Segment> segments;
  std::vector<DybysSegment> views;
  ~ResultStorage();
};

DYBYS_EXPORT Dybys* WithEngine(const Config& config, std::unique_ptr<Engine> engine);
DYBYS_EXPORT Dybys* WithGatedEngine(const Config& config, std::unique_ptr<Engine> engine,
                                    std::unique_ptr<SpeechGate> gate);

// The session steps behind the flat functions; each answers a DybysStatus.
DybysStatus Begin(Dybys& session);
DybysStatus Push(Dybys& session, const float* samples, uint64_t count);
DybysStatus Finish(Dybys& session, DybysResult** out);
void Cancel(Dybys& session);

}  // namespace dybys
