#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tumarly_text/Script.h"

namespace ustin {
class MappingEngine;
}

namespace tumarly {

using Script = text_core::Script;

// How the keys of one script are read: 47 key positions, each bound in a normal and a Shift
// layer to "=" and a literal text or "@" and a phonetic code. Bindings are UTF-8.
struct DesktopKeyboardLayout {
  static constexpr std::size_t kKeyCount = 47;
  // The longest payload after a binding's first character, in UTF-16 units.
  static constexpr std::size_t kMaxBindingUnits = 23;

  enum class Choice { phonetic, regional, custom };
  static constexpr std::array<Choice, 3> kAllChoices = {Choice::phonetic, Choice::regional,
                                                        Choice::custom};

  // One keyboard row as the first and last key position it holds.
  struct Row {
    std::size_t first;
    std::size_t last;
  };

  // true: each "@" code is one direct unit of the target script; false: "@" codes join the
  // typed phonetic code.
  bool direct = false;
  std::vector<std::string> normal;
  std::vector<std::string> shift;

  bool operator==(const DesktopKeyboardLayout&) const = default;

  // Exactly one binding per key position in both layers.
  bool isComplete() const { return normal.size() == kKeyCount && shift.size() == normal.size(); }

  // The binding of a key, or nothing for an incomplete layout or a position beyond the keys.
  // Caps Lock inverts Shift on a case pair, except in the Arabic-based script.
  std::optional<std::string_view> binding(std::size_t position, bool shifted, bool caps,
                                          Script script) const;

  // The text on a key of the on-screen keyboard: an "@" code drawn by the engine in the
  // script when there is one, else the payload as it stands.
  std::string display(std::size_t position, bool shifted, Script script,
                      const ustin::MappingEngine* engine) const;

  // The normalised binding of what a user typed for a key, or nothing when it is refused.
  static std::optional<std::string> validatedBinding(std::string_view text, bool direct,
                                                     const ustin::MappingEngine* engine);

  // The 47 key characters, one string each, in position order.
  static const std::vector<std::string>& keys();
  static const std::array<Row, 4>& rows();
  // Controller key code (the desktop's virtual key code) to key position.
  static const std::unordered_map<int, std::size_t>& keyPositions();
  // The built-in phonetic reading, shown and started from by the keyboard page.
  static const DesktopKeyboardLayout& phonetic();
  // The core library's regional presets, one per script in script order.
  static const std::vector<DesktopKeyboardLayout>& regionalLayouts();
};

// "phonetic", "regional", "custom".
std::string_view rawValue(DesktopKeyboardLayout::Choice choice);
std::optional<DesktopKeyboardLayout::Choice> choiceFromRaw(std::string_view raw);

}  // namespace tumarly
