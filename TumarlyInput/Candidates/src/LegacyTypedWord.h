#pragma once
// The typed words as the first releases stored them (a JSON array under "typedWordsV1"),
// read once to fill the typed-word text that replaced it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tumarly {

// Larger legacy data is not read: no real history of 512 words comes near it.
inline constexpr std::size_t kLegacyTypedWordsMaxBytes = 262'144;

// One record of the old store; every field is required.
struct LegacyTypedWord {
  long long script = 0;
  std::string code;
  std::string text;
  long long uses = 0;
  bool learned = false;
};

// The typed-word text (one line per record, in array order) for the JSON bytes, or nothing
// when they are too large, not a JSON array of complete records, or a record holds a TAB, a
// line break or a NUL that would split its line. The core judges the values themselves.
std::optional<std::string> legacyTypedWordText(std::string_view json);

}  // namespace tumarly
