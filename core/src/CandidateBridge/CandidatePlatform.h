#pragma once

#include <cstddef>

#include "CandidateBridge/Script.h"
#include "CandidateBridge/WideText.h"

namespace candidate_platform {

// Most units ClassifyLetters examines at once.
inline constexpr std::size_t kMaxClassifiedUnits = 64;

desktop_core::WideText Lower(desktop_core::WideView text);
// Text written in `script`; Latin lowers under the Kazakh pairs.
desktop_core::WideText Lower(desktop_core::WideView text, desktop_core::Script script);

// flags[i] = unit i is a letter (general category L*). False, with nothing written, for a
// null argument or a count above kMaxClassifiedUnits.
bool ClassifyLetters(const char16_t* units, std::size_t count, bool* flags);

bool IsLetterUnit(char16_t unit);

desktop_core::WideText InvalidLexiconRow(std::size_t line);

}  // namespace candidate_platform
