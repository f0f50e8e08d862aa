#pragma once

namespace tumarly {

// The program's start-up: the preview refusal, the server mode with its failures, and the
// main loop.
struct TumarlyApplication {
  TumarlyApplication() = delete;

  // Exit statuses of a failed start.
  static constexpr int kServerFailureStatus = 1;
  static constexpr int kPreviewRefusedStatus = 2;
  static constexpr const char* kServerFailureMessage =
      "Could not start the Tumarly input method server.";
  static constexpr const char* kPreviewRefusedMessage =
      "Build the separate Tumarly Preview tree with cmake -DTUMARLY_PREVIEW_BUNDLE=ON "
      "(build/preview-bundle/bin/TumarlyInput).";

  // Why the server could not start, each followed by what to do about it.
  static constexpr const char* kNoBundleCause =
      "The bundle's Info.json names no bundle identifier or connection name: rebuild or "
      "reinstall Tumarly.";
  static constexpr const char* kNoSessionBusCause =
      "No D-Bus session bus answers (DBUS_SESSION_BUS_ADDRESS): run TumarlyInput inside a desktop "
      "session, or under dbus-run-session together with ibus-daemon.";
  static constexpr const char* kNoDaemonCause =
      "No ibus-daemon answers: start it with \"ibus-daemon --daemonize --xim\", then run "
      "TumarlyInput again.";
  static constexpr const char* kNoDisplayCause =
      "The display in DISPLAY cannot be opened: run TumarlyInput inside the desktop session it "
      "types into, or unset DISPLAY.";
  static constexpr const char* kNoAnswerCause =
      "Another TumarlyInput owns this session but does not answer: end it, then start again.";

  // Runs the program; returns only its exit status.
  static int main(int argc, char** argv);
};

}  // namespace tumarly
