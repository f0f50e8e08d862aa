/*
 * Precomputes the part of the suggestion order that does not depend on the typed key, and serves
 * it to searches. Build ranks each script's eligible entries by a packed StaticKey. It then walks
 * the code order once and hands each long prefix run to AddRun, which copies that run's best
 * positions into the shared pool. Flatten and Unflatten turn this state into plain arrays and
 * back. BestOf reads it after Build or a successful Unflatten.
 */
#include "suggestion/PrefixRankIndex.h"

#include <algorithm>

#include "lexicon/CandidateCore.h"
#include "suggestion/SuggestionRank.h"

namespace desktop_core {
namespace {

// Rules 2 to 5 of the rank order as bits, the earlier rule higher.
std::uint32_t ClassBits(const LexiconEntry& entry, Script script) {
  // Draft sets no bit, so when the higher rules tie, a non-draft outranks a draft, as in
  // RanksBefore.
  return (entry.pinned ? 8u : 0u) | (entry.status == kStatusUser ? 4u : 0u) |
         (candidate_core::Ready(entry) ? 2u : 0u) | (entry.DraftIn(script) ? 0u : 1u);
}

struct StaticKey {
  // The class bits and the priority, both descending, packed so that one comparison
  // settles most pairs.
  std::uint64_t rank;
  std::uint32_t lengthOrder;  // place among all codes ordered by length, then code
  std::uint32_t position;

  // Complementing makes ascending order mean descending class bits, then descending priority.
  // Class bits 8 with priority 5 sorts before 8 with priority 3, and both sort before any class
  // bits 4, since the class sits in the high word.
  StaticKey(std::uint32_t classBits, std::uint32_t priority, std::uint32_t lengthOrder,
            std::uint32_t position)
      : rank((static_cast<std::uint64_t>(~classBits) << 32) | ~priority),
        lengthOrder(lengthOrder),
        position(position) {}

  // lengthOrder settles ties the way RanksBefore's last rules do, shorter code and then code;
  // position only maps sorted keys back to entries.
  bool operator<(const StaticKey& other) const {
    if (rank != other.rank) return rank < other.rank;
    return lengthOrder < other.lengthOrder;
  }
};

std::size_t CommonPrefix(WideView a, WideView b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

void PrefixRankIndex::Build(const Lexicon& lexicon, const std::vector<std::size_t>& order) {
  const std::vector<LexiconEntry>& entries = lexicon.Entries();
  // `order` is sorted by code, so a stable sort by length gives length, then code.
  std::vector<std::size_t> byLength = order;
  std::stable_sort(byLength.begin(), byLength.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].code.size() < entries[b].code.size();
  });
  std::vector<std::uint32_t> lengthOrder(entries.size());
  for (std::size_t i = 0; i < byLength.size(); ++i) {
    lengthOrder[byLength[i]] = static_cast<std::uint32_t>(i);
  }

  std::array<std::vector<std::uint32_t>, text_core::kScriptCount> byRank;
  for (Script script : text_core::kAllScripts) {
    std::vector<StaticKey> keys;
    keys.reserve(entries.size());
    for (std::size_t p = 0; p < entries.size(); ++p) {
      const LexiconEntry& entry = entries[p];
      // Only entries passing Eligible with the second argument false get a key; every other
      // position stays kUnranked in this script.
      if (!entry.Eligible(script, false)) continue;
      keys.emplace_back(ClassBits(entry, script), candidate_core::RankPriority(entry, script),
                        lengthOrder[p], static_cast<std::uint32_t>(p));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t>& ranks = ranks_[text_core::RawValue(script)];
    ranks.assign(entries.size(), kUnranked);
    std::vector<std::uint32_t>& positions = byRank[text_core::RawValue(script)];
    positions.resize(keys.size());
    // ranks maps position to rank and byRank maps rank to position, so AddRun can sort ranks and
    // then turn them back into positions.
    for (std::size_t r = 0; r < keys.size(); ++r) {
      ranks[keys[r].position] = static_cast<std::uint32_t>(r);
      positions[r] = keys[r].position;
    }
  }

  runs_.clear();
  pool_.clear();
  // Every prefix of every code spans one run of `order`; a stack of open prefixes, indexed
  // by length, closes each run where the next code leaves it.
  std::vector<std::size_t> openedAt;
  // Each step closes the prefixes longer than what this code shares with the previous one, then
  // opens its own longer ones at i. For codes a, ab, ac, b: at 2 prefix ab closes as [1,2); at 3,
  // ac closes as [2,3) and a as [0,3). The step at order.size() shares nothing, so it closes all.
  for (std::size_t i = 0; i <= order.size(); ++i) {
    const std::size_t shared =
        i == 0 || i == order.size()
            ? 0
            : CommonPrefix(entries[order[i - 1]].code, entries[order[i]].code);
    while (openedAt.size() > shared) {
      if (i - openedAt.back() > kShortRun) AddRun(order, byRank, openedAt.back(), i);
      openedAt.pop_back();
    }
    // openedAt is now at most `shared` long, which is at most this code's length, so resize only
    // appends and the shared prefixes keep their starts.
    if (i < order.size()) openedAt.resize(entries[order[i]].code.size(), i);
  }
}

void PrefixRankIndex::AddRun(
    const std::vector<std::size_t>& order,
    const std::array<std::vector<std::uint32_t>, text_core::kScriptCount>& byRank,
    std::size_t first, std::size_t last) {
  const auto [slot, added] = runs_.try_emplace(Key(first, last));
  if (!added) return;  // a longer prefix with the same codes
  Run& run = slot->second;
  std::vector<std::uint32_t> ranked;
  for (Script script : text_core::kAllScripts) {
    const std::size_t s = text_core::RawValue(script);
    ranked.clear();
    for (std::size_t k = first; k < last; ++k) {
      if (ranks_[s][order[k]] != kUnranked) ranked.push_back(ranks_[s][order[k]]);
    }
    // A smaller rank is better, so partial_sort puts the best kept ranks first. With 40 ranked
    // entries, 32 are kept and the run is incomplete; with 20, all are kept.
    const std::size_t kept = std::min(ranked.size(), kBestPerRun);
    std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end());
    run.begin[s] = static_cast<std::uint32_t>(pool_.size());
    run.size[s] = static_cast<std::uint16_t>(kept);
    run.complete[s] = kept == ranked.size();
    for (std::size_t i = 0; i < kept; ++i) pool_.push_back(byRank[s][ranked[i]]);
  }
}

PrefixRankIndex::Flat PrefixRankIndex::Flatten() const {
  Flat flat{.ranks = ranks_, .runs = {}, .pool = pool_};
  flat.runs.reserve(runs_.size() * kRunWords);
  for (const auto& [key, run] : runs_) {
    flat.runs.push_back(static_cast<std::uint32_t>(key >> 32));
    flat.runs.push_back(static_cast<std::uint32_t>(key & UINT32_MAX));
    for (std::size_t s = 0; s < text_core::kScriptCount; ++s) {
      flat.runs.push_back(run.begin[s]);
      flat.runs.push_back(run.size[s]);
      flat.runs.push_back(run.complete[s] ? 1 : 0);
    }
  }
  return flat;
}

bool PrefixRankIndex::Unflatten(Flat flat, std::size_t entryCount) {
  for (const std::vector<std::uint32_t>& ranks : flat.ranks) {
    // Every position needs a rank, and a real rank is below entryCount since no more entries than
    // that can be ranked.
    if (ranks.size() != entryCount) return false;
    for (std::uint32_t rank : ranks) {
      if (rank != kUnranked && rank >= entryCount) return false;
    }
  }
  for (std::uint32_t position : flat.pool) {
    if (position >= entryCount) return false;
  }
  if (flat.runs.size() % kRunWords != 0) return false;
  std::unordered_map<std::uint64_t, Run> runs;
  runs.reserve(flat.runs.size() / kRunWords);
  for (std::size_t i = 0; i < flat.runs.size(); i += kRunWords) {
    const std::uint32_t first = flat.runs[i];
    const std::uint32_t last = flat.runs[i + 1];
    // These are the bounds Build's runs meet: a nonempty span within the lexicon and longer than
    // kShortRun, which BestOf never looks up.
    if (first >= last || last > entryCount || last - first <= kShortRun) return false;
    Run run{};
    for (std::size_t s = 0; s < text_core::kScriptCount; ++s) {
      const std::uint32_t begin = flat.runs[i + 2 + 3 * s];
      const std::uint32_t size = flat.runs[i + 3 + 3 * s];
      const std::uint32_t complete = flat.runs[i + 4 + 3 * s];
      // begin is checked first so that pool.size() - begin cannot wrap; the slice then lies within
      // the pool.
      if (size > kBestPerRun || begin > flat.pool.size() || size > flat.pool.size() - begin ||
          complete > 1) {
        return false;
      }
      run.begin[s] = begin;
      run.size[s] = static_cast<std::uint16_t>(size);
      run.complete[s] = complete == 1;
    }
    if (!runs.try_emplace(Key(first, last), run).second) return false;
  }
  ranks_ = std::move(flat.ranks);
  runs_ = std::move(runs);
  pool_ = std::move(flat.pool);
  return true;
}

std::optional<PrefixRankIndex::Best> PrefixRankIndex::BestOf(Script script, std::size_t first,
                                                             std::size_t last) const {
  // AddRun stores no run this short, so the lookup is skipped.
  if (last - first <= kShortRun) return std::nullopt;
  const auto found = runs_.find(Key(first, last));
  if (found == runs_.end()) return std::nullopt;
  const std::size_t s = text_core::RawValue(script);
  const Run& run = found->second;
  // The span points into pool_, so it reflects the index only until the next Build or Unflatten.
  return Best{std::span<const std::uint32_t>(pool_.data() + run.begin[s], run.size[s]),
              run.complete[s]};
}

}  // namespace desktop_core
