// The alarm that ends a worker run that hangs: when it fires, the alarm signal's default action
// ends the process with no output and no exit status.
#pragma once

namespace dictation {

// Restores the alarm signal's default action and unblocks it: both are inherited across exec, and
// a caller that ignores or blocks the signal would otherwise disarm the watchdog.
void PrepareWatchdog();

// Arms (or re-arms) the alarm for kWatchdogSeconds from now.
void ArmWatchdog();

}  // namespace dictation
