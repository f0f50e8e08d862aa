// The key codes the program names, one constant per key: the controller's numbering (the
// virtual key codes of an ANSI keyboard of the desktop the controller was first written for),
// into which the IBus layer translates evdev codes with one table.
#pragma once

#include <cstdint>

namespace platform::key_code {

// Values follow key positions on the board, not the alphabet. The home row starts a 0, s 1, d 2, f
// 3, then h 4 before g 5, so a letter's value says nothing about its place in the alphabet.
inline constexpr std::uint16_t a = 0;
inline constexpr std::uint16_t s = 1;
inline constexpr std::uint16_t d = 2;
inline constexpr std::uint16_t f = 3;
inline constexpr std::uint16_t h = 4;
inline constexpr std::uint16_t g = 5;
inline constexpr std::uint16_t z = 6;
inline constexpr std::uint16_t x = 7;
inline constexpr std::uint16_t c = 8;
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t isoSection = 10;  // the ISO key beside left Shift
inline constexpr std::uint16_t b = 11;
// The top letter row starts at 12 and again runs by position, except that y (16) comes before t
// (17).
inline constexpr std::uint16_t q = 12;
inline constexpr std::uint16_t w = 13;
inline constexpr std::uint16_t e = 14;
inline constexpr std::uint16_t r = 15;
inline constexpr std::uint16_t y = 16;
inline constexpr std::uint16_t t = 17;
// The digit row runs out of order: 6 is 22 and 5 is 23, 9 is 25 and 7 is 26, with equal and minus
// in between. Code that walks the digits should use digitRow rather than counting up from digit1.
inline constexpr std::uint16_t digit1 = 18;
inline constexpr std::uint16_t digit2 = 19;
inline constexpr std::uint16_t digit3 = 20;
inline constexpr std::uint16_t digit4 = 21;
inline constexpr std::uint16_t digit6 = 22;
inline constexpr std::uint16_t digit5 = 23;
inline constexpr std::uint16_t equal = 24;
inline constexpr std::uint16_t digit9 = 25;
inline constexpr std::uint16_t digit7 = 26;
inline constexpr std::uint16_t minus = 27;
inline constexpr std::uint16_t digit8 = 28;
inline constexpr std::uint16_t digit0 = 29;
// Brackets, o, u, i and p interleave here by position on the board.
inline constexpr std::uint16_t rightBracket = 30;
inline constexpr std::uint16_t o = 31;
inline constexpr std::uint16_t u = 32;
inline constexpr std::uint16_t leftBracket = 33;
inline constexpr std::uint16_t i = 34;
inline constexpr std::uint16_t p = 35;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t l = 37;
inline constexpr std::uint16_t j = 38;
inline constexpr std::uint16_t quote = 39;
inline constexpr std::uint16_t k = 40;
inline constexpr std::uint16_t semicolon = 41;
inline constexpr std::uint16_t backslash = 42;
inline constexpr std::uint16_t comma = 43;
inline constexpr std::uint16_t slash = 44;
inline constexpr std::uint16_t n = 45;
inline constexpr std::uint16_t m = 46;
inline constexpr std::uint16_t period = 47;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t grave = 50;
// No constant takes 52, so escape follows at 53.
inline constexpr std::uint16_t deleteKey = 51;  // Backspace
inline constexpr std::uint16_t escape = 53;
// The modifier keys take 54 to 62, with a separate code for each side except Caps Lock.
inline constexpr std::uint16_t rightCommand = 54;  // right Super
inline constexpr std::uint16_t command = 55;       // left Super
inline constexpr std::uint16_t shift = 56;
inline constexpr std::uint16_t capsLock = 57;
inline constexpr std::uint16_t option = 58;  // left Alt
inline constexpr std::uint16_t control = 59;
inline constexpr std::uint16_t rightShift = 60;
inline constexpr std::uint16_t rightOption = 61;  // right Alt
inline constexpr std::uint16_t rightControl = 62;
// The function keys are scattered: f17 at 64, f18 to f20 among the keypad codes, and F1 to F16
// between 96 and 122 in no running order. functionKeys lists them F1 to F20.
inline constexpr std::uint16_t f17 = 64;
// Keypad and volume keys share 65 to 92, with unused values between them.
inline constexpr std::uint16_t keypadDecimal = 65;
inline constexpr std::uint16_t keypadMultiply = 67;
inline constexpr std::uint16_t keypadPlus = 69;
inline constexpr std::uint16_t keypadClear = 71;  // Num Lock
inline constexpr std::uint16_t volumeUp = 72;
inline constexpr std::uint16_t volumeDown = 73;
inline constexpr std::uint16_t mute = 74;
inline constexpr std::uint16_t keypadDivide = 75;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t keypadMinus = 78;
inline constexpr std::uint16_t f18 = 79;
inline constexpr std::uint16_t f19 = 80;
inline constexpr std::uint16_t keypadEquals = 81;
// keypad0 to keypad7 run from 82 to 89, but keypad8 and keypad9 sit at 91 and 92, after f20 at 90.
inline constexpr std::uint16_t keypad0 = 82;
inline constexpr std::uint16_t keypad1 = 83;
inline constexpr std::uint16_t keypad2 = 84;
inline constexpr std::uint16_t keypad3 = 85;
inline constexpr std::uint16_t keypad4 = 86;
inline constexpr std::uint16_t keypad5 = 87;
inline constexpr std::uint16_t keypad6 = 88;
inline constexpr std::uint16_t keypad7 = 89;
inline constexpr std::uint16_t f20 = 90;
inline constexpr std::uint16_t keypad8 = 91;
inline constexpr std::uint16_t keypad9 = 92;
inline constexpr std::uint16_t f5 = 96;
inline constexpr std::uint16_t f6 = 97;
inline constexpr std::uint16_t f7 = 98;
inline constexpr std::uint16_t f3 = 99;
// The key tests expect evdev 66 to give this code, with the function flag set.
inline constexpr std::uint16_t f8 = 100;
inline constexpr std::uint16_t f9 = 101;
inline constexpr std::uint16_t f11 = 103;
inline constexpr std::uint16_t f13 = 105;
inline constexpr std::uint16_t f16 = 106;
inline constexpr std::uint16_t f14 = 107;
inline constexpr std::uint16_t f10 = 109;
inline constexpr std::uint16_t f12 = 111;
inline constexpr std::uint16_t f15 = 113;
// The key tests accept two evdev keys giving this one code and skip it in their check that codes
// are distinct.
inline constexpr std::uint16_t help = 114;  // Insert, Help
// Navigation keys from 115 to 121 interleave with f4 and f2.
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t pageUp = 116;
inline constexpr std::uint16_t forwardDelete = 117;  // Delete
inline constexpr std::uint16_t f4 = 118;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t f2 = 120;
inline constexpr std::uint16_t pageDown = 121;
inline constexpr std::uint16_t f1 = 122;
// The arrows are contiguous from 123 to 126, and the key tests expect each to carry the function
// flag.
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;

// The digit row, 1 to 9 and 0, in the order the keys lie.
inline constexpr std::uint16_t digitRow[] = {digit1, digit2, digit3, digit4, digit5,
                                             digit6, digit7, digit8, digit9, digit0};
// F1 to F20.
inline constexpr std::uint16_t functionKeys[] = {f1,  f2,  f3,  f4,  f5,  f6,  f7,  f8,  f9,  f10,
                                                 f11, f12, f13, f14, f15, f16, f17, f18, f19, f20};

}  // namespace platform::key_code
