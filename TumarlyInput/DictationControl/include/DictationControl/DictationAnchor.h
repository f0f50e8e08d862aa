#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/input/InputClient.h"

namespace tumarly {

// The caret where a dictation started and what stands around it: the transcript goes there
// only while all of it is unchanged.
struct DictationAnchor {
  // Units of text kept from just before the caret, and from just after it.
  static constexpr std::size_t kPrefixUnits = 16;
  static constexpr std::size_t kSuffixUnits = 1;

  platform::TextRange range;  // the caret: location, length 0
  std::optional<std::u16string> prefix;
  std::optional<std::u16string> suffix;
  // For a client that tells no text: its caret rectangle, the only sign of the caret.
  std::optional<platform::Rect> caret;

  // Nothing when the caret's place is unknown, text is selected or marked, or a client that
  // tells no text gives no caret rectangle either.
  static std::optional<DictationAnchor> take(const platform::InputClient& client);
  // A new anchor of the client equals this one.
  bool matches(const platform::InputClient& client) const;

  bool operator==(const DictationAnchor&) const = default;
};

}  // namespace tumarly
