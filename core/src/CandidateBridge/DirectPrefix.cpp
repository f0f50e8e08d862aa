/*
 * Tests whether a spelling begins with the literal units typed so far, comparing
 * case-insensitively under the script's own case rules.
 */
#include "CandidateBridge/DirectPrefix.h"

#include "CandidateBridge/TextPlatform.h"

namespace candidate_core {

bool MatchesDirectPrefix(desktop_core::WideView spelling, desktop_core::WideView prefix,
                         desktop_core::Script script) {
  if (script == desktop_core::Script::arabic) {
    // One leading high hamza is dropped on each side, so a prefix typed with or without it matches
    // either form of the spelling.
    if (spelling.starts_with(kHighHamza)) spelling.remove_prefix(1);
    if (prefix.starts_with(kHighHamza)) prefix.remove_prefix(1);
  }
  if (prefix.empty()) return true;
  if (spelling.size() < prefix.size()) return false;
  return text_platform::EqualIgnoringCase(spelling.substr(0, prefix.size()), prefix, script);
}

}  // namespace candidate_core
