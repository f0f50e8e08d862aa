/*
 * Translates the key data IBus hands an engine (a keysym, an evdev code and a modifier mask) into
 * the controller's KeyEvent. A constant table built at compile time from kKeys turns an evdev code
 * into the controller's key code. modifierFlags reads the IBus mask and also looks the key up in
 * that table to set the Function flag. keyEvent combines that lookup, those flags and the keysym's
 * Unicode text into one key-down event, and isModifierKey lets a caller recognise lone modifier
 * presses.
 */
#include "platform/ibus/KeyTable.h"

#include <ibus.h>
#include <linux/input-event-codes.h>

#include <array>
#include <utility>

#include "tumarly_text/Utf.h"

namespace platform::keytable {
namespace {

namespace k = platform::key_code;

// evdev key code → the controller's code for the same key. Keys with
// no code of their own are absent.
constexpr std::pair<std::uint16_t, std::uint16_t> kKeys[] = {
    {KEY_ESC, k::escape},
    {KEY_1, k::digit1},
    {KEY_2, k::digit2},
    {KEY_3, k::digit3},
    {KEY_4, k::digit4},
    {KEY_5, k::digit5},
    {KEY_6, k::digit6},
    {KEY_7, k::digit7},
    {KEY_8, k::digit8},
    {KEY_9, k::digit9},
    {KEY_0, k::digit0},
    {KEY_MINUS, k::minus},
    {KEY_EQUAL, k::equal},
    {KEY_BACKSPACE, k::deleteKey},
    {KEY_TAB, k::tab},
    {KEY_Q, k::q},
    {KEY_W, k::w},
    {KEY_E, k::e},
    {KEY_R, k::r},
    {KEY_T, k::t},
    {KEY_Y, k::y},
    {KEY_U, k::u},
    {KEY_I, k::i},
    {KEY_O, k::o},
    {KEY_P, k::p},
    {KEY_LEFTBRACE, k::leftBracket},
    {KEY_RIGHTBRACE, k::rightBracket},
    {KEY_ENTER, k::returnKey},
    {KEY_LEFTCTRL, k::control},
    {KEY_A, k::a},
    {KEY_S, k::s},
    {KEY_D, k::d},
    {KEY_F, k::f},
    {KEY_G, k::g},
    {KEY_H, k::h},
    {KEY_J, k::j},
    {KEY_K, k::k},
    {KEY_L, k::l},
    {KEY_SEMICOLON, k::semicolon},
    {KEY_APOSTROPHE, k::quote},
    {KEY_GRAVE, k::grave},
    {KEY_LEFTSHIFT, k::shift},
    {KEY_BACKSLASH, k::backslash},
    {KEY_Z, k::z},
    {KEY_X, k::x},
    {KEY_C, k::c},
    {KEY_V, k::v},
    {KEY_B, k::b},
    {KEY_N, k::n},
    {KEY_M, k::m},
    {KEY_COMMA, k::comma},
    {KEY_DOT, k::period},
    {KEY_SLASH, k::slash},
    {KEY_RIGHTSHIFT, k::rightShift},
    {KEY_KPASTERISK, k::keypadMultiply},
    {KEY_LEFTALT, k::option},
    {KEY_SPACE, k::space},
    {KEY_CAPSLOCK, k::capsLock},
    {KEY_F1, k::f1},
    {KEY_F2, k::f2},
    {KEY_F3, k::f3},
    {KEY_F4, k::f4},
    {KEY_F5, k::f5},
    {KEY_F6, k::f6},
    {KEY_F7, k::f7},
    {KEY_F8, k::f8},
    {KEY_F9, k::f9},
    {KEY_F10, k::f10},
    {KEY_NUMLOCK, k::keypadClear},
    {KEY_KP7, k::keypad7},
    {KEY_KP8, k::keypad8},
    {KEY_KP9, k::keypad9},
    {KEY_KPMINUS, k::keypadMinus},
    {KEY_KP4, k::keypad4},
    {KEY_KP5, k::keypad5},
    {KEY_KP6, k::keypad6},
    {KEY_KPPLUS, k::keypadPlus},
    {KEY_KP1, k::keypad1},
    {KEY_KP2, k::keypad2},
    {KEY_KP3, k::keypad3},
    {KEY_KP0, k::keypad0},
    {KEY_KPDOT, k::keypadDecimal},
    {KEY_102ND, k::isoSection},
    {KEY_F11, k::f11},
    {KEY_F12, k::f12},
    {KEY_KPENTER, k::keypadEnter},
    {KEY_RIGHTCTRL, k::rightControl},
    {KEY_KPSLASH, k::keypadDivide},
    {KEY_RIGHTALT, k::rightOption},
    {KEY_HOME, k::home},
    {KEY_UP, k::upArrow},
    {KEY_PAGEUP, k::pageUp},
    {KEY_LEFT, k::leftArrow},
    {KEY_RIGHT, k::rightArrow},
    {KEY_END, k::end},
    {KEY_DOWN, k::downArrow},
    {KEY_PAGEDOWN, k::pageDown},
    {KEY_INSERT, k::help},
    {KEY_DELETE, k::forwardDelete},
    {KEY_MUTE, k::mute},
    {KEY_VOLUMEDOWN, k::volumeDown},
    {KEY_VOLUMEUP, k::volumeUp},
    {KEY_KPEQUAL, k::keypadEquals},
    {KEY_LEFTMETA, k::command},
    {KEY_RIGHTMETA, k::rightCommand},
    {KEY_HELP, k::help},
    {KEY_F13, k::f13},
    {KEY_F14, k::f14},
    {KEY_F15, k::f15},
    {KEY_F16, k::f16},
    {KEY_F17, k::f17},
    {KEY_F18, k::f18},
    {KEY_F19, k::f19},
    {KEY_F20, k::f20},
};

// The table is indexed by evdev code, so every evdev code in kKeys must be below this size; a code
// of 256 or more could not be stored.
constexpr std::size_t kTableSize = 256;
// Marks a free slot, so no controller code in kKeys may equal this value: it would read back as
// absent.
constexpr std::uint16_t kNone = 0xFFFF;

// Fills all 256 slots with kNone, then writes each pair. KEY_INSERT and KEY_HELP both store
// k::help, so the lookup is many-to-one and cannot be reversed. A repeated evdev code in kKeys
// would keep its later entry.
constexpr std::array<std::uint16_t, kTableSize> makeTable() {
  std::array<std::uint16_t, kTableSize> table{};
  for (auto& code : table) code = kNone;
  for (const auto& [evdev, mac] : kKeys) table[evdev] = mac;
  return table;
}

constexpr std::array<std::uint16_t, kTableSize> kTable = makeTable();

// Keys that carry the Function flag besides the F keys, as on the controller's first desktop.
constexpr std::uint16_t kFunctionKeys[] = {
    k::help,     k::home,      k::pageUp,     k::forwardDelete, k::end,
    k::pageDown, k::leftArrow, k::rightArrow, k::downArrow,     k::upArrow};

// A linear scan, which suits the short constant lists it is given; it takes both the local array
// and k::functionKeys.
bool contains(const auto& list, std::uint16_t code) {
  for (auto item : list)
    if (item == code) return true;
  return false;
}

}  // namespace

// The bounds test must come before the lookup, because evdev codes reach above 255. For example,
// KEY_ESC gives k::escape, an unlisted code below 256 meets kNone, and 300 fails the bounds test;
// the last two both give nullopt.
std::optional<std::uint16_t> virtualKeyCode(std::uint32_t evdevCode) {
  if (evdevCode >= kTableSize || kTable[evdevCode] == kNone) return std::nullopt;
  return kTable[evdevCode];
}

// The first five flags come only from the IBus mask. The Function flag depends on the key itself,
// so the Up arrow with Shift held gives shift and function.
std::uint32_t modifierFlags(std::uint32_t ibusState, std::uint32_t evdevCode) {
  std::uint32_t flags = 0;
  if (ibusState & IBUS_SHIFT_MASK) flags |= modifier_flag::shift;
  if (ibusState & IBUS_LOCK_MASK) flags |= modifier_flag::capsLock;
  if (ibusState & IBUS_CONTROL_MASK) flags |= modifier_flag::control;
  if (ibusState & IBUS_MOD1_MASK) flags |= modifier_flag::option;
  // X reports Super as Mod4; IBus adds its own Super and Meta bits.
  if (ibusState & (IBUS_MOD4_MASK | IBUS_SUPER_MASK | IBUS_META_MASK))
    flags |= modifier_flag::command;
  // An evdev code with no table entry never gets the Function flag, even when its keysym would
  // suggest one.
  if (auto code = virtualKeyCode(evdevCode);
      code && (contains(kFunctionKeys, *code) || contains(k::functionKeys, *code)))
    flags |= modifier_flag::function;
  return flags;
}

// Keysyms in the two modifier ranges, Mode_switch and Num_Lock are modifiers whatever their evdev
// code is. For example, Shift_L is caught by the range test.
bool isModifierKey(std::uint32_t keyval, std::uint32_t evdevCode) {
  if ((keyval >= IBUS_KEY_Shift_L && keyval <= IBUS_KEY_Hyper_R) ||
      (keyval >= IBUS_KEY_ISO_Lock && keyval <= IBUS_KEY_ISO_Level5_Lock) ||
      keyval == IBUS_KEY_Mode_switch || keyval == IBUS_KEY_Num_Lock)
    return true;
  // The evdev code only decides when no keysym was given. KEY_LEFTSHIFT with keyval 0 is a
  // modifier, while KEY_CAPSLOCK that sent the keysym for 'a' is not.
  switch (evdevCode) {
    case KEY_LEFTCTRL:
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTALT:
    case KEY_CAPSLOCK:
    case KEY_RIGHTCTRL:
    case KEY_RIGHTALT:
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
      return keyval == 0;  // a modifier key that sent no keysym of its own
    default:
      return false;
  }
}

// Always builds a key-down; releases do not pass through here. An unmapped evdev code becomes
// kUnknownKeyCode, but its characters are still filled in from the keysym.
KeyEvent keyEvent(std::uint32_t keyval, std::uint32_t evdevCode, std::uint32_t ibusState,
                  bool isARepeat) {
  KeyEvent event;
  event.type = KeyEvent::Type::keyDown;
  event.keyCode = virtualKeyCode(evdevCode).value_or(kUnknownKeyCode);
  event.modifierFlags = modifierFlags(ibusState, evdevCode);
  event.isARepeat = isARepeat;
  switch (keyval) {
    // What the controller's desktop types for these keys.
    case IBUS_KEY_BackSpace:
      event.characters = u"\x7f";
      break;
    case IBUS_KEY_KP_Enter:
      event.characters = u"\x03";
      break;
    default:
      // A keysym with no Unicode value gives 0 and leaves characters empty. Arrows and F keys
      // therefore carry only their key code and flags.
      if (const gunichar c = ibus_keyval_to_unicode(keyval); c != 0)
        event.characters = text_core::ScalarsToUtf16(std::u32string(1, c));
  }
  return event;
}

}  // namespace platform::keytable
