#pragma once

#include <functional>
#include <optional>

namespace tumarly {

// The usage events of dictation, by the metrics store's event numbers.
enum class DictationEvent : int {
  dictationInserted = 7,
  dictationCancelled = 8,
  modelMissing = 9,
  microphoneUnavailable = 10,
  targetChanged = 11,
  noSpeech = 12,
  recognitionFailed = 13,
};

// Counts one event; the stop time (seconds of uptime when recording stopped) goes with
// `dictationInserted` only.
using DictationEventRecorder = std::function<void(DictationEvent, std::optional<double> stoppedAt)>;

}  // namespace tumarly
