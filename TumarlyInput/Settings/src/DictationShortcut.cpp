/*
 * Builds the fixed table of dictation shortcuts, plain function keys followed by their Option
 * variants, and finds a stored raw value in it. F8 stands apart as the default; titles show Option
 * as "Alt".
 */
#include "Settings/DictationShortcut.h"

namespace tumarly {

const std::array<DictationShortcut, DictationShortcut::kCount>& DictationShortcut::choices() {
  static const std::array<DictationShortcut, kCount> all = [] {
    std::array<DictationShortcut, kCount> out;
    std::size_t at = 0;
    // Plain keys fill the table first, then Option keys, each over kFirstNumber..kLastNumber, so
    // kCount must be twice that span; number 8 with option gives the raw value "optionF8" and the
    // title "Alt+F8".
    for (const bool option : {false, true})
      for (int number = kFirstNumber; number <= kLastNumber; ++number)
        out[at++] = {(option ? "optionF" : "f") + std::to_string(number), number, option};
    return out;
  }();
  return all;
}

const DictationShortcut& DictationShortcut::f8() {
  static const DictationShortcut shortcut{"f8", 8, false};
  return shortcut;
}

std::optional<DictationShortcut> DictationShortcut::fromRawValue(std::string_view raw) {
  for (const DictationShortcut& shortcut : choices())
    if (shortcut.rawValue == raw) return shortcut;
  return std::nullopt;
}

std::string DictationShortcut::title() const {
  return (option ? "Alt+F" : "F") + std::to_string(number);
}

}  // namespace tumarly
