#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "text_helpers/WideText.h"

// Text crossing the C interface. Decode gives nothing for a null pointer or bytes that are
// not valid UTF-8, so callers can refuse invalid text instead of acting on it as empty.
namespace flat_text {

std::optional<desktop_core::WideText> Decode(const char* utf8);

// UTF-8 of wide text; empty when it cannot be written (a lone surrogate).
std::string Encode(desktop_core::WideView units);

// False for a null text or one over `maximum` bytes, without reading past the limit.
bool WithinBytes(const char* text, std::size_t maximum);

}  // namespace flat_text
