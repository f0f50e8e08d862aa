#pragma once

#include <cstdint>
#include <string>

#include "platform/input/KeyCode.h"

namespace platform {

// Modifier flags of a key event, as bits of KeyEvent::modifierFlags.
namespace modifier_flag {
inline constexpr std::uint32_t capsLock = 0x10000;
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;    // Alt on a PC keyboard
inline constexpr std::uint32_t command = 0x100000;  // Super
inline constexpr std::uint32_t function = 0x800000;
}  // namespace modifier_flag

// One keyboard event as the input controller reads it. On Linux: the key code is the
// key_code numbering (KeyCode.h); Option is Alt and Command is Super; `isARepeat` is a second
// press of a key already down, since IBus reports no repeat of its own. The controller's "bundle
// identifier" of a client is the client name IBus gives its input context.
struct KeyEvent {
  enum class Type {
    keyDown,
    keyUp,
    // A modifier pressed or released alone: not a key-down event.
    flagsChanged,
  };

  Type type = Type::keyDown;
  std::uint16_t keyCode = 0;
  std::uint32_t modifierFlags = 0;
  // The text the key types with the modifiers in force (Shift+1 gives "!", Return "\r", Tab
  // "\t", Backspace "\x7f", Escape "\x1b"); empty for keys that type nothing.
  std::u16string characters;
  // The key is held down and this press comes from the keyboard's repeat.
  bool isARepeat = false;

  bool has(std::uint32_t flag) const { return (modifierFlags & flag) != 0; }
};

}  // namespace platform
