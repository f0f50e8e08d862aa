/*
 * Checks UTF-8 strictly and builds a transcript's canonical text. Decode makes one pass, refusing
 * malformed, overlong, truncated or barred code points and noting any Cyrillic. Canonical trims
 * the outer blanks and refuses text with no Cyrillic.
 */
#include "Text.h"

#include <cstdint>

namespace dybys {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Tab, line feed and carriage return are the only controls allowed.
bool Refused(char32_t c) {
  if (c < 0x20) return c != 0x09 && c != 0x0A && c != 0x0D;
  if (c == 0x7F) return true;
  if (c >= 0x80 && c <= 0x9F) return true;      // C1 controls
  if (c >= 0xD800 && c <= 0xDFFF) return true;  // surrogates
  if (c >= 0x202A && c <= 0x202E) return true;  // embeddings and overrides
  if (c >= 0x2066 && c <= 0x2069) return true;  // isolates
  return c > kLastCodePoint;
}

bool Blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

Decoded Decode(std::string_view text) {
  Decoded result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned lead = bytes[i];
    std::size_t length;
    char32_t c;
    char32_t smallest;
    if (lead < 0x80) {
      length = 1, c = lead, smallest = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, smallest = 0x10000;
    } else {
      return {};
    }
    if (length > size - i) return {};
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return {};
      c = (c << 6) | (next & 0x3F);
    }
    // smallest rejects overlong forms. Example: D0 B6 gives (0x10<<6)|0x36 = 0x436, which lies in
    // the Cyrillic range.
    if (c < smallest || Refused(c)) return {};
    if (c >= 0x0400 && c <= 0x052F) result.cyrillic = true;
    i += length;
  }
  result.valid = true;
  return result;
}

bool ValidUtf8(std::string_view text) { return Decode(text).valid; }

// out is empty on false. Empty or all-blank text gives true with out empty.
bool Canonical(std::string_view raw, std::string& out) {
  out.clear();
  const Decoded decoded = Decode(raw);
  if (!decoded.valid) return false;
  std::size_t begin = 0;
  std::size_t end = raw.size();
  while (begin < end && Blank(raw[begin])) ++begin;
  while (end > begin && Blank(raw[end - 1])) --end;
  if (begin == end) return true;
  if (!decoded.cyrillic) return false;
  out.assign(raw.substr(begin, end - begin));
  return true;
}

}  // namespace dybys
