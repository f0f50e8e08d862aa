#pragma once

#include <cstdint>

namespace wordlists {

inline constexpr std::uint32_t kLowestFrequencyPriority = 1;
inline constexpr std::uint32_t kHighestFrequencyPriority = 100;

// The priority of a word seen `count` times when the most frequent word was seen `top`
// times (1 <= count <= top): logarithmic, because word counts in running text fall off
// roughly as a power of the rank, so a linear scale would leave all but the first few dozen
// words at the lowest priority. A word seen once gets 1, the most frequent word 100:
//   priority = 1 + floor(99 * ln(count) / ln(top)).
std::uint32_t FrequencyPriority(std::uint64_t count, std::uint64_t top);

}  // namespace wordlists
