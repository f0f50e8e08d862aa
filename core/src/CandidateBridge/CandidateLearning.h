#pragma once

#include <array>
#include <cstdint>

#include "CandidateBridge/CandidateUsageMap.h"
#include "CandidateBridge/LexiconEntry.h"
#include "CandidateBridge/TypedWordHistory.h"

namespace desktop_core {

inline constexpr std::uint32_t kLearningWindowDays = 30;
inline constexpr std::uint32_t kMaxUseCount = 12;

// What the user taught the ranking: per script, the spelling last confirmed for each code,
// and the typed words.
class CandidateLearning {
 public:
  // How far a confirmed spelling rises for its code; 0 for every other spelling.
  std::uint32_t Score(const LexiconEntry& entry, Script script, std::uint32_t today) const;
  // The same for a usage already looked up by the entry's code.
  static std::uint32_t ScoreOf(const LexiconEntry& entry, Script script,
                               const CandidateUsage& usage, std::uint32_t today);

  const CandidateUsageMap& Usage(Script script) const {
    return usage_[text_core::RawValue(script)];
  }
  void SetUsage(std::array<CandidateUsageMap, text_core::kScriptCount> usage) {
    usage_ = std::move(usage);
  }

  TypedWordHistory& Typed() { return typed_; }
  const TypedWordHistory& Typed() const { return typed_; }

 private:
  std::array<CandidateUsageMap, text_core::kScriptCount> usage_;
  TypedWordHistory typed_;
};

}  // namespace desktop_core

namespace candidate_core {

// count × 3 plus a freshness bonus of 4 down to 0 over the window; 0 for a single use or a
// day outside the window (a day after today included).
std::uint32_t UsageScore(std::uint32_t count, std::uint32_t day, std::uint32_t today);

// Days from `day` to `today`, negative for a day after today; never wraps.
constexpr std::int64_t AgeInDays(std::uint32_t day, std::uint32_t today) {
  return static_cast<std::int64_t>(today) - static_cast<std::int64_t>(day);
}

}  // namespace candidate_core
