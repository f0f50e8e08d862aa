#pragma once

#include <filesystem>
#include <memory>

#include "DictationControl/DictationAnchor.h"
#include "DictationControl/DictationBackend.h"
#include "Settings/Preferences.h"
#include "platform/input/InputClient.h"

namespace tumarly {

// One dictation: from the hot key to the insertion of its transcript, or to its end without
// one. Owned by the dictation control of the client session where the hot key was pressed.
class DictationSession {
 public:
  DictationSession(platform::InputClient& client, std::filesystem::path worker,
                   std::filesystem::path models, Preferences preferences, DictationAnchor anchor,
                   const platform::InputClient* context);
  // A session that goes away stops itself.
  ~DictationSession();
  DictationSession(const DictationSession&) = delete;
  DictationSession& operator=(const DictationSession&) = delete;

  // The client where dictation started; the transcript goes nowhere else.
  platform::InputClient& client;
  const std::filesystem::path worker;
  const std::filesystem::path models;
  // The preferences as they were at the start.
  const Preferences preferences;
  const DictationAnchor anchor;
  // The input context that had focus at the start (where a Mac keeps a process id).
  const platform::InputClient* const context;
  // The recording; none once recording has stopped.
  std::unique_ptr<DictationRecording> audio;
  // The stopped recording while the guard is checked before recognition.
  std::unique_ptr<DictationRecording> captured;
  // The worker's run, once recognition has started.
  std::unique_ptr<DictationRun> recognition;
  // The recording limit is pending.
  bool limitArmed = false;

  // Stops recording and disarms the limit: the recording, or none when it had stopped.
  std::unique_ptr<DictationRecording> stopRecording();
  // The insertion guard, on the client's text as the caller refreshed it: secure input is
  // off, the same context has focus, dictation is still on, the script is unchanged, and the
  // anchor matches.
  bool canInsert(const Preferences& fresh, const platform::InputClient* focused) const;
  // Stops recording and the worker.
  void stop();
};

}  // namespace tumarly
