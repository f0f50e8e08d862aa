/*
 * Case-maps UTF-16 and scalar text with ICU's full string mapping in a fixed locale. Map first
 * tries a buffer of three times the input length plus four. On overflow it retries once at the
 * exact size ICU reports, and on any other failure it returns the input unchanged. The scalar
 * versions convert to UTF-16 and back, and the single-scalar versions call the scalar versions.
 */
#include "tumarly_text/Case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "tumarly_text/Utf.h"

namespace text_core {
namespace {

using CaseFunction = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::u16string Map(std::u16string_view text, CaseFunction map) {
  if (text.empty()) return {};
  const auto* source = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  // Full case mapping grows text by at most a factor of three.
  std::u16string out(text.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t written = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                        source, length, kInvariantLocale, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(written), u'\0');
    status = U_ZERO_ERROR;
    written = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), source,
                  length, kInvariantLocale, &status);
  }
  // On failure the text is returned unmapped rather than empty.
  if (U_FAILURE(status)) return std::u16string(text);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::u32string MapScalars(std::u32string_view text, CaseFunction map) {
  // Values that are not scalars are dropped by ScalarsToUtf16 before mapping.
  const std::u16string mapped = Map(ScalarsToUtf16(text), map);
  // If the mapped UTF-16 does not decode, the input scalars come back unchanged.
  return Utf16ToScalars(mapped).value_or(std::u32string(text));
}

}  // namespace

std::u16string ToUpper(std::u16string_view text) { return Map(text, u_strToUpper); }
std::u16string ToLower(std::u16string_view text) { return Map(text, u_strToLower); }
std::u32string ToUpper(std::u32string_view text) { return MapScalars(text, u_strToUpper); }
std::u32string ToLower(std::u32string_view text) { return MapScalars(text, u_strToLower); }

std::u32string UpperOf(char32_t scalar) { return ToUpper(std::u32string_view(&scalar, 1)); }
std::u32string LowerOf(char32_t scalar) { return ToLower(std::u32string_view(&scalar, 1)); }

}  // namespace text_core
