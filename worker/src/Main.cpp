// TumarlyDictationWorker <model folder> [<punctuation-model folder>]
//
// Reads one 16 kHz mono recording (32-bit floats) from standard input and writes its transcript to
// standard output; the outcome is told only by the exit status. The input method passes the
// punctuation-model folder when punctuation is on; no punctuation model is used, so it is ignored.
#include <signal.h>

#include <optional>

#include "DictationWorker.h"
#include "StandardStreams.h"
#include "Watchdog.h"
#include "dybys.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return DYBYS_INVALID_ARGUMENT;
  dictation::PrepareWatchdog();
  dictation::ArmWatchdog();
  // A reader that went away makes the transcript's write fail with a status, not end the process.
  signal(SIGPIPE, SIG_IGN);
  const std::optional<int> output = dictation::QuietStandardStreams();
  if (!output) return DYBYS_INTERNAL_FAILURE;
  try {
    return dictation::RunWorker(argv[1], *output);
  } catch (...) {
    // Running out of memory is the only thing that throws here.
    return DYBYS_INTERNAL_FAILURE;
  }
}
