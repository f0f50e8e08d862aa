// Translation of IBus key events into the virtual key codes and modifier flags the input
// controller reads: one table, so every key the controller names means the same physical key.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/input/KeyEvent.h"

namespace platform::keytable {

// The virtual key code of an evdev key code (what IBus reports as the keycode), or none for a
// key the controller has no code for.
std::optional<std::uint16_t> virtualKeyCode(std::uint32_t evdevCode);

// The controller's flags for an IBus modifier state on a key. Alt is Option and Super is
// Command; the Function flag goes with the keys a Mac keyboard reaches through Fn or marks
// as function keys (F1-F20, arrows, Home, End, Page Up/Down, forward delete, Help).
std::uint32_t modifierFlags(std::uint32_t ibusState, std::uint32_t evdevCode);

// True for Shift, Control, Alt, Super, Caps Lock and the like pressed alone (by keysym, so a
// remapped key counts as what it types): those presses are not key-down events for the
// controller.
bool isModifierKey(std::uint32_t keyval, std::uint32_t evdevCode);

// The controller's key-down event for an IBus key press: the key code from the table (0xFFFF
// for a key without one), the flags, and the characters the keysym types.
KeyEvent keyEvent(std::uint32_t keyval, std::uint32_t evdevCode, std::uint32_t ibusState,
                  bool isARepeat);

// The key code of a key without a virtual key code: it matches no key the controller names.
inline constexpr std::uint16_t kUnknownKeyCode = 0xFFFF;

}  // namespace platform::keytable
