/*
 * Builds the engine for a configuration's kind, answering none for whisper when this build lacks
 * it and for any unknown kind.
 */
#include "Engine.h"

namespace dybys {

Engine::~Engine() = default;

std::unique_ptr<Engine> MakeEngine(const Config& config) {
  switch (config.engine) {
    case kEngineWhisper:
      if (!WhisperAvailable()) return nullptr;
      return MakeWhisper(config);
    case kEngineSherpa:
      return MakeSherpa(config);
    default:
      return nullptr;
  }
}

}  // namespace dybys
