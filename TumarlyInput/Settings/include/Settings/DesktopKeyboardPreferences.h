#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Settings/DesktopKeyboardLayout.h"

namespace tumarly {

// The user's keyboard choices: per script number, the choice and the custom layout. Stored
// as UTF-8 JSON under "desktopKeyboardLayouts".
struct DesktopKeyboardPreferences {
  std::map<int, DesktopKeyboardLayout::Choice> choices;
  std::map<int, DesktopKeyboardLayout> custom;

  bool operator==(const DesktopKeyboardPreferences&) const = default;

  // The choice in force: phonetic without an entry, and in place of a custom choice whose
  // layout is missing or incomplete.
  DesktopKeyboardLayout::Choice choice(Script script) const;
  // The layout in force; null for the phonetic reading. Lives as long as this record (or,
  // for a regional layout, the process).
  const DesktopKeyboardLayout* activeLayout(Script script) const;

  // The stored JSON form. Decoding needs both top-level members and all three layout
  // members, script keys in decimal and known choice names; anything else gives nothing.
  static std::optional<DesktopKeyboardPreferences> decode(std::string_view json);
  // Nothing when a binding is not valid UTF-8 and could not be written faithfully.
  std::optional<std::string> encode() const;
};

}  // namespace tumarly
