#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Controller/DictationHooks.h"
#include "DictationControl/DictationBackend.h"
#include "DictationControl/DictationEvent.h"
#include "DictationControl/DictationSession.h"
#include "DictationControl/DictationStatusView.h"
#include "Settings/Preferences.h"
#include "platform/journal/Journal.h"
#include "platform/input/Scheduler.h"

namespace platform {
class DefaultsStore;
}

namespace tumarly {

// Recording stops by itself after this long, and recognition starts.
inline constexpr std::chrono::seconds kDictationRecordingLimit{360};

// The dictation methods of one input controller: the hot key, the session and its guard,
// the recording limit, the permission flow, insertion in the chosen output script, the usage
// events and the status. All calls on the main thread.
class DictationControl final : public DictationHooks {
 public:
  struct Environment {
    // Required: the first half of dictation, and the clock the recording limit runs on.
    DictationBackend* backend = nullptr;
    platform::Scheduler* scheduler = nullptr;
    // The standard defaults store: the preferences read afresh; none reads the defaults.
    platform::DefaultsStore* defaults = nullptr;
    // Makes the status view on first use; nothing: the state is shown nowhere.
    std::function<std::unique_ptr<DictationStatusView>()> makePanel;
    // The client name of the focused input context; unset: the active client's own.
    std::function<std::optional<std::string>()> frontmostApplication;
    // Counts the usage events; unset: nothing is counted.
    DictationEventRecorder recordEvent;
    // Seconds of CLOCK_MONOTONIC; unset: the real one.
    std::function<double()> uptime;
    // The journal's subsystem (the bundle identifier).
    std::string logSubsystem = "kz.tumarly.inputmethod";
  };

  DictationControl(DictationHost& host, Environment environment);
  ~DictationControl() override;
  DictationControl(const DictationControl&) = delete;
  DictationControl& operator=(const DictationControl&) = delete;

  // The controller's hooks.
  bool workerPresent() const override;
  bool running() const override;
  void toggleDictation(platform::InputClient& client) override;
  void cancelDictation() override;
  void cancelByEscape() override;
  void focusLost() override;

  // Stops recording and starts recognition (the hot key again, or the limit).
  void finishDictation(DictationSession& session);
  // The worker's outcome, for the current session.
  void completeDictation(DictationSession& session, DictationOutcome outcome, double stoppedAt);
  // Counts the error's event and shows its message briefly.
  void showDictationError(DictationError error);
  // The status view, made on first use.
  DictationStatusView* dictationPanel();

  // The current session, while there is one and it has started.
  const DictationSession* dictation() const { return session_.get(); }

 private:
  Preferences freshPreferences() const;
  const platform::InputClient* focusedClient() const;
  void record(DictationEvent event, std::optional<double> stoppedAt = std::nullopt) const;
  void showBriefly(const std::string& text, std::string_view symbol, AppearanceMode appearance);
  void startSession(platform::InputClient& client, std::filesystem::path worker,
                    std::filesystem::path models, Preferences preferences);
  // Asks the client for its text afresh, then runs `then` with the guard's answer, unless
  // this control or the session is gone by then.
  void checkInsertion(const std::shared_ptr<DictationSession>& session,
                      std::function<void(bool)> then);
  void insertTranscript(const std::shared_ptr<DictationSession>& session,
                        const std::string& transcript, double stoppedAt);

  DictationHost& host_;
  Environment environment_;
  platform::Journal log_;
  std::unique_ptr<DictationStatusView> panel_;
  bool panelAsked_ = false;
  std::shared_ptr<DictationSession> session_;
  // Set while the start waits for the client's fresh text; dropped by a cancel.
  std::shared_ptr<int> pendingStart_;
  // Deferred work holds this weakly: nothing runs once the control is gone.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace tumarly
