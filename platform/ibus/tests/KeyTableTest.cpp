/*
 * Checks the IBus key translation that the controller's KeyEvent relies on. A table of rows gives
 * an IBus keyval, an evdev code and a modifier state, and each row's keyEvent result must match
 * the row's expected key code, flags and characters. A scan of evdev codes 0 to 255 checks that
 * virtualKeyCode never gives two physical keys one code. A last test checks which presses
 * isModifierKey counts as modifiers alone.
 */
#include "platform/ibus/KeyTable.h"

#include <gtest/gtest.h>
#include <ibus.h>

namespace platform::keytable {
namespace {

using namespace modifier_flag;

struct KeyRow {
  std::uint32_t keyval;
  // The physical key's evdev code decides keyCode, while keyval decides characters: the Cyrillic
  // row has evdev 37, which gives code 40 (key_code::k), and types "к".
  std::uint32_t evdev;
  // An IBus modifier mask, which the test expects to come back as modifier_flag bits
  // (IBUS_MOD1_MASK gives option).
  std::uint32_t state;
  std::uint16_t keyCode;
  std::uint32_t flags;
  std::u16string characters;
  // Streamed with each failed expectation, so a failure names its row.
  const char* why;
};

TEST(KeyTable, TranslatesWhatTheControllerReads) {
  // The last row's evdev 250 has no code, yet it still types "a", because the characters come from
  // keyval alone.
  const KeyRow rows[] = {
      {IBUS_KEY_q, 16, 0, 12, 0, u"q", "a letter keeps its position and types itself"},
      {IBUS_KEY_Q, 16, IBUS_SHIFT_MASK, 12, shift, u"Q", "Shift is the Shift flag"},
      {IBUS_KEY_a, 30, IBUS_LOCK_MASK, 0, capsLock, u"a", "Caps Lock is its own flag"},
      {IBUS_KEY_1, 2, 0, 18, 0, u"1", "top-row 1 is the first candidate key"},
      {IBUS_KEY_5, 6, 0, 23, 0, u"5", "top-row 5 is 23, not 22: the Mac row is not in order"},
      {IBUS_KEY_6, 7, 0, 22, 0, u"6", "top-row 6"},
      {IBUS_KEY_Return, 28, 0, 36, 0, u"\r", "Return"},
      {IBUS_KEY_KP_Enter, 96, 0, 76, 0, u"\x03", "keypad Enter types ETX as on the Mac"},
      {IBUS_KEY_BackSpace, 14, 0, 51, 0, u"\x7f", "Backspace is Delete, typing DEL"},
      {IBUS_KEY_Escape, 1, 0, 53, 0, u"\x1b", "Escape"},
      {IBUS_KEY_Tab, 15, 0, 48, 0, u"\t", "Tab"},
      {IBUS_KEY_space, 57, 0, 49, 0, u" ", "Space"},
      {IBUS_KEY_Left, 105, 0, 123, function, u"", "arrows carry the Function flag"},
      {IBUS_KEY_Down, 108, 0, 125, function, u"", "Down"},
      {IBUS_KEY_F8, 66, 0, 100, function, u"", "F8, the default dictation key"},
      {IBUS_KEY_F8, 66, IBUS_MOD1_MASK, 100, option | function, u"", "Alt is Option"},
      {IBUS_KEY_c, 46, IBUS_CONTROL_MASK, 8, control, u"c", "Control"},
      {IBUS_KEY_c, 46, IBUS_MOD4_MASK, 8, command, u"c", "Super as X reports it is Command"},
      {IBUS_KEY_c, 46, IBUS_SUPER_MASK, 8, command, u"c", "IBus's own Super bit"},
      {IBUS_KEY_apostrophe, 40, 0, 39, 0, u"'", "the apostrophe is a code key"},
      {IBUS_KEY_asciitilde, 41, IBUS_SHIFT_MASK, 50, shift, u"~", "the tilde too"},
      {IBUS_KEY_Cyrillic_ka, 37, 0, 40, 0, u"к", "another layout keeps the position"},
      {IBUS_KEY_a, 250, 0, kUnknownKeyCode, 0, u"a", "a key outside the table"},
  };
  for (const auto& row : rows) {
    // Every row passes false as the last argument and expects a key-down event.
    const KeyEvent event = keyEvent(row.keyval, row.evdev, row.state, false);
    EXPECT_EQ(event.type, KeyEvent::Type::keyDown) << row.why;
    EXPECT_EQ(event.keyCode, row.keyCode) << row.why;
    EXPECT_EQ(event.modifierFlags, row.flags) << row.why;
    EXPECT_EQ(event.characters, row.characters) << row.why;
  }
}

TEST(KeyTable, EveryEvdevCodeMapsToADistinctKey) {
  // Two physical keys with one code would let one act as the other.
  std::map<std::uint16_t, std::uint32_t> seen;
  // Any evdev code for which virtualKeyCode returns nothing is skipped, so only mapped keys are
  // checked.
  for (std::uint32_t evdev = 0; evdev < 256; ++evdev) {
    auto code = virtualKeyCode(evdev);
    if (!code) continue;
    // Insert and Help share the Mac's Help key on purpose.
    if (*code == 114) continue;
    // emplace keeps the first evdev code seen for a key code, so on a clash it->second names the
    // earlier key.
    auto [it, fresh] = seen.emplace(*code, evdev);
    EXPECT_TRUE(fresh) << "evdev " << evdev << " and " << it->second << " both give " << *code;
  }
}

TEST(KeyTable, ModifierPressesAloneAreNotKeys) {
  // Pairs of keyval and evdev code. The last pair reuses evdev 58, Caps Lock's code, with a
  // Control keyval.
  const std::pair<std::uint32_t, std::uint32_t> modifiers[] = {
      {IBUS_KEY_Shift_L, 42},   {IBUS_KEY_Control_R, 97}, {IBUS_KEY_Alt_L, 56},
      {IBUS_KEY_Super_L, 125},  {IBUS_KEY_Caps_Lock, 58}, {IBUS_KEY_ISO_Level3_Shift, 100},
      {IBUS_KEY_Control_L, 58},  // Caps Lock remapped to Control
  };
  for (auto [keyval, evdev] : modifiers) EXPECT_TRUE(isModifierKey(keyval, evdev)) << keyval;
  // F8 and Escape are ordinary keys even with no text to type.
  EXPECT_FALSE(isModifierKey(IBUS_KEY_F8, 66));
  EXPECT_FALSE(isModifierKey(IBUS_KEY_Escape, 1)) << "Escape is a key of its own";
}

}  // namespace
}  // namespace platform::keytable
