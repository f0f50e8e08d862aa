#pragma once

#include <string>
#include <string_view>

#include "ustin/Types.h"

// Case changes of the module in the invariant locale, except that Latin-script text follows
// the Kazakh pairs I/ı and İ/i.
namespace ustin::kazakh_case {

// Lowering changes the scalar: it is a capital.
bool IsCapital(char32_t scalar);

std::u32string UpperFirst(std::u32string_view text, Script script);
std::u32string Upper(std::u32string_view text, Script script);

// The lower case of one scalar as one scalar, so that positions in lowered text stay
// positions in the text ("İ" would otherwise lower to "i" and a combining dot).
char32_t LowerOne(char32_t scalar, Script script);

// The lower case of one scalar appended to `out`.
void AppendLower(char32_t scalar, Script script, std::u32string& out);

// Lower case of a typed token, where codes are looked up; codes are ASCII.
void LowerToken(std::u32string_view token, std::u32string& out);

}  // namespace ustin::kazakh_case
