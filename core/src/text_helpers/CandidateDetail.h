#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text_helpers/WideText.h"

namespace candidate_detail {

// Pieces between separators, empty pieces kept; empty text gives one empty piece.
std::vector<desktop_core::WideView> Split(desktop_core::WideView text, char16_t separator);

// The field test of the lexicon text format: paired surrogates, no unit below U+0020 nor
// U+007F, at most `maximum` units, and not empty unless allowed.
bool Field(desktop_core::WideView text, std::size_t maximum, bool emptyAllowed);

// The value in decimal, without leading zeros.
void AppendDecimal(desktop_core::WideText& out, std::uint64_t value);

}  // namespace candidate_detail
