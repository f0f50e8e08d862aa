/*
 * Turns the remembered use of an entry's code in one script into a ranking score. UsageScore gives
 * more points for more uses and for more recent use. ScoreOf keeps that score only while the
 * stored spelling hash still matches the entry's spelling in that script, so a spelling that
 * changed since it was learned scores 0.
 */
#include "learning/CandidateLearning.h"

#include "learning/CandidateLearningSpelling.h"

namespace desktop_core {

std::uint32_t CandidateLearning::Score(const LexiconEntry& entry, Script script,
                                       std::uint32_t today) const {
  const CandidateUsage* usage = Usage(script).Find(entry.code);
  return usage == nullptr ? 0 : ScoreOf(entry, script, *usage, today);
}

std::uint32_t CandidateLearning::ScoreOf(const LexiconEntry& entry, Script script,
                                         const CandidateUsage& usage, std::uint32_t today) {
  // For example, a count of 2 confirmed today (age 0) gives 2×3 + floor(29×37/256) = 6 + 4 = 10.
  const std::uint32_t score = candidate_core::UsageScore(usage.count, usage.day, today);
  if (score == 0) return 0;
  // The phrase flag must match the one used at Confirm, or an attested phrase would hash
  // differently and never score.
  return usage.hash == candidate_core::CandidateLearningSpelling(entry, script, true) ? score : 0;
}

}  // namespace desktop_core

namespace candidate_core {
namespace {

constexpr std::uint32_t kScorePerUse = 3;
// The bonus is floor((29 − age) × 37 ÷ 256): 4, then one less about every week.
constexpr std::uint32_t kFreshnessScale = 37;
constexpr std::uint32_t kFreshnessDivisor = 256;

}  // namespace

std::uint32_t UsageScore(std::uint32_t count, std::uint32_t day, std::uint32_t today) {
  const std::int64_t age = AgeInDays(day, today);
  // A single use earns nothing. A day in the future (negative age) or a day past the window also
  // gives 0, so clock skew cannot produce a score.
  if (count <= 1 || age < 0 || age >= desktop_core::kLearningWindowDays) return 0;
  const auto remaining = static_cast<std::uint32_t>(desktop_core::kLearningWindowDays - 1 - age);
  return count * kScorePerUse + remaining * kFreshnessScale / kFreshnessDivisor;
}

}  // namespace candidate_core
