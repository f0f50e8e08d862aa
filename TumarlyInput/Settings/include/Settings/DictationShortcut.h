#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/KeyCode.h"

namespace tumarly {

// The function key F2 to F12 that starts and stops dictation, alone or with Option (the Alt
// key of a PC keyboard). Equality and hashing use the raw value only.
struct DictationShortcut {
  static constexpr int kFirstNumber = 2;
  static constexpr int kLastNumber = 12;
  static constexpr std::size_t kCount = 2 * (kLastNumber - kFirstNumber + 1);
  // The controller's key code of F2 to F12, by number − 2.
  static constexpr std::array<int, kLastNumber - kFirstNumber + 1> keyCodes = {
      platform::key_code::f2,  platform::key_code::f3, platform::key_code::f4,
      platform::key_code::f5,  platform::key_code::f6, platform::key_code::f7,
      platform::key_code::f8,  platform::key_code::f9, platform::key_code::f10,
      platform::key_code::f11, platform::key_code::f12};

  std::string rawValue;  // "f8", "optionF5"
  int number = 8;
  bool option = false;

  // The default, F8 alone.
  static const DictationShortcut& f8();
  // The eleven plain shortcuts, then the eleven with Option.
  static const std::array<DictationShortcut, kCount>& choices();
  // The shortcut whose raw value is exactly this text (case-sensitive), else nothing.
  static std::optional<DictationShortcut> fromRawValue(std::string_view raw);

  // "F8", or "Alt+F8" for the Option ones.
  std::string title() const;
  int keyCode() const { return keyCodes[static_cast<std::size_t>(number - kFirstNumber)]; }

  bool operator==(const DictationShortcut& other) const { return rawValue == other.rawValue; }
};

}  // namespace tumarly

template <>
struct std::hash<tumarly::DictationShortcut> {
  std::size_t operator()(const tumarly::DictationShortcut& shortcut) const noexcept {
    return std::hash<std::string>()(shortcut.rawValue);
  }
};
