// Cuts a recording longer than one utterance into parts at quiet points, or with an overlap where
// no quiet point exists.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Part.h"

namespace dictation {

// A recording up to this length is one part.
inline constexpr std::int64_t kSinglePartSamples = 480'000;  // 30 s

std::vector<Part> PlanParts(std::span<const float> samples);

}  // namespace dictation
