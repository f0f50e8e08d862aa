#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the editors tidy what the user typed. Texts are UTF-8.
namespace tumarly::editor_text {

// White space and line breaks (Zs, Zl, Zp, TAB, U+000A to U+000D, U+0085) removed at both ends.
std::string trimmed(std::string_view utf8);
// The full Unicode lower-case mapping of the root locale, whatever the user's locale; invalid
// UTF-8 comes back unchanged.
std::string lowerCased(std::string_view utf8);
// Canonical composition (NFC); invalid UTF-8 comes back unchanged.
std::string composed(std::string_view utf8);
// Whether any byte is below 0x20 (a control character such as a TAB or a line break).
bool holdsControlByte(std::string_view utf8);

}  // namespace tumarly::editor_text
