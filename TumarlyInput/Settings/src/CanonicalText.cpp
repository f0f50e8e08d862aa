/*
 * Decides, with ICU, when two UTF-8 texts count as the same text and whether a text opens with a
 * given character. Text goes to UTF-16 for ICU and back. nfc feeds equivalent, while
 * beginsWithCharacter works on grapheme cluster boundaries. Invalid UTF-8 gives nothing from nfc
 * and false from beginsWithCharacter. It also gives false from equivalent, unless both texts are
 * byte-equal.
 */
#include "Settings/CanonicalText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "tumarly_text/Utf.h"

namespace tumarly::canonical_text {

namespace {
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

std::optional<std::string> nfc(std::string_view utf8) {
  // ASCII text is its own normal form; codes nearly always are.
  if (IsAscii(utf8)) return std::string(utf8);
  // Invalid UTF-8 stops here with nothing, before ICU ever sees it.
  const std::optional<std::u16string> units = text_core::Utf8ToUtf16(utf8);
  if (!units) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  // A read-only alias of the converted buffer, not a copy; units stays alive until normalize has
  // finished with it.
  const icu::UnicodeString source(false, units->data(), static_cast<int32_t>(units->size()));
  const icu::UnicodeString normal = normalizer->normalize(source, status);
  if (U_FAILURE(status)) return std::nullopt;
  return text_core::Utf16ToUtf8(
      std::u16string_view(normal.getBuffer(), static_cast<std::size_t>(normal.length())));
}

bool equivalent(std::string_view a, std::string_view b) {
  // Byte-equal texts match even when neither is valid UTF-8. Otherwise precomposed U+00E9 and "e"
  // followed by U+0301 both normalise to U+00E9 and match.
  if (a == b) return true;
  const std::optional<std::string> left = nfc(a);
  const std::optional<std::string> right = nfc(b);
  return left && right && *left == *right;
}

bool beginsWithCharacter(std::string_view utf8, std::string_view character) {
  if (!utf8.starts_with(character)) return false;
  if (utf8.size() == character.size()) return true;
  // No ASCII character extends the cluster of a character before it (CR LF aside).
  if (static_cast<unsigned char>(utf8[character.size()]) < 0x80 && character != "\r") return true;
  // The character stands alone only when a cluster boundary follows it.
  const std::optional<std::u16string> units = text_core::Utf8ToUtf16(utf8);
  const std::optional<std::u16string> head = text_core::Utf8ToUtf16(character);
  if (!units || !head) return false;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return false;
  const icu::UnicodeString text(false, units->data(), static_cast<int32_t>(units->size()));
  clusters->setText(text);
  // Since the text starts with the head, the head's UTF-16 length is its end offset in the whole
  // text. For "@" followed by U+0301 there is no boundary at offset 1, so the answer is false.
  return clusters->isBoundary(static_cast<int32_t>(head->size()));
}

}  // namespace tumarly::canonical_text
