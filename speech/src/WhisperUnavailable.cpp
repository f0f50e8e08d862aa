// Stands for the whisper.cpp engine in builds made without an installed whisper.cpp.
#include <stdexcept>

#include "Engine.h"

namespace dybys {

bool WhisperAvailable() { return false; }

std::unique_ptr<Engine> MakeWhisper(const Config&) {
  throw std::runtime_error("Model unavailable");
}

}  // namespace dybys
