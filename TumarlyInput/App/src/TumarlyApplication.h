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

  // Runs the program; returns only its exit status.
  static int main(int argc, char** argv);
};

}  // namespace tumarly
