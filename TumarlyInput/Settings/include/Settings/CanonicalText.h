#pragma once

#include <optional>
#include <string>
#include <string_view>

// Canonical equivalence of UTF-8 texts through ICU's NFC normalisation.
namespace tumarly::canonical_text {

// The NFC form; nothing for invalid UTF-8.
std::optional<std::string> nfc(std::string_view utf8);
// Equal as user-perceived text: byte-equal, or the same NFC form.
bool equivalent(std::string_view a, std::string_view b);
// Whether the first user-perceived character (grapheme cluster) is exactly `character`.
bool beginsWithCharacter(std::string_view utf8, std::string_view character);

}  // namespace tumarly::canonical_text
