#include "FrequencyScale.h"

#include <algorithm>
#include <cmath>

namespace wordlists {

std::uint32_t FrequencyPriority(std::uint64_t count, std::uint64_t top) {
  // ln(1) is 0: a corpus whose top word occurs once has no scale.
  if (count <= 1 || top <= 1) return kLowestFrequencyPriority;
  if (count >= top) return kHighestFrequencyPriority;
  constexpr double kSteps = kHighestFrequencyPriority - kLowestFrequencyPriority;
  const double scaled =
      kSteps * std::log(static_cast<double>(count)) / std::log(static_cast<double>(top));
  return kLowestFrequencyPriority + static_cast<std::uint32_t>(std::floor(scaled));
}

}  // namespace wordlists
