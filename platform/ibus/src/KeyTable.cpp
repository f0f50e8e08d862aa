#include "platform/ibus/KeyTable.h"

#include <ibus.h>

#include <array>
#include <utility>

namespace platform::keytable {
namespace {

// evdev key code (linux/input-event-codes.h) → virtual key code of the same key on an ANSI
// Mac keyboard. Keys with no Mac equivalent are absent.
constexpr std::pair<std::uint16_t, std::uint16_t> kKeys[] = {
    {1, 53},  // Escape
    {2, 18},    {3, 19},    {4, 20},    {5, 21},
    {6, 23},    {7, 22},    {8, 26},   // 1-7
    {9, 28},    {10, 25},   {11, 29},  // 8 9 0
    {12, 27},                          // minus
    {13, 24},                          // equal
    {14, 51},                          // BackSpace = Delete
    {15, 48},                          // Tab
    {16, 12},   {17, 13},   {18, 14},   {19, 15},
    {20, 17},   {21, 16},   {22, 32},  // q w e r t y u
    {23, 34},   {24, 31},   {25, 35},  // i o p
    {26, 33},   {27, 30},              // [ ]
    {28, 36},                          // Return
    {29, 59},                          // left Control
    {30, 0},    {31, 1},    {32, 2},    {33, 3},
    {34, 5},    {35, 4},    {36, 38},  // a s d f g h j
    {37, 40},   {38, 37},              // k l
    {39, 41},   {40, 39},   {41, 50},  // ; ' `
    {42, 56},                          // left Shift
    {43, 42},                          // backslash
    {44, 6},    {45, 7},    {46, 8},    {47, 9},
    {48, 11},   {49, 45},   {50, 46},  // z x c v b n m
    {51, 43},   {52, 47},   {53, 44},  // , . /
    {54, 60},                          // right Shift
    {55, 67},                          // keypad *
    {56, 58},                          // left Alt = Option
    {57, 49},                          // Space
    {58, 57},                          // Caps Lock
    {59, 122},  {60, 120},  {61, 99},   {62, 118},
    {63, 96},   {64, 97},   {65, 98},              // F1-F7
    {66, 100},  {67, 101},  {68, 109},             // F8-F10
    {69, 71},                                      // Num Lock = keypad Clear
    {71, 89},   {72, 91},   {73, 92},              // keypad 7 8 9
    {74, 78},                                      // keypad -
    {75, 86},   {76, 87},   {77, 88},              // keypad 4 5 6
    {78, 69},                                      // keypad +
    {79, 83},   {80, 84},   {81, 85},   {82, 82},  // keypad 1 2 3 0
    {83, 65},                                      // keypad .
    {86, 10},                                      // the ISO key beside left Shift
    {87, 103},  {88, 111},                         // F11 F12
    {96, 76},                                      // keypad Enter
    {97, 62},                                      // right Control
    {98, 75},                                      // keypad /
    {100, 61},                                     // right Alt = right Option
    {102, 115},                                    // Home
    {103, 126},                                    // Up
    {104, 116},                                    // Page Up
    {105, 123},                                    // Left
    {106, 124},                                    // Right
    {107, 119},                                    // End
    {108, 125},                                    // Down
    {109, 121},                                    // Page Down
    {110, 114},                                    // Insert = Help
    {111, 117},                                    // Delete = forward delete
    {113, 74},  {114, 73},  {115, 72},             // mute, volume down, volume up
    {117, 81},                                     // keypad =
    {125, 55},                                     // left Super = Command
    {126, 54},                                     // right Super = right Command
    {138, 114},                                    // Help
    {183, 105}, {184, 107}, {185, 113}, {186, 106},
    {187, 64},  {188, 79},  {189, 80},  // F13-F19
    {190, 90},                          // F20
};

constexpr std::size_t kTableSize = 256;
constexpr std::uint16_t kNone = 0xFFFF;

constexpr std::array<std::uint16_t, kTableSize> makeTable() {
  std::array<std::uint16_t, kTableSize> table{};
  for (auto& code : table) code = kNone;
  for (const auto& [evdev, mac] : kKeys) table[evdev] = mac;
  return table;
}

constexpr std::array<std::uint16_t, kTableSize> kTable = makeTable();

// Virtual key codes a Mac keyboard marks with the Function flag, besides the F keys.
constexpr std::uint16_t kFunctionKeys[] = {114, 115, 116, 117, 119, 121, 123, 124, 125, 126};
// F1-F20.
constexpr std::uint16_t kFKeys[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                    103, 111, 105, 107, 113, 106, 64, 79,  80,  90};

bool contains(const auto& list, std::uint16_t code) {
  for (auto item : list)
    if (item == code) return true;
  return false;
}

}  // namespace

std::optional<std::uint16_t> virtualKeyCode(std::uint32_t evdevCode) {
  if (evdevCode >= kTableSize || kTable[evdevCode] == kNone) return std::nullopt;
  return kTable[evdevCode];
}

std::uint32_t modifierFlags(std::uint32_t ibusState, std::uint32_t evdevCode) {
  std::uint32_t flags = 0;
  if (ibusState & IBUS_SHIFT_MASK) flags |= modifier_flag::shift;
  if (ibusState & IBUS_LOCK_MASK) flags |= modifier_flag::capsLock;
  if (ibusState & IBUS_CONTROL_MASK) flags |= modifier_flag::control;
  if (ibusState & IBUS_MOD1_MASK) flags |= modifier_flag::option;
  // X reports Super as Mod4; IBus adds its own Super and Meta bits.
  if (ibusState & (IBUS_MOD4_MASK | IBUS_SUPER_MASK | IBUS_META_MASK))
    flags |= modifier_flag::command;
  if (auto code = virtualKeyCode(evdevCode);
      code && (contains(kFunctionKeys, *code) || contains(kFKeys, *code)))
    flags |= modifier_flag::function;
  return flags;
}

bool isModifierKey(std::uint32_t keyval, std::uint32_t evdevCode) {
  if ((keyval >= IBUS_KEY_Shift_L && keyval <= IBUS_KEY_Hyper_R) ||
      (keyval >= IBUS_KEY_ISO_Lock && keyval <= IBUS_KEY_ISO_Level5_Lock) ||
      keyval == IBUS_KEY_Mode_switch || keyval == IBUS_KEY_Num_Lock)
    return true;
  switch (evdevCode) {
    case 29:
    case 42:
    case 54:
    case 56:
    case 58:
    case 97:
    case 100:
    case 125:
    case 126:
      return keyval == 0;  // a modifier key that sent no keysym of its own
    default:
      return false;
  }
}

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
      if (const gunichar c = ibus_keyval_to_unicode(keyval); c != 0 && c <= 0x10FFFF) {
        if (c < 0x10000) {
          event.characters.push_back(static_cast<char16_t>(c));
        } else {
          event.characters.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
          event.characters.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
      }
  }
  return event;
}

}  // namespace platform::keytable
