#include "DictationLog.h"

#include "platform/journal/Journal.h"

namespace dictation {

void LogRetry() {
  // The input method's bundle identifier, a build setting, is the subsystem.
  static const platform::Journal journal(TUMARLY_BUNDLE_IDENTIFIER, "Dictation");
  journal.info("Retrying recognition after a repeated word run");
}

}  // namespace dictation
