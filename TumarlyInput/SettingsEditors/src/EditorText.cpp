/*
 * Text helpers for editor fields: trimming, lower-casing, Unicode composition and a control-byte
 * check on UTF-8 strings. Each transforming helper returns its input unchanged when it is not
 * valid UTF-8 or when the conversion fails.
 */
#include "SettingsEditors/EditorText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>

#include "Settings/CanonicalText.h"
#include "tumarly_text/Utf.h"

namespace tumarly::editor_text {

namespace {

bool isTrimmed(char32_t c) {
  // Tab, LF through CR and NEL count as space here, besides the Unicode space, line and paragraph
  // separators.
  if (c == U'\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
  const std::uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_ZS_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK)) != 0;
}

}  // namespace

std::string trimmed(std::string_view utf8) {
  const std::optional<std::u32string> scalars = text_core::Utf8ToScalars(utf8);
  if (!scalars) return std::string(utf8);
  const auto first = std::find_if_not(scalars->begin(), scalars->end(), isTrimmed);
  const auto last = std::find_if_not(scalars->rbegin(), scalars->rend(), isTrimmed).base();
  // An all-space string leaves first at or past last and becomes empty; "  ab " keeps just "ab".
  if (first >= last) return {};
  return text_core::ScalarsToUtf8(
      std::u32string_view(&*first, static_cast<std::size_t>(last - first)));
}

std::string lowerCased(std::string_view utf8) {
  if (!text_core::Utf8ToUtf16(utf8)) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // The root locale gives language-neutral lowering rules, independent of the user's locale.
  text.toLower(icu::Locale::getRoot());
  std::string lower;
  text.toUTF8String(lower);
  return lower;
}

std::string composed(std::string_view utf8) {
  return canonical_text::nfc(utf8).value_or(std::string(utf8));
}

bool holdsControlByte(std::string_view utf8) {
  // Checks bytes below 0x20 only; DEL and the bytes of multi-byte characters never match.
  return std::any_of(utf8.begin(), utf8.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace tumarly::editor_text
