#pragma once

#include <cstddef>
#include <cstdint>

#include "lexicon/LexiconEntry.h"

namespace candidate_core {

inline constexpr std::size_t kMaxLearnedSpellingUnits = 64;

// FNV-1a over the UTF-16 units of the entry's spelling in `script`, never 0; 0 when the
// spelling cannot be learned (not offered there, too long, or a unit that is no letter,
// except the inner spaces of an attested phrase when `allowPhrase`).
std::uint32_t CandidateLearningSpelling(const desktop_core::LexiconEntry& entry,
                                        desktop_core::Script script, bool allowPhrase);

}  // namespace candidate_core
