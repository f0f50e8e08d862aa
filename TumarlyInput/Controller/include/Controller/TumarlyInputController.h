#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/CandidateView.h"
#include "Controller/DictationHooks.h"
#include "platform/input/InputClient.h"
#include "platform/input/KeyEvent.h"
#include "platform/input/Scheduler.h"
#include "tumarly_text/Script.h"

namespace platform {
class DefaultsStore;
}
namespace ustin {
class LanguageDataHolder;
}

namespace tumarly {

class DesktopCandidates;

// The usage events the controller counts for learning clients (the metrics store's names).
enum class TypingEvent {
  candidatePresent,
  candidateMissing,
  firstSelected,
  otherSelected,
  numberKey,   // a candidate chosen with a digit
  confirmKey,  // ... with Return, Tab, keypad Enter, or Space after moving the highlight
  mouse,       // ... with a click on its row
};

// The input controller of one client session: reads its key events, keeps the word being
// typed as marked text in the chosen script, shows candidates, commits, and learns from
// what the client really shows after a commit. All calls on the main thread.
class TumarlyInputController {
 public:
  // What the controller works with, given by whoever makes controllers (the IBus server, a
  // test). `scheduler` is required; what is given must outlive the controller.
  struct Environment {
    platform::Scheduler* scheduler = nullptr;
    // The standard defaults store, where the user's preferences are read at every key; none
    // reads as the default preferences.
    platform::DefaultsStore* defaults = nullptr;
    // The shared candidate service (DesktopCandidates::native()); none: no candidates.
    DesktopCandidates* dictionary = nullptr;
    // The core module's language data; null means the process-wide ustin::languageData().
    const ustin::LanguageDataHolder* languageData = nullptr;
    // Makes the candidate view on first need; nothing (or a null view) when no input-method
    // server runs. Asked once per controller.
    std::function<std::unique_ptr<CandidateView>()> makeCandidateView;
    // The client name of the input context that has focus ("frontmost application").
    std::function<std::optional<std::string>()> frontmostApplication;
    // The screens, in the desktop's order.
    std::function<std::vector<platform::Screen>()> screens;
    // The program's own bundle identifier: keys in its own windows pass.
    std::optional<std::string> ownBundleIdentifier;
    // Counting of usage events; nothing is counted without it.
    std::function<void(TypingEvent, text_core::Script)> countEvent;
    // Makes the session's dictation, once, when the controller is made; nothing: no
    // dictation. The host is the controller and outlives what is made.
    std::function<std::unique_ptr<DictationHooks>(DictationHost&)> makeDictation;
  };

  explicit TumarlyInputController(Environment environment);
  ~TumarlyInputController();
  TumarlyInputController(const TumarlyInputController&) = delete;
  TumarlyInputController& operator=(const TumarlyInputController&) = delete;

  // A client passed in must stay valid until deactivateServer() for it has returned or the
  // controller is gone; deferred work touches only the client of the current activation.

  // A key event; true when the controller consumed the key, false when it passes to the
  // client. Null, key-up and modifier-only events pass.
  bool handle(const platform::KeyEvent* event, platform::InputClient& client);
  // The desktop asks for the composition to be committed (IBus "reset").
  void commitComposition(platform::InputClient& client);
  // The session gains focus: the client that candidate clicks commit into.
  void activateServer(platform::InputClient& client);
  // The session loses focus (IBus "focus-out"): commits the composition without learning,
  // forgets it and hides the candidates. The client is not used afterwards.
  void deactivateServer(platform::InputClient& client);
  // A click on candidate row `index` (also what a view's onSelect ends in).
  bool candidateClicked(std::size_t index, platform::InputClient& client);

  // State, for the layers that show it and for tests.
  bool hasComposition() const;
  std::u16string compositionCode() const;
  std::u16string compositionText() const;
  // The candidates on show (made, whether or not the view shows them yet).
  std::vector<std::u16string> candidates() const;
  std::size_t selectedCandidateIndex() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tumarly
