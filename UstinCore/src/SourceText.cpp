/*
 * Reads canonical pairs (script, base scalar, mark scalar, composed scalar) from a tab-separated
 * resource and uses them to compose text. view replaces each listed base-and-mark pair with its
 * composed scalar. It also records where each output scalar starts in the input, so callers can
 * compare composed text and map results back to the original.
 */
#include "ustin/SourceText.h"

#include <cstdint>
#include <optional>

#include "Fields.h"
#include "tumarly_text/Utf.h"

namespace ustin {
namespace {

constexpr std::size_t kPairFieldCount = 4;
constexpr char32_t kMaxScalar = 0x10FFFF;
constexpr const char* kEmptyMessage = "Empty canonical pair resource";
constexpr const char* kInvalidMessage = "Invalid canonical pair resource";

std::optional<Script> ScriptField(std::u32string_view field) {
  if (field == U"LATIN") return Script::latin;
  if (field == U"CYRILLIC") return Script::cyrillic;
  return std::nullopt;
}

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// Hexadecimal digits, optionally after one "+" that stored files may carry; a second sign,
// a minus, a prefix, a space or a value past 32 bits fails.
std::optional<char32_t> ScalarField(std::u32string_view field) {
  if (field.starts_with(U'+')) field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char32_t c : field) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checked after every digit, so the 64-bit value never overflows; leading zeros are accepted
    // at any length.
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (value > kMaxScalar || text_core::IsSurrogate(static_cast<char32_t>(value)))
    return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

std::size_t SourceText::PairHash::operator()(const Pair& pair) const {
  // Each scalar fits in 21 bits, since the maximum is 0x10FFFF, so script, base and mark land in
  // separate bit ranges and distinct pairs give distinct keys.
  const std::uint64_t key = (static_cast<std::uint64_t>(text_core::RawValue(pair.script)) << 42) ^
                            (static_cast<std::uint64_t>(pair.base) << 21) ^ pair.mark;
  return std::hash<std::uint64_t>{}(key);
}

SourceText::SourceText(std::u32string_view resource) {
  const std::vector<std::u32string> rows = lines(resource);
  // lines drops blank and comment lines, so a resource holding only those counts as empty too.
  if (rows.empty()) throw LinguisticError::invalid(kEmptyMessage);
  for (const std::u32string& row : rows) {
    const std::vector<std::u32string_view> fields = SplitFields(row);
    if (fields.size() != kPairFieldCount) throw LinguisticError::invalid(kInvalidMessage);
    const std::optional<Script> script = ScriptField(fields[0]);
    const std::optional<char32_t> base = ScalarField(fields[1]);
    const std::optional<char32_t> mark = ScalarField(fields[2]);
    const std::optional<char32_t> composed = ScalarField(fields[3]);
    if (!script || !base || !mark || !composed) throw LinguisticError::invalid(kInvalidMessage);
    // A repeated script, base and mark throws even when the composed scalar is the same.
    if (!pairs_.emplace(Pair{*script, *base, *mark}, *composed).second) {
      throw LinguisticError::invalid(kInvalidMessage);
    }
  }
}

// boundaries has one more entry than scalars: entry k is where scalar k starts in text, and the
// last entry is text.size(). Example: with a pair (b, m) → c, text [b, m, x] gives scalars [c, x]
// and boundaries [0, 2, 3].
SourceView SourceText::view(std::u32string_view text, Script script) const {
  SourceView result;
  result.scalars.reserve(text.size());
  result.boundaries.reserve(text.size() + 1);
  result.boundaries.push_back(0);
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 1 < text.size()) {
      const auto found = pairs_.find(Pair{script, text[i], text[i + 1]});
      // A pair directly followed by another mark is left decomposed.
      const bool markFollows = i + 2 < text.size() && combiningMark(text[i + 2]);
      if (found != pairs_.end() && !markFollows) {
        result.scalars.push_back(found->second);
        result.boundaries.push_back(i + 2);
        i += 2;
        continue;
      }
    }
    result.scalars.push_back(text[i]);
    result.boundaries.push_back(i + 1);
    ++i;
  }
  return result;
}

}  // namespace ustin
