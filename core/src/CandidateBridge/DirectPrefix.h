#pragma once

#include "CandidateBridge/Script.h"
#include "CandidateBridge/WideText.h"

namespace candidate_core {

// U+0674, written before a front-vowel word in the Arabic-based script.
inline constexpr char16_t kHighHamza = u'\u0674';

// Whether a spelling begins with the literal units typed so far, ignoring case; in the
// Arabic-based script a leading high hamza on either side does not count.
bool MatchesDirectPrefix(desktop_core::WideView spelling, desktop_core::WideView prefix,
                         desktop_core::Script script);

}  // namespace candidate_core
