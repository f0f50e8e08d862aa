// The gated session the worker asks for: the model pack chosen when the worker was built, inside
// the model folder named on the command line, and the speech gate's Silero model beside it.
#pragma once

#include <string>
#include <string_view>

#include "dybys.h"

namespace dictation {

// The paths of one run; the records below point into it and live no longer than it does.
struct SessionFiles {
  std::string first;
  std::string second;  // empty for a whisper.cpp pack
  std::string third;   // empty for a whisper.cpp pack
  std::string vad;
};

SessionFiles FilesIn(std::string_view modelFolder);

DybysConfig SessionConfig(const SessionFiles& files);
DybysGateConfig GateConfig(const SessionFiles& files);

}  // namespace dictation
