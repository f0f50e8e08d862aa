/*
 * Carries out the module's case changes: Latin-script scalars first try the kernel's Kazakh pairs,
 * ASCII scalars use the kernel's ASCII tables, and everything else falls back to text_core's
 * invariant mappings.
 */
#include "KazakhCase.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "mapping_kernel/Rules.h"
#include "tumarly_text/Case.h"

namespace ustin::kazakh_case {
namespace {

bool IsAscii(char32_t c) { return c < 0x80; }

std::u32string UpperOne(char32_t scalar, Script script) {
  if (script == Script::latin) {
    // The Kazakh pairs are checked before ASCII, so I/ı and İ/i win in Latin script.
    if (const char32_t upper = mapping_kernel::KazakhLatinUpper(scalar)) return {upper};
  }
  if (IsAscii(scalar)) {
    return {mapping_kernel::AsciiUpper(scalar)};
  }
  return text_core::UpperOf(scalar);
}

}  // namespace

bool IsCapital(char32_t scalar) {
  if (IsAscii(scalar)) return mapping_kernel::IsAsciiCapital(scalar);
  // A non-ASCII scalar is a capital when its full lower case differs from itself.
  return text_core::LowerOf(scalar) != std::u32string(1, scalar);
}

std::u32string UpperFirst(std::u32string_view text, Script script) {
  if (text.empty()) return {};
  return UpperOne(text.front(), script) + std::u32string(text.substr(1));
}

std::u32string Upper(std::u32string_view text, Script script) {
  // Latin text has the Kazakh pairs upper-cased scalar by scalar first, so the invariant ToUpper
  // only sees them already upper-cased.
  if (script != Script::latin) return text_core::ToUpper(text);
  std::u32string kazakh(text);
  for (char32_t& c : kazakh) {
    if (const char32_t upper = mapping_kernel::KazakhLatinUpper(c)) c = upper;
  }
  return text_core::ToUpper(kazakh);
}

char32_t LowerOne(char32_t scalar, Script script) {
  if (script == Script::latin) {
    if (const char32_t lower = mapping_kernel::KazakhLatinLower(scalar)) return lower;
  }
  const std::u32string full = text_core::LowerOf(scalar);
  // When the full lower case takes more than one scalar, the simple one-to-one u_tolower mapping
  // is used instead, keeping the result one scalar.
  return full.size() == 1 ? full[0]
                          : static_cast<char32_t>(u_tolower(static_cast<UChar32>(scalar)));
}

void AppendLower(char32_t scalar, Script script, std::u32string& out) {
  if (script == Script::latin) {
    if (const char32_t lower = mapping_kernel::KazakhLatinLower(scalar)) {
      out.push_back(lower);
      return;
    }
  }
  if (IsAscii(scalar)) {
    out.push_back(mapping_kernel::AsciiLower(scalar));
    return;
  }
  out += text_core::LowerOf(scalar);
}

void LowerToken(std::u32string_view token, std::u32string& out) {
  out.clear();
  // All-ASCII tokens, as codes are, skip the full lowering.
  if (std::all_of(token.begin(), token.end(), IsAscii)) {
    for (char32_t c : token) out.push_back(mapping_kernel::AsciiLower(c));
    return;
  }
  out = text_core::ToLower(token);
}

}  // namespace ustin::kazakh_case
