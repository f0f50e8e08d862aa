#pragma once

// Character classes from ICU's general categories and properties.
namespace text_core {

bool IsLetter(char32_t c);               // general category L*
bool IsNonBase(char32_t c);              // general category M* (Mn, Mc, Me)
bool IsDecimalDigit(char32_t c);         // general category Nd
bool IsWhitespaceOrNewline(char32_t c);  // Z*, U+0009..U+000D and U+0085
bool IsAlphabetic(char32_t c);           // the Alphabetic property
bool IsUpperCase(char32_t c);            // general category Lu
// U+0300 or above, non-spacing or enclosing mark, not alphabetic.
bool IsCombiningMark(char32_t c);

}  // namespace text_core
