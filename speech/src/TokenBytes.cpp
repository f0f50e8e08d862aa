/*
 * Rewrites a tokens file so that tokens whose bytes are not whole UTF-8 survive as private-use
 * characters, and turns those characters back into bytes in decoded text. DeriveTokens splits the
 * file into lines, base64-decodes the part before each line's last space and tests it with
 * IsWholeUtf8. When the test fails, each byte b becomes the character kTokenByteBase + b, which is
 * encoded as UTF-8 and then base64. RestoreTokenBytes walks text with the same strict ScalarAt
 * decoder and replaces each such character by its byte.
 */
#include "TokenBytes.h"

#include <array>
#include <cstdint>

#include "tumarly_text/Utf.h"

namespace dybys {
namespace {

// The position of a character in this alphabet is its 6-bit value: 'A' is 0 and '/' is 63.
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::optional<std::string> DecodeBase64(std::string_view text) {
  // Every byte outside the alphabet maps to -1, so any stray byte makes decoding fail, including
  // an '=' that is not at the very end.
  std::array<int, 256> value{};
  value.fill(-1);
  for (std::size_t i = 0; i < kBase64.size(); ++i)
    value[static_cast<unsigned char>(kBase64[i])] = int(i);
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string bytes;
  std::uint32_t bits = 0;
  // held counts the bits in `bits` not yet emitted. Only the low held+8 bits matter, so older bits
  // may shift off the top of the unsigned word.
  int held = 0;
  for (const char c : text) {
    const int v = value[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    // Example "TW": T=19 and then W=22 give bits=1238 and held=12, so (1238>>4)&0xFF = 77 ('M') is
    // emitted and 4 bits stay held. Fewer than 8 leftover bits at the end are dropped, so "TQ=="
    // yields only "M".
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  return bytes;
}

// Each group of three bytes becomes four characters, and a tail of one or two bytes is padded with
// '=' to four.
std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  std::size_t i = 0;
  // Written as i + 2 < size rather than i < size - 2, so that sizes 0 and 1 cannot wrap around.
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                            static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    // The shifts take the four 6-bit groups of the 24-bit word, most significant first.
    for (int shift : {18, 12, 6, 0}) text.push_back(kBase64[(n >> shift) & 0x3F]);
  }
  // Example for a lone 'M' (0x4D): n=0x4D0000 gives 'T' (19) and 'Q' (16), then "==", so the
  // result is "TQ==".
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    text.push_back(kBase64[(n >> 18) & 0x3F]);
    text.push_back(kBase64[(n >> 12) & 0x3F]);
    text.push_back(i + 1 < bytes.size() ? kBase64[(n >> 6) & 0x3F] : '=');
    text.push_back('=');
  }
  return text;
}

// The scalar at `at` and its length in bytes; none for ill-formed UTF-8.
std::optional<std::pair<char32_t, std::size_t>> ScalarAt(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller must keep at below s.size(), because the first byte is read unchecked.
  const unsigned char first = b(at);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (first < 0x80) return std::pair<char32_t, std::size_t>{first, 1};
  // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    c = first & 0x1F;
    least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    c = first & 0x0F;
    least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    c = first & 0x07;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of s is ill-formed.
  if (at + length > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b(at + i) & 0x3F);
  }
  // least rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800. The upper
  // bound rejects F4 90 80 80, which decodes to 0x110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair<char32_t, std::size_t>{c, length};
}

}  // namespace

// Empty input counts as whole UTF-8.
bool IsWholeUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto scalar = ScalarAt(bytes, at);
    if (!scalar) return false;
    at += scalar->second;
  }
  return true;
}

// Every output line ends in '\n', including a last input line that had none. Empty lines are kept.
std::optional<std::string> DeriveTokens(std::string_view tokens) {
  std::string derived;
  while (!tokens.empty()) {
    const std::size_t end = tokens.find('\n');
    std::string_view line = tokens.substr(0, end);
    tokens.remove_prefix(end == std::string_view::npos ? tokens.size() : end + 1);
    // The id follows the last space, so everything before it is taken as the base64 token.
    const std::size_t space = line.rfind(' ');
    if (space != std::string_view::npos) {
      const std::optional<std::string> bytes = DecodeBase64(line.substr(0, space));
      // A single token that is not base64 fails the whole file.
      if (!bytes) return std::nullopt;
      if (!IsWholeUtf8(*bytes)) {
        std::u32string characters;
        for (const char byte : *bytes)
          characters.push_back(kTokenByteBase + static_cast<unsigned char>(byte));
        derived += EncodeBase64(text_core::ScalarsToUtf8(characters));
        // substr(space) keeps the separating space along with the id.
        derived += line.substr(space);
        derived += '\n';
        continue;
      }
    }
    // Lines with no space, and tokens that are already whole UTF-8, are copied byte for byte.
    derived += line;
    derived += '\n';
  }
  return derived;
}

std::string RestoreTokenBytes(std::string_view text) {
  std::string restored;
  // Each byte character takes four bytes and becomes one, so the output never outgrows the input.
  restored.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto scalar = ScalarAt(text, at);
    // Only the 256 scalars U+F0000-U+F00FF are turned back into bytes.
    if (scalar && scalar->first >= kTokenByteBase && scalar->first <= kTokenByteBase + 0xFF) {
      restored.push_back(static_cast<char>(scalar->first - kTokenByteBase));
      at += scalar->second;
      continue;
    }
    // An ill-formed byte is copied alone and scanning resumes at the next byte, so text that is
    // not UTF-8 passes through unchanged.
    const std::size_t length = scalar ? scalar->second : 1;
    restored.append(text.substr(at, length));
    at += length;
  }
  return restored;
}

}  // namespace dybys
