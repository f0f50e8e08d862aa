#pragma once
// Stand-in for the first half's failure type until it lands.

#include <cstdint>
#include <string>

namespace tumarly {

enum class DictationError : std::uint8_t {
  modelsMissing = 0,
  microphoneUnavailable = 1,
  microphoneDenied = 2,
  noSpeech = 3,
  incompleteSpeech = 4,
  recognitionFailed = 5,
  caretChanged = 6,
};

std::string message(DictationError error);

}  // namespace tumarly
