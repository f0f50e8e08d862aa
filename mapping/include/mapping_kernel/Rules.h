#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tumarly_text/Script.h"

// The fixed codes, letters and texts that both mapping engines read the same way.
namespace mapping_kernel {

using text_core::Script;

inline constexpr std::size_t kMaxCodeLength = 8;
inline constexpr std::size_t kMappingFieldCount = 4;

inline constexpr char32_t kApostrophe = U'\'';
inline constexpr char32_t kHighHamza = U'\u0674';

// Codes are compared as stored, in lower case.
inline constexpr std::array<std::string_view, 4> kFrontCodes = {"ae", "oe", "ue", "i"};
inline constexpr std::array<std::string_view, 6> kBlockingCodes = {"e", "eh", "g", "k", "gh", "q"};
inline constexpr std::array<std::string_view, 12> kLoanwordCodes = {
    "~b", "~s", "eh", "shch", "ts", "c", "v", "ii", "yi", "x", "h", "hh"};

struct VowelPair {
  std::string_view back;
  std::string_view front;
};
inline constexpr std::array<VowelPair, 4> kVowelPairs = {
    {{"a", "ae"}, {"o", "oe"}, {"uu", "ue"}, {"y", "i"}}};

// Same text in every issue: 32 UTF-16 units.
inline constexpr std::u32string_view kIssueReason =
    U"字母对应有歧义、外来词或旧编码；请核对 / Тексеріңіз";

// Codes are ASCII; their case changes need no Unicode tables.
inline constexpr char32_t kAsciiCaseOffset = U'a' - U'A';
constexpr bool IsAsciiCapital(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr char32_t AsciiUpper(char32_t c) {
  return c >= U'a' && c <= U'z' ? c - kAsciiCaseOffset : c;
}
constexpr char32_t AsciiLower(char32_t c) { return IsAsciiCapital(c) ? c + kAsciiCaseOffset : c; }

// A code is 1 to kMaxCodeLength of "a".."z" and "~".
constexpr bool IsCodeCharacter(char32_t c) { return (c >= U'a' && c <= U'z') || c == U'~'; }

// True when the code's characters equal the ASCII text.
template <typename View>
bool SameCode(View code, std::string_view ascii) {
  if (code.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (code[i] != static_cast<unsigned char>(ascii[i])) return false;
  }
  return true;
}

template <typename View, std::size_t N>
bool AmongCodes(View code, const std::array<std::string_view, N>& list) {
  for (std::string_view listed : list) {
    if (SameCode(code, listed)) return true;
  }
  return false;
}

// A letter of the source script: a word starts with one and runs over letters and marks.
bool WordChar(char32_t c, Script script);

// The punctuation exchange of conversion; other characters come back as they are.
char32_t ExchangePunctuation(char32_t c, Script source, Script target);

// General category Ll. Decides whether a capital starts a word or the word is all capitals.
bool IsLowerCaseLetter(char32_t c);

// In the Kazakh Latin alphabet "I" is the capital of "ı" and "İ" that of "i"; the invariant
// locale pairs "I" with "i". Nothing for any other character.
char32_t KazakhLatinLower(char32_t c);
char32_t KazakhLatinUpper(char32_t c);

// General category Cc: a spelling with one would put a control or line break into documents.
bool IsControl(char32_t c);

// Arabic-script letters that the reading of an Arabic-script word looks at.
namespace arabic {
inline constexpr char32_t kHamza = U'\u0621';
bool IsFrontMarker(char32_t c);
bool IsBackVowel(char32_t c);
bool IsBackConsonant(char32_t c);
// The letter a ligature U+0675..U+0678 stands for, or 0.
char32_t LigatureBase(char32_t c);
}  // namespace arabic

}  // namespace mapping_kernel
