/*
 * Helpers for UTF-16 lexicon text. Split cuts a line into fields, Field checks each field's length
 * and code units, and AppendDecimal writes numbers back out as digits.
 */
#include "text_helpers/CandidateDetail.h"

#include <string>

#include "tumarly_text/Utf.h"

namespace candidate_detail {

std::vector<desktop_core::WideView> Split(desktop_core::WideView text, char16_t separator) {
  std::vector<desktop_core::WideView> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The piece after the last separator is always pushed. So "a,,b" split on ',' gives "a", "",
  // "b", and "a," ends with an empty piece.
  pieces.push_back(text.substr(start));
  return pieces;
}

bool Field(desktop_core::WideView text, std::size_t maximum, bool emptyAllowed) {
  if (text.empty() && !emptyAllowed) return false;
  if (text.size() > maximum) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x20 || u == 0x7F) return false;
    if (!text_core::IsSurrogate(u)) continue;  // the common case, one comparison
    if (text_core::IsHighSurrogate(u)) {
      if (i + 1 >= text.size() || !text_core::IsLowSurrogate(text[i + 1])) return false;
      // Steps over the low half just checked, so a low surrogate reaches the branch below only
      // when no high one comes before it.
      ++i;
    } else if (text_core::IsLowSurrogate(u)) {
      return false;
    }
  }
  return true;
}

void AppendDecimal(desktop_core::WideText& out, std::uint64_t value) {
  // The ASCII digits '0'..'9' have the same values as UTF-16 units, so each char widens unchanged;
  // a value of 0 writes "0".
  for (char digit : std::to_string(value)) out.push_back(static_cast<char16_t>(digit));
}

}  // namespace candidate_detail
