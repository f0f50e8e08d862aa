/*
 * Converts text among UTF-8, UTF-16 and arrays of Unicode scalars, returning nullopt when the
 * input to be decoded is malformed. The decoders walk their input and hand each scalar to a sink
 * lambda, and the public functions point that sink at an encoder or a push_back. UTF-8 is read
 * with ICU's U8_NEXT, and the encoders write bytes or units by hand. Encoding from scalars cannot
 * fail, because values that are not scalars are dropped instead.
 */
#include "tumarly_text/Utf.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace text_core {
namespace {

// Decodes one scalar at `i`, strictly; negative on a malformed sequence.
template <typename Sink>
bool DecodeUtf8(std::string_view utf8, Sink&& sink) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = static_cast<int32_t>(utf8.size());
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // U8_NEXT reads the whole sequence at i and moves i past it. It sets c negative on an overlong
    // form, an encoded surrogate, a stray continuation byte or a truncated sequence.
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
    sink(static_cast<char32_t>(c));
  }
  return true;
}

// A value above U+FFFF becomes a lead and a trail surrogate. Its one caller here, ScalarsToUtf16,
// passes only values that IsScalar accepts.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0xFFFF) {
    out.push_back(static_cast<char16_t>(U16_LEAD(c)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// Picks 1 to 4 bytes by range, so U+1F600 takes the last branch and writes F0 9F 98 80, the bytes
// the tests expect. Inputs must be scalars, which ScalarsToUtf8 checks and DecodeUtf16 guarantees.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Rejects values past U+10FFFF and surrogates, the code points that no UTF encoding can carry.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && !IsSurrogate(c); }

// Walks UTF-16 units as scalars; false on a lone surrogate.
template <typename Sink>
bool DecodeUtf16(std::u16string_view units, Sink&& sink) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (IsHighSurrogate(u)) {
      // A high surrogate at the end, or one followed by anything but a low surrogate, fails the
      // whole decode.
      if (i + 1 >= units.size() || !IsLowSurrogate(units[i + 1])) return false;
      sink(static_cast<char32_t>(U16_GET_SUPPLEMENTARY(u, units[i + 1])));
      ++i;
    } else if (IsLowSurrogate(u)) {
      // A low surrogate with no high surrogate before it is malformed.
      return false;
    } else {
      sink(u);
    }
  }
  return true;
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  // Word lists of several megabytes pass through here at start, so write into a buffer
  // sized once (never more units than bytes) and copy ASCII runs without decoding.
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // One unit per input byte is an upper bound: one-, two- and three-byte sequences each give one
  // unit, and four-byte sequences give two.
  std::u16string out(utf8.size(), u'\0');
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  char16_t* units = out.data();
  std::size_t n = 0;
  int32_t i = 0;
  while (i < length) {
    if (s[i] < 0x80) {
      units[n++] = s[i++];
      continue;
    }
    // Two-byte letters (Cyrillic, Latin with diacritics): C2..DF never start an overlong form.
    if (s[i] >= 0xC2 && s[i] <= 0xDF && i + 1 < length && (s[i + 1] & 0xC0) == 0x80) {
      // Takes the low 5 bits of the lead and the low 6 bits of the continuation, so C3 A4 gives
      // (0x03 << 6) | 0x24 = 0xE4.
      units[n++] = static_cast<char16_t>(((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    UChar32 c;
    // Everything else goes through the strict decoder, which rejects it when malformed. That
    // includes a C2..DF lead with no continuation byte, such as D2 41.
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    if (c > 0xFFFF) {
      units[n++] = static_cast<char16_t>(U16_LEAD(c));
      units[n++] = static_cast<char16_t>(U16_TRAIL(c));
    } else {
      units[n++] = static_cast<char16_t>(c);
    }
  }
  // Trims the buffer to the units actually written.
  out.resize(n);
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  // Two bytes per unit covers ASCII and two-byte letters; longer output simply grows the string.
  out.reserve(units.size() * 2);
  if (!DecodeUtf16(units, [&](char32_t c) { AppendUtf8(out, c); })) return std::nullopt;
  return out;
}

std::optional<std::u32string> Utf8ToScalars(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  if (!DecodeUtf8(utf8, [&](char32_t c) { out.push_back(c); })) return std::nullopt;
  return out;
}

std::optional<std::u32string> Utf16ToScalars(std::u16string_view units) {
  std::u32string out;
  out.reserve(units.size());
  if (!DecodeUtf16(units, [&](char32_t c) { out.push_back(c); })) return std::nullopt;
  return out;
}

std::string ScalarsToUtf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size() * 2);
  for (char32_t c : scalars) {
    // Values that are not scalars are skipped without any error, so the output can hold fewer
    // characters than the input.
    if (IsScalar(c)) AppendUtf8(out, c);
  }
  return out;
}

std::u16string ScalarsToUtf16(std::u32string_view scalars) {
  std::u16string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) {
    if (IsScalar(c)) AppendUtf16(out, c);
  }
  return out;
}

// Counts the UTF-16 units the scalars would take, so "a" followed by U+1F600 gives 1 + 2 = 3.
std::size_t Utf16Length(std::u32string_view scalars) {
  std::size_t n = 0;
  for (char32_t c : scalars) n += Utf16Length(c);
  return n;
}

}  // namespace text_core
