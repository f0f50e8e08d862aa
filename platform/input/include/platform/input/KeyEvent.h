#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Key codes of the keys the input controller treats by position, in the numbering of the
// desktop the controller was first written for (its virtual key codes). The IBus layer
// translates evdev codes into this numbering with one table; every other layer sees only it.
namespace key_code {
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;  // backspace
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
}  // namespace key_code

// Modifier flags of a key event, as bits of KeyEvent::modifierFlags.
namespace modifier_flag {
inline constexpr std::uint32_t capsLock = 0x10000;
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;    // Alt on a PC keyboard
inline constexpr std::uint32_t command = 0x100000;  // Super
inline constexpr std::uint32_t function = 0x800000;
}  // namespace modifier_flag

// One keyboard event as the input controller reads it.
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
