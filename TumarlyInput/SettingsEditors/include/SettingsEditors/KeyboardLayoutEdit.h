#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Settings/DesktopKeyboardPreferences.h"

namespace ustin {
class MappingEngine;
}

// The rules of the keyboard page over the user's keyboard choices, apart from its widgets.
namespace tumarly::keyboard_layout_edit {

// The key position the page opens on: the first key of the second row.
inline constexpr std::size_t kFirstKey = 13;

// The layout shown and edited for a script: the one in force, or the phonetic reading.
const DesktopKeyboardLayout& shownLayout(const DesktopKeyboardPreferences& keyboard, Script script);

// Whether the layout picker offers the custom option: a custom layout is stored for the
// script, complete or not.
bool offersCustom(const DesktopKeyboardPreferences& keyboard, Script script);

// The keyboard choices after saving one key on both layers, or nothing when either binding is
// refused. The key goes into the script's complete stored custom layout when there is one (so
// that saving while a preset is in force keeps the user's other bindings), otherwise into a
// copy of the shown layout; either way the script then uses its custom layout.
std::optional<DesktopKeyboardPreferences> savedKey(const DesktopKeyboardPreferences& keyboard,
                                                   Script script, std::size_t key,
                                                   std::string_view normal, std::string_view shift,
                                                   const ustin::MappingEngine* engine);

}  // namespace tumarly::keyboard_layout_edit
