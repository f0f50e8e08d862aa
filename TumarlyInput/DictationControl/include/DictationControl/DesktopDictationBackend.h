#pragma once

#include <memory>

#include "DictationControl/DictationBackend.h"

namespace tumarly {

// The first half of dictation as it runs in the program: the bundle's worker and models, the
// sound server's default source, and the worker run on a thread of its own whose outcome
// reaches the main thread through Qt's event loop. Made on the main thread; when it goes it
// ends every run and waits for their threads.
class DesktopDictationBackend final : public DictationBackend {
 public:
  DesktopDictationBackend();
  ~DesktopDictationBackend() override;

  std::optional<std::filesystem::path> worker() const override;
  std::optional<std::filesystem::path> modelDirectory(
      std::string_view preferredPath) const override;
  std::optional<std::filesystem::path> punctuationDirectory() const override;
  MicrophoneAccess microphoneAccess() const override;
  void requestMicrophoneAccess(std::function<void(bool granted)> answer) override;
  std::unique_ptr<DictationRecording> startRecording() override;
  std::unique_ptr<DictationRun> recognize(std::unique_ptr<DictationRecording> recording,
                                          const Request& request,
                                          std::function<void(DictationOutcome)> done) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tumarly
