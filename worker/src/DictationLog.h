// The worker's one log line, in the system journal under the input method's subsystem.
#pragma once

namespace dictation {

// Written each time a part is recognised again after a repeated-word run.
void LogRetry();

}  // namespace dictation
