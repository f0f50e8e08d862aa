/*
 * Restores SIGALRM's default action, unblocks it, and arms alarm() for the watchdog limit.
 */
#include "Watchdog.h"

#include <signal.h>
#include <unistd.h>

#include "Limits.h"

namespace dictation {

void PrepareWatchdog() {
  signal(SIGALRM, SIG_DFL);
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
}

void ArmWatchdog() { alarm(kWatchdogSeconds); }

}  // namespace dictation
