#include "DictationLog.h"

#include "platform/bundle/BundleIdentifiers.h"

namespace tumarly {

// Built on the first call and shared by every later call, through a function-local static.
const platform::Journal& dictationLog() {
  static const platform::Journal journal(platform::kBundleIdentifier, "Dictation");
  return journal;
}

}  // namespace tumarly
