#include "ControllerSession.h"

#include "LookupTableCandidateView.h"
#include "platform/ibus/IBusInputClient.h"

namespace tumarly {

ControllerSession::ControllerSession(platform::IBusInputClient& client, const Services& services)
    : client_(client), menu_(services.menu) {
  TumarlyInputController::Environment environment = services.environment;
  if (services.lookupTableCandidates) {
    environment.makeCandidateView = [this]() -> std::unique_ptr<CandidateView> {
      auto view = std::make_unique<LookupTableCandidateView>(client_);
      lookupTable_ = view.get();
      return view;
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
  if (menu_) menu_->choose(key, [this] { controller_->commitComposition(client_); });
}

}  // namespace tumarly
