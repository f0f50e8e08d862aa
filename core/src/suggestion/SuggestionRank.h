#pragma once

#include <cstddef>
#include <cstdint>

#include "lexicon/LexiconEntry.h"

namespace desktop_core {

// One Latin spelling, composed and lowered, and the position of its entry.
struct LatinIndexEntry {
  WideText key;
  std::size_t position = 0;
  bool operator==(const LatinIndexEntry&) const = default;
};

}  // namespace desktop_core

namespace candidate_core {

// An entry found by one search, with what the rank order needs beyond the entry itself.
struct Match {
  const desktop_core::LexiconEntry* entry = nullptr;
  bool exact = false;
  std::uint32_t score = 0;  // learning score
};

// The rank order of suggestions: exact, pinned, personal, ready, not a draft, learning
// score, priority, then the shorter code and the code itself. Total, as codes are unique.
bool RanksBefore(const Match& a, const Match& b, desktop_core::Script script);

// In the Arabic-based script a Xinjiang confirmation may weigh more than the priority.
std::uint32_t RankPriority(const desktop_core::LexiconEntry& entry, desktop_core::Script script);

desktop_core::WideText LatinSpellingKey(desktop_core::WideView latin);

}  // namespace candidate_core
