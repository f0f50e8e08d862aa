#pragma once

#include <string>
#include <string_view>

// Full Unicode case mapping in the fixed POSIX English locale, never the user's locale.
namespace text_core {

inline constexpr const char* kInvariantLocale = "en_US_POSIX";

std::u16string ToUpper(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);
std::u32string ToUpper(std::u32string_view text);
std::u32string ToLower(std::u32string_view text);

// One code point mapped alone; the mapping may give more than one code point ("ß" → "SS").
std::u32string UpperOf(char32_t scalar);
std::u32string LowerOf(char32_t scalar);

}  // namespace text_core
