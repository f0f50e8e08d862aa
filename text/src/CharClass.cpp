/*
 * Classifies code points with ICU. The general-category tests check the code point's category bit
 * against a mask, while the alphabetic and combining-mark tests also use ICU's Alphabetic
 * property.
 */
#include "tumarly_text/CharClass.h"

#include <unicode/uchar.h>

namespace text_core {
namespace {

uint32_t Mask(char32_t c) { return U_GET_GC_MASK(static_cast<UChar32>(c)); }

}  // namespace

bool IsLetter(char32_t c) { return (Mask(c) & U_GC_L_MASK) != 0; }
bool IsNonBase(char32_t c) { return (Mask(c) & U_GC_M_MASK) != 0; }
bool IsDecimalDigit(char32_t c) { return (Mask(c) & U_GC_ND_MASK) != 0; }
bool IsUpperCase(char32_t c) { return (Mask(c) & U_GC_LU_MASK) != 0; }

bool IsWhitespaceOrNewline(char32_t c) {
  // The controls U+0009 to U+000D and U+0085 are not in category Z, so they are tested by value.
  return (c >= 0x09 && c <= 0x0D) || c == 0x85 || (Mask(c) & U_GC_Z_MASK) != 0;
}

bool IsAlphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

bool IsCombiningMark(char32_t c) {
  return c >= 0x300 && (Mask(c) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0 && !IsAlphabetic(c);
}

}  // namespace text_core
