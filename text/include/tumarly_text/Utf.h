#pragma once

#include <optional>
#include <string>
#include <string_view>

// Strict conversions between UTF-8, UTF-16 and Unicode scalars. "Strict" means every
// malformed sequence (overlong forms, encoded surrogates, stray bytes, lone surrogates)
// makes the whole conversion fail, so callers can tell invalid text from empty text.
namespace text_core {

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view units);

std::optional<std::u32string> Utf8ToScalars(std::string_view utf8);
std::optional<std::u32string> Utf16ToScalars(std::u16string_view units);

// Scalars are valid by construction in the core module; a value that is not a scalar
// (a surrogate or above U+10FFFF) is skipped.
std::string ScalarsToUtf8(std::u32string_view scalars);
std::u16string ScalarsToUtf16(std::u32string_view scalars);

// UTF-16 length of a scalar or a scalar text.
constexpr std::size_t Utf16Length(char32_t scalar) { return scalar > 0xFFFF ? 2 : 1; }
std::size_t Utf16Length(std::u32string_view scalars);

constexpr bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
// The scalar of a high and a low surrogate.
constexpr char32_t ScalarOfSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace text_core
