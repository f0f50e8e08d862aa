#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "CandidateBridge/CandidateLearning.h"
#include "CandidateBridge/UsageRow.h"

// The usage history: at most kMaxUsageRows rows, oldest first, newest last.
namespace candidate_core {

// A full history keeps the newest rows of today and yesterday, up to this many.
inline constexpr std::size_t kProtectedRecentRows = 16;
inline constexpr std::int64_t kProtectedRecentDays = 2;
// Below this many scoring rows, another script's scoring rows are kept over stale ones.
inline constexpr std::size_t kScriptShareRows = 65;

using SpellingHashes =
    std::array<std::uint32_t, text_core::kScriptCount>;  // one per script, 0 for none

// One confirmation of `hash` for `code` in `script`: counts it, moves its row to the end,
// and evicts a row when the history is full. False when nothing changed.
bool RecordUse(UsageRows& rows, std::size_t& rowCount, desktop_core::WideView code,
               desktop_core::Script script, std::uint32_t hash, std::uint32_t today);

// The confirmation in `script`, then in every other script with a related spelling.
bool RecordRelatedUses(UsageRows& rows, std::size_t& rowCount, desktop_core::WideView code,
                       desktop_core::Script script, std::uint32_t hash, std::uint32_t today,
                       const SpellingHashes& related);

SpellingHashes ConfirmedSpellings(const desktop_core::LexiconEntry& entry);

// Validates every row and, only when all are valid, replaces the usage maps of `learning`.
bool DecodeHistory(const UsageRow* rows, std::size_t rowCount,
                   desktop_core::CandidateLearning& learning);

}  // namespace candidate_core
