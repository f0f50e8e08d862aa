#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Dictation/DictationAudio.h"
#include "Dictation/DictationJob.h"

namespace tumarly {

struct DictationWorker {
  DictationWorker() = delete;

  // The most transcript bytes accepted from the worker.
  static constexpr std::size_t kMaxOutputBytes = 65'536;
  // A worker's status 9 means lost speech only in recordings longer than this.
  static constexpr int kIncompleteAfterSeconds = 30;

  // Runs the worker on the recording and answers the transcript. Blocks until the worker ends:
  // call it off the main thread, which may cancel through `job` at any moment. Throws
  // DictationFailure for the outcomes the user is told of, DictationCancelled when cancelled
  // before the launch, std::system_error when the worker cannot start.
  static std::string recognize(DictationAudio::Audio audio, const std::filesystem::path& worker,
                               const std::string& models,
                               const std::optional<std::filesystem::path>& punctuation,
                               DictationJob& job);
};

}  // namespace tumarly
