#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "text_helpers/Script.h"

// The three built-in keyboard layouts and the key positions they are laid on.
namespace keyboard_presets {

inline constexpr std::size_t kKeyCount = 47;
inline constexpr std::size_t kLayoutCount = 3;

// A layer is kKeyCount tokens separated by single spaces, in key-position order.
struct Layout {
  const char* id;
  desktop_core::Script script;
  const char* chineseName;
  const char* englishName;
  const char* kazakhName;
  const char* normal;
  const char* shifted;
};

enum class NameLanguage { english, chinese, kazakh };

extern const char* const keys;  // kKeyCount characters, one per position
extern const std::array<int, kKeyCount> macKeys;
extern const std::array<Layout, kLayoutCount> layouts;

const Layout* ForScript(desktop_core::Script script);
const char* Layer(desktop_core::Script script, bool shifted);
const char* Name(desktop_core::Script script, NameLanguage language);
std::optional<int> MacKey(std::size_t position);

}  // namespace keyboard_presets
