#include "Controller/TumarlyInputController.h"

namespace tumarly {

struct TumarlyInputController::State {
  Environment environment;
};

TumarlyInputController::TumarlyInputController(Environment environment)
    : state_(std::make_shared<State>(State{std::move(environment)})) {}

TumarlyInputController::~TumarlyInputController() = default;

bool TumarlyInputController::handle(const platform::KeyEvent*, platform::InputClient&) {
  return false;
}
void TumarlyInputController::commitComposition(platform::InputClient&) {}
void TumarlyInputController::activateServer(platform::InputClient&) {}
void TumarlyInputController::deactivateServer(platform::InputClient&) {}
bool TumarlyInputController::candidateClicked(std::size_t, platform::InputClient&) { return false; }
bool TumarlyInputController::hasComposition() const { return false; }
std::u16string TumarlyInputController::compositionCode() const { return {}; }
std::u16string TumarlyInputController::compositionText() const { return {}; }
std::vector<std::u16string> TumarlyInputController::candidates() const { return {}; }
std::size_t TumarlyInputController::selectedCandidateIndex() const { return 0; }

}  // namespace tumarly
