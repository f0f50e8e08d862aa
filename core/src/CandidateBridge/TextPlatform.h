#pragma once

#include <cstddef>

#include "CandidateBridge/WideText.h"

namespace text_platform {

// Changes the case of the first `count` units in place, one unit at a time: a unit whose
// full case mapping is not a single unit stays, and U+0130 is never lowered.
void ChangeCase(desktop_core::WideText& text, std::size_t count, bool upper);

// One unit under the same rule.
char16_t LowerUnit(char16_t unit);
char16_t UpperUnit(char16_t unit);

bool EqualIgnoringCase(desktop_core::WideView a, desktop_core::WideView b);

}  // namespace text_platform
