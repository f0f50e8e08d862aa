#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "lexicon/Lexicon.h"

namespace desktop_core {

// The order of suggestions that does not change between keys: for each script, every entry
// offered there (drafts not allowed) ranked by all rules but exactness and learning, and for
// each long run of codes sharing a prefix its best entries in that order. A search then
// ranks only the few entries that exactness or learning can move.
class PrefixRankIndex {
 public:
  static constexpr std::uint32_t kUnranked = UINT32_MAX;  // not offered in the script
  // Runs up to this long are ranked by scanning them.
  static constexpr std::size_t kShortRun = 48;
  static constexpr std::size_t kBestPerRun = 32;

  struct Best {
    std::span<const std::uint32_t> positions;  // lexicon positions, best first
    bool complete = false;                     // every ranked entry of the run is listed
  };

  // The index as plain arrays, to be stored and taken back: per script the rank of every
  // position, kRunWords words a run (first, last, then per script the run's start in
  // `pool`, its size and whether it is complete), and the pool of best positions.
  static constexpr std::size_t kRunWords = 2 + 3 * text_core::kScriptCount;
  struct Flat {
    std::array<std::vector<std::uint32_t>, text_core::kScriptCount> ranks;
    std::vector<std::uint32_t> runs;
    std::vector<std::uint32_t> pool;
  };

  void Build(const Lexicon& lexicon, const std::vector<std::size_t>& order);

  Flat Flatten() const;
  // Takes `flat` back for a lexicon of `entryCount` entries; false, changing nothing, when
  // any rank, run or position does not fit it.
  bool Unflatten(Flat flat, std::size_t entryCount);

  std::uint32_t Rank(Script script, std::size_t position) const {
    return ranks_[text_core::RawValue(script)][position];
  }
  // Nothing for a short run: the caller scans it.
  std::optional<Best> BestOf(Script script, std::size_t first, std::size_t last) const;

 private:
  struct Run {
    std::array<std::uint32_t, text_core::kScriptCount> begin;
    std::array<std::uint16_t, text_core::kScriptCount> size;
    std::array<bool, text_core::kScriptCount> complete;
  };

  static std::uint64_t Key(std::size_t first, std::size_t last) {
    return (static_cast<std::uint64_t>(first) << 32) | static_cast<std::uint64_t>(last);
  }
  void AddRun(const std::vector<std::size_t>& order,
              const std::array<std::vector<std::uint32_t>, text_core::kScriptCount>& byRank,
              std::size_t first, std::size_t last);

  std::array<std::vector<std::uint32_t>, text_core::kScriptCount> ranks_;
  std::unordered_map<std::uint64_t, Run> runs_;  // by the run's span of the code order
  std::vector<std::uint32_t> pool_;
};

}  // namespace desktop_core
