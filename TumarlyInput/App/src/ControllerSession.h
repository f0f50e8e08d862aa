#pragma once

#include <memory>

#include "Controller/TumarlyInputController.h"
#include "DictationControl/DictationBackend.h"
#include "DictationControl/DictationEvent.h"
#include "InputMenuActions.h"
#include "platform/ibus/InputSessionHandler.h"

namespace platform {
class IBusInputClient;
}

namespace tumarly {

class LookupTableCandidateView;

// One input controller per IBus input context, and the menu's actions for it.
class ControllerSession final : public platform::InputSessionHandler {
 public:
  struct Services {
    // What every controller shares; `makeCandidateView` is replaced per session on
    // desktops whose IBus panel draws the candidates.
    TumarlyInputController::Environment environment;
    InputMenuActions* menu = nullptr;
    bool lookupTableCandidates = false;
    // The first half of dictation; none: the session never dictates.
    DictationBackend* dictation = nullptr;
    // The clock of the recording limit; none: the environment's scheduler.
    platform::Scheduler* dictationScheduler = nullptr;
    // Where dictation's usage events are counted; unset: nowhere.
    DictationEventRecorder recordDictationEvent;
  };

  ControllerSession(platform::IBusInputClient& client, const Services& services);
  ~ControllerSession() override;

  bool handle(const platform::KeyEvent& event) override;
  void activate() override;
  void commitComposition() override;
  void deactivate() override;
  void selectCandidate(std::size_t index) override;
  platform::InputMenu menu() override;
  void menuItemChosen(const std::string& key) override;

  TumarlyInputController& controller() { return *controller_; }

 private:
  platform::IBusInputClient& client_;
  InputMenuActions* menu_;
  LookupTableCandidateView* lookupTable_ = nullptr;  // owned by the controller
  std::unique_ptr<TumarlyInputController> controller_;
};

}  // namespace tumarly
