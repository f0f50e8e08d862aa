/*
 * Checks FrequencyPriority against worked values of the logarithmic scale, and checks that the
 * priority never drops as the count rises toward the top.
 */
#include "FrequencyScale.h"

#include <gtest/gtest.h>

namespace {

using wordlists::FrequencyPriority;

TEST(FrequencyPriority, LogarithmicFromOneToAHundred) {
  struct Case {
    std::uint64_t count;
    std::uint64_t top;
    std::uint32_t priority;
    const char* why;
  };
  // For 31 of 1000: 99 × ln 31 / ln 1000 ≈ 49.2, floored to 49, plus 1 gives 50. For 10 of 100,
  // 49.5 floors to 49, giving 50 as well.
  const Case cases[] = {
      {1, 1000, 1, "seen once"},
      {1000, 1000, 100, "the most frequent word"},
      {10, 100, 50, "ln 10 is half of ln 100: 1 + floor(49.5)"},
      {31, 1000, 50, "a word at a thirtieth of the top count is midway"},
      {1, 1, 1, "a corpus of words seen once has no scale"},
      {0, 0, 1, "nothing counted"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrequencyPriority(c.count, c.top), c.priority) << c.why;
}

TEST(FrequencyPriority, NeverFallsAsTheCountRises) {
  constexpr std::uint64_t kTop = 20'000;
  std::uint32_t previous = wordlists::kLowestFrequencyPriority;
  // Every count from 1 to 20,000 must be at least the previous count's priority and at most the
  // highest priority.
  for (std::uint64_t count = 1; count <= kTop; ++count) {
    const std::uint32_t priority = FrequencyPriority(count, kTop);
    ASSERT_GE(priority, previous) << count;
    ASSERT_LE(priority, wordlists::kHighestFrequencyPriority) << count;
    previous = priority;
  }
}

}  // namespace
