#pragma once

namespace platform {
class InputMethodServer;
}

namespace tumarly {

// Two process-wide values of the input-method program.
struct InputMethodRuntime {
  InputMethodRuntime() = delete;

  // The running input-method server; null in preview mode and until it exists. The
  // candidate panel is only made while it is alive.
  static platform::InputMethodServer* server();
  static void setServer(platform::InputMethodServer* server);

  // The program is the preview build: its bundle identifier equals the preview identifier
  // exactly. Computed once; false for a bundle without an identifier.
  static bool isPreview();
};

}  // namespace tumarly
