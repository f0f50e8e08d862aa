#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Dictation/DictationError.h"

namespace tumarly {

// One recording of the default microphone, started when it is made.
class DictationRecording {
 public:
  virtual ~DictationRecording() = default;
  // The level of the last block taken (RMS), read under the capture's lock.
  virtual float level() const = 0;
  // Stops the microphone at once; what was captured stays for recognition.
  virtual void stop() = 0;
};

// One run of the worker; cancelling terminates a running worker, or keeps one from starting.
class DictationRun {
 public:
  virtual ~DictationRun() = default;
  virtual void cancel() = 0;
};

// What the worker's run gave: the transcript, a dictation failure, or another failure (a
// launch that failed or was cancelled).
struct DictationOutcome {
  struct OtherFailure {};
  std::variant<std::string, DictationError, OtherFailure> value;
};

// The microphone permission. The desktop never asks (only GNOME's privacy switch denies it),
// so `notDetermined` stands for a platform that would ask first.
enum class MicrophoneAccess { notDetermined, denied, restricted, authorized };

// The first half of dictation, as the session control uses it: the worker and model folders,
// the microphone, the worker's run. The real one stands over DictationModels, DictationAudio
// and DictationWorker; tests give a fake.
class DictationBackend {
 public:
  virtual ~DictationBackend() = default;

  // The worker program, when an executable one is there.
  virtual std::optional<std::filesystem::path> worker() const = 0;
  // The model folder for the preference "dictationModels" (falling back to the bundle's).
  virtual std::optional<std::filesystem::path> modelDirectory(
      std::string_view preferredPath) const = 0;
  // The bundle's punctuation folder, when readable.
  virtual std::optional<std::filesystem::path> punctuationDirectory() const = 0;

  virtual MicrophoneAccess microphoneAccess() const = 0;
  // Asks the user; the answer comes later on the main thread.
  virtual void requestMicrophoneAccess(std::function<void(bool granted)> answer) = 0;
  // Starts recording; nothing when the microphone could not be opened.
  virtual std::unique_ptr<DictationRecording> startRecording() = 0;

  // Runs the worker on the stopped recording, off the main thread. `done` is called once on
  // the main thread with the outcome, unless the run was cancelled first.
  struct Request {
    std::filesystem::path worker;
    std::filesystem::path models;
    std::optional<std::filesystem::path> punctuation;
  };
  virtual std::unique_ptr<DictationRun> recognize(std::unique_ptr<DictationRecording> recording,
                                                  const Request& request,
                                                  std::function<void(DictationOutcome)> done) = 0;
};

}  // namespace tumarly
