#pragma once

#include "CandidateBridge/Script.h"
#include "CandidateBridge/WideText.h"
#include "mapping_kernel/Rules.h"

namespace candidate_core {

// U+0674, written before a front-vowel word in the Arabic-based script.
inline constexpr char16_t kHighHamza = static_cast<char16_t>(mapping_kernel::kHighHamza);

// Whether a spelling begins with the literal units typed so far, ignoring case; in the
// Arabic-based script a leading high hamza on either side does not count.
bool MatchesDirectPrefix(desktop_core::WideView spelling, desktop_core::WideView prefix,
                         desktop_core::Script script);

}  // namespace candidate_core
