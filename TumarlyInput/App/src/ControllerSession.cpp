/*
 * Binds one IBus input client to its own TumarlyInputController, adapting the shared environment
 * before the controller is built. On desktops whose IBus panel draws candidates, the candidate
 * view becomes a lookup table tied to this client, and selection goes through it. When there is a
 * dictation backend and a scheduler, the controller gets a factory for DictationControl. Session
 * calls forward to the controller with this client, and menu calls go to the shared
 * InputMenuActions.
 */
#include "ControllerSession.h"

#include "AuxiliaryTextDictationStatus.h"
#include "Controller/LookupTableCandidateView.h"
#include "DictationControl/DictationControl.h"
#include "DictationControl/DictationStatusPanel.h"
#include "InputMethodRuntime.h"
#include "platform/ibus/IBusInputClient.h"
#include "platform/ibus/InputMethodServer.h"

namespace tumarly {

ControllerSession::ControllerSession(platform::IBusInputClient& client, const Services& services)
    : client_(client), menu_(services.menu) {
  // A copy, so the per-session factories below leave what other sessions get unchanged.
  TumarlyInputController::Environment environment = services.environment;
  if (services.lookupTableCandidates) {
    environment.makeCandidateView = [this]() -> std::unique_ptr<CandidateView> {
      auto view = std::make_unique<LookupTableCandidateView>(client_);
      // Kept so selectCandidate can pick through the view instead of the controller.
      lookupTable_ = view.get();
      return view;
    };
  }
  if (services.dictation && environment.scheduler) {
    // Captures services by reference: it must outlive this session's controller.
    environment.makeDictation = [this, &services](DictationHost& host) {
      DictationControl::Environment e;
      e.backend = services.dictation;
      e.scheduler = services.dictationScheduler ? services.dictationScheduler
                                                : services.environment.scheduler;
      e.defaults = services.environment.defaults;
      const bool auxiliary = services.lookupTableCandidates;
      platform::Scheduler* scheduler = services.environment.scheduler;
      // Returns null while no server runs, the auxiliary-text status where the IBus panel shows
      // candidates, and the desktop panel elsewhere.
      e.makePanel = [this, auxiliary, scheduler]() -> std::unique_ptr<DictationStatusView> {
        // The panel exists only while the server does.
        if (!InputMethodRuntime::server()) return nullptr;
        if (auxiliary) return std::make_unique<AuxiliaryTextDictationStatus>(client_, *scheduler);
        return std::make_unique<DictationStatusPanel>();
      };
      e.frontmostApplication = services.environment.frontmostApplication;
      e.recordEvent = services.recordDictationEvent;
      if (services.environment.ownBundleIdentifier)
        e.logSubsystem = *services.environment.ownBundleIdentifier;
      return std::make_unique<DictationControl>(host, std::move(e));
    };
  }
  controller_ = std::make_unique<TumarlyInputController>(std::move(environment));
}

ControllerSession::~ControllerSession() = default;

bool ControllerSession::handle(const platform::KeyEvent& event) {
  return controller_->handle(&event, client_);
}

void ControllerSession::activate() { controller_->activateServer(client_); }

void ControllerSession::commitComposition() { controller_->commitComposition(client_); }

void ControllerSession::deactivate() { controller_->deactivateServer(client_); }

void ControllerSession::selectCandidate(std::size_t index) {
  if (lookupTable_)
    lookupTable_->select(index);
  else
    controller_->candidateClicked(index, client_);
}

platform::InputMenu ControllerSession::menu() {
  return menu_ ? menu_->menu() : platform::InputMenu{};
}

void ControllerSession::menuItemChosen(const std::string& key) {
  // The finish callback commits this client's composition; only actions that call it end the
  // composition.
  if (menu_) menu_->choose(key, [this] { controller_->commitComposition(client_); });
}

}  // namespace tumarly
