#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ibus/InputMethodComponent.h"
#include "platform/ibus/InputSessionHandler.h"
#include "tumarly_support/Result.h"

namespace platform {

class IBusInputClient;

// Our stand-in for the desktop's input-method server: the program's connection to the
// user's ibus-daemon and the engine it serves every input context with. Runs on the GLib
// main context (the one Qt's event loop dispatches). One handler per input context, kept by
// the context's object path outside the engine object, which IBus destroys and recreates at
// every engine switch.
class InputMethodServer {
 public:
  enum class Failure {
    noDaemon,               // no ibus-daemon reachable
    invalidConnectionName,  // not a D-Bus well-known name
    componentRefused,       // the daemon refused the component
    componentUnreadable,    // the component file is missing or not a component
    nameTaken,              // another process serves the connection name
  };
  using HandlerFactory = std::function<std::unique_ptr<InputSessionHandler>(IBusInputClient&)>;
  struct Options {
    InputMethodComponent component;
    // Register the component with the daemon ourselves (not started by the daemon).
    bool registerComponent = true;
    // When given, the component registered is this file's, the one the daemon reads when it
    // starts the program itself; `component`'s command lines and icon replace the file's,
    // since a copy of the program names itself. Read only when registering.
    std::filesystem::path componentFile;
    // Candidates go to IBus's lookup table, drawn by the desktop's panel (Wayland).
    bool lookupTableCandidates = false;
  };

  static creation::Result<std::unique_ptr<InputMethodServer>, Failure> start(
      Options options, HandlerFactory factory);
  ~InputMethodServer();
  InputMethodServer(const InputMethodServer&) = delete;
  InputMethodServer& operator=(const InputMethodServer&) = delete;

  // Called once when the daemon goes away and the component is the daemon's (it starts the
  // program again); a component the server registered itself is registered again when the
  // daemon comes back.
  void onDisconnected(std::function<void()> callback);
  // Shows the focused session's menu again (after a change made elsewhere).
  void refreshMenu();
  bool lookupTableCandidates() const;
  // The client name of the input context that has focus, if known.
  std::optional<std::string> focusedClientName() const;
  // The client of the input context that has focus; null when none has.
  const IBusInputClient* focusedClient() const;

  struct State;

 private:
  explicit InputMethodServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

const char* describe(InputMethodServer::Failure failure);

}  // namespace platform
