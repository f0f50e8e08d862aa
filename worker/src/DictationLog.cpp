#include "DictationLog.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

namespace dictation {
namespace {

// The input method's bundle identifier, a build setting.
constexpr const char* kSubsystem = TUMARLY_BUNDLE_IDENTIFIER;
constexpr const char* kCategory = "Dictation";

}  // namespace

void LogRetry() {
  // A journal that cannot be reached loses the line; the run goes on.
  sd_journal_send("MESSAGE=Retrying recognition after a repeated word run", "PRIORITY=%d", LOG_INFO,
                  "SUBSYSTEM=%s", kSubsystem, "CATEGORY=%s", kCategory, nullptr);
}

}  // namespace dictation
