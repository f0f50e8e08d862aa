#include "KazakhCase.h"

#include <algorithm>

#include "mapping_kernel/Rules.h"
#include "tumarly_text/Case.h"

namespace ustin::kazakh_case {
namespace {

bool IsAscii(char32_t c) { return c < 0x80; }

std::u32string UpperOne(char32_t scalar, Script script) {
  if (script == Script::latin) {
    if (const char32_t upper = mapping_kernel::KazakhLatinUpper(scalar)) return {upper};
  }
  if (IsAscii(scalar)) {
    return {scalar >= U'a' && scalar <= U'z' ? scalar - 0x20 : scalar};
  }
  return text_core::UpperOf(scalar);
}

}  // namespace

bool IsCapital(char32_t scalar) {
  if (IsAscii(scalar)) return scalar >= U'A' && scalar <= U'Z';
  return text_core::LowerOf(scalar) != std::u32string(1, scalar);
}

std::u32string UpperFirst(std::u32string_view text, Script script) {
  if (text.empty()) return {};
  return UpperOne(text.front(), script) + std::u32string(text.substr(1));
}

std::u32string Upper(std::u32string_view text, Script script) {
  if (script != Script::latin) return text_core::ToUpper(text);
  std::u32string kazakh(text);
  for (char32_t& c : kazakh) {
    if (const char32_t upper = mapping_kernel::KazakhLatinUpper(c)) c = upper;
  }
  return text_core::ToUpper(kazakh);
}

void AppendLower(char32_t scalar, Script script, std::u32string& out) {
  if (script == Script::latin) {
    if (const char32_t lower = mapping_kernel::KazakhLatinLower(scalar)) {
      out.push_back(lower);
      return;
    }
  }
  if (IsAscii(scalar)) {
    out.push_back(scalar >= U'A' && scalar <= U'Z' ? scalar + 0x20 : scalar);
    return;
  }
  out += text_core::LowerOf(scalar);
}

void LowerToken(std::u32string_view token, std::u32string& out) {
  out.clear();
  if (std::all_of(token.begin(), token.end(), IsAscii)) {
    for (char32_t c : token) out.push_back(c >= U'A' && c <= U'Z' ? c + 0x20 : c);
    return;
  }
  out = text_core::ToLower(token);
}

}  // namespace ustin::kazakh_case
