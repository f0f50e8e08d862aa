#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text_helpers/Script.h"
#include "text_helpers/WideText.h"

namespace source_text {

// Composed text and, for each composed unit, where it began in the source; the last
// offset is the source length.
struct View {
  desktop_core::WideText text;
  std::vector<std::size_t> offsets;
};

struct ComposePair {
  std::uint32_t script;
  std::uint32_t base;
  std::uint32_t mark;
  std::uint32_t composed;
};

inline constexpr std::size_t kComposePairCount = 19;
extern const std::array<ComposePair, kComposePairCount> kComposePairs;

// Folds a base letter and the following combining mark into one precomposed letter, unless
// a further non-base mark follows.
View ForMatching(desktop_core::WideView text, desktop_core::Script script);

// Text without a unit in U+0300..U+036F holds no mark of the table, so ForMatching keeps it.
bool HasCombiningMark(desktop_core::WideView text);

// The composed, lowered text under which spellings are looked up and compared.
desktop_core::WideText LoweredForMatching(desktop_core::WideView text, desktop_core::Script script);

}  // namespace source_text
