/*
 * Moves text across the C interface: Decode and WithinBytes read NUL-terminated UTF-8, and Encode
 * writes wide text back as UTF-8.
 */
#include "flat/FlatText.h"

#include <cstring>

#include "tumarly_text/Utf.h"

namespace flat_text {

std::optional<desktop_core::WideText> Decode(const char* utf8) {
  if (utf8 == nullptr) return std::nullopt;
  return text_core::Utf8ToUtf16(std::string_view(utf8, std::strlen(utf8)));
}

std::string Encode(desktop_core::WideView units) {
  return text_core::Utf16ToUtf8(units).value_or(std::string());
}

bool WithinBytes(const char* text, std::size_t maximum) {
  return text != nullptr && ::strnlen(text, maximum + 1) <= maximum;
}

}  // namespace flat_text
