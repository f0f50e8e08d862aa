#pragma once

#include <cstddef>

#include "CandidateBridge/Script.h"
#include "CandidateBridge/WideText.h"

namespace text_platform {

// Changes the case of the first `count` units in place, one unit at a time: a unit whose
// full case mapping is not a single unit stays, and U+0130 is never lowered.
void ChangeCase(desktop_core::WideText& text, std::size_t count, bool upper);

// One unit under the same rule.
char16_t LowerUnit(char16_t unit);
char16_t UpperUnit(char16_t unit);

bool EqualIgnoringCase(desktop_core::WideView a, desktop_core::WideView b);

// The same rules for text written in `script`: Latin follows the Kazakh pairs I/ı and İ/i
// (as both mapping engines do), the other scripts the rules above. Every place that lowers,
// raises or compares the spelling of a word in a script goes through these.
char16_t LowerUnit(char16_t unit, desktop_core::Script script);
char16_t UpperUnit(char16_t unit, desktop_core::Script script);
void ChangeCase(desktop_core::WideText& text, std::size_t count, bool upper,
                desktop_core::Script script);
bool EqualIgnoringCase(desktop_core::WideView a, desktop_core::WideView b,
                       desktop_core::Script script);

}  // namespace text_platform
