/*
 * Keeps an index over a Lexicon for finding and suggesting entries by typed code. order_ lists
 * entry positions by rising code. latinIndex_ pairs each Latin spelling key with its position in
 * (key, position) order. codes_ and ranks_ are built from the entries in order_'s order, so order_
 * must be settled before them. SetDictionary builds all four from scratch, Restore adopts prebuilt
 * ones only after checking them, and Reindex updates them after entries are appended or changed.
 */
#include "suggestion/InputLexicon.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>

#include "learning/CandidateLearning.h"
#include "suggestion/DirectPrefix.h"
#include "text_helpers/CandidatePlatform.h"

namespace desktop_core {
namespace {

// Latin-like spellings of the start of "qazaq" that users type out of habit.
constexpr std::array<WideView, 3> kKazakSpellings = {u"kaz", u"kaza", u"kazak"};
constexpr WideView kQazaq = u"qazaq";

// Ties on the key are broken by position, so the Latin index has one total order even when
// spellings share a key.
bool LatinBefore(const LatinIndexEntry& a, const LatinIndexEntry& b) {
  const int order = a.key.compare(b.key);
  return order != 0 ? order < 0 : a.position < b.position;
}

// A text to sort by, with its first four units packed first-highest (missing ones as 0):
// unequal packs order two texts as their units do, so only equal ones need the full
// comparison.
struct SortKey {
  std::uint64_t leading;
  WideView text;
  std::size_t position;
};

SortKey MakeSortKey(WideView text, std::size_t position) {
  std::uint64_t leading = 0;
  // Each unit takes 16 bits: "ab" packs as 0x0061006200000000 and "abc" as 0x0061006200630000,
  // which is greater, just as the texts compare.
  for (std::size_t i = 0; i < 4; ++i) leading = leading << 16 | (i < text.size() ? text[i] : 0u);
  return {leading, text, position};
}

// The order of (text, position) pairs.
bool SortKeyBefore(const SortKey& a, const SortKey& b) {
  // Equal packs only show that the first four units agree, or that a missing unit met a zero one,
  // so the full texts decide and then the positions.
  if (a.leading != b.leading) return a.leading < b.leading;
  const int order = a.text.compare(b.text);
  return order != 0 ? order < 0 : a.position < b.position;
}

}  // namespace

void InputLexicon::SetDictionary(Lexicon lexicon) {
  lexicon_ = std::move(lexicon);
  const std::vector<LexiconEntry>& entries = lexicon_.Entries();
  // Sorting views beside their positions keeps each comparison off the entries themselves.
  std::vector<SortKey> byCode;
  byCode.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    byCode.push_back(MakeSortKey(entries[i].code, i));
  // Positions break ties, so entries with equal codes keep their stored order.
  std::sort(byCode.begin(), byCode.end(), SortKeyBefore);
  order_.resize(entries.size());
  for (std::size_t i = 0; i < byCode.size(); ++i) order_[i] = byCode[i].position;

  // The keys are sorted as views and moved into place once, not swapped about the sort.
  std::vector<WideText> latinKeys(entries.size());
  std::vector<SortKey> byLatin;
  // Only entries with a Latin spelling enter the index. latinKeys is indexed by position, so each
  // key can be moved out once sorted.
  for (std::size_t position : order_) {
    const WideText& latin = entries[position].latin;
    if (latin.empty()) continue;
    latinKeys[position] = candidate_core::LatinSpellingKey(latin);
    byLatin.push_back(MakeSortKey(latinKeys[position], position));
  }
  std::sort(byLatin.begin(), byLatin.end(), SortKeyBefore);
  latinIndex_.clear();
  latinIndex_.reserve(byLatin.size());
  for (const SortKey& key : byLatin) {
    latinIndex_.push_back({std::move(latinKeys[key.position]), key.position});
  }
  // BuildRest reads order_, so it may run only after order_ is complete.
  BuildRest();
}

bool InputLexicon::Restore(Lexicon lexicon, std::vector<std::size_t> order,
                           std::vector<LatinIndexEntry> latinIndex, PrefixRankIndex::Flat ranks) {
  const std::vector<LexiconEntry>& entries = lexicon.Entries();
  // Every check runs before any member changes, so a refused image leaves the index as it was.
  if (order.size() != entries.size()) return false;
  // Codes strictly rising make `order` a permutation of unique codes: every position is in
  // range and none repeats, since two positions of one code would compare equal.
  std::vector<bool> seen(entries.size(), false);
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (order[k] >= entries.size() || seen[order[k]]) return false;
    seen[order[k]] = true;
    if (k > 0 && !(entries[order[k - 1]].code < entries[order[k]].code)) return false;
  }
  // Each Latin item must point at an entry and rise strictly under LatinBefore, which also rules
  // out repeated pairs.
  for (std::size_t i = 0; i < latinIndex.size(); ++i) {
    if (latinIndex[i].position >= entries.size()) return false;
    if (i > 0 && !LatinBefore(latinIndex[i - 1], latinIndex[i])) return false;
  }
  PrefixRankIndex restored;
  // The flat ranks must unflatten for this many entries, or the whole restore fails.
  if (!restored.Unflatten(std::move(ranks), entries.size())) return false;
  SortedCodes codes;
  codes.Build(entries, order);

  lexicon_ = std::move(lexicon);
  order_ = std::move(order);
  latinIndex_ = std::move(latinIndex);
  codes_ = std::move(codes);
  ranks_ = std::move(restored);
  return true;
}

// Entries before `kept` must keep their codes, because their old order is reused as it stands;
// entries from `kept` on are indexed anew. `changed` names kept positions, each below `kept`,
// whose Latin key is recomputed.
void InputLexicon::Reindex(std::size_t kept, const std::vector<std::size_t>& changed) {
  const std::vector<LexiconEntry>& entries = lexicon_.Entries();
  const auto byCode = [&](std::size_t a, std::size_t b) {
    return entries[a].code < entries[b].code;
  };

  // Codes are unique, so merging the kept run with the sorted new one gives the full sort.
  std::vector<std::size_t> keptOrder;
  keptOrder.reserve(kept);
  // Old positions at or past `kept` are dropped, since those slots now hold new entries.
  std::copy_if(order_.begin(), order_.end(), std::back_inserter(keptOrder),
               [kept](std::size_t position) { return position < kept; });
  std::vector<std::size_t> added(entries.size() - kept);
  std::iota(added.begin(), added.end(), kept);
  std::sort(added.begin(), added.end(), byCode);
  std::vector<std::size_t> order(entries.size());
  // Kept codes a, c, e and added codes b, d merge to a, b, c, d, e without a full re-sort.
  std::merge(keptOrder.begin(), keptOrder.end(), added.begin(), added.end(), order.begin(), byCode);

  // (key, position) orders the Latin index totally, so a merge gives the full sort too.
  std::vector<bool> fresh(kept, false);
  for (std::size_t position : changed) fresh[position] = true;
  std::vector<LatinIndexEntry> addedLatin;
  const auto index = [&](std::size_t position) {
    const WideText& latin = entries[position].latin;
    if (!latin.empty()) addedLatin.push_back({candidate_core::LatinSpellingKey(latin), position});
  };
  // Changed kept entries are re-keyed like added ones; `stays` drops their old Latin items below.
  for (std::size_t position = 0; position < kept; ++position) {
    if (fresh[position]) index(position);
  }
  for (std::size_t position = kept; position < entries.size(); ++position) index(position);
  std::sort(addedLatin.begin(), addedLatin.end(), LatinBefore);
  std::vector<LatinIndexEntry> latinIndex;
  latinIndex.reserve(latinIndex_.size() + addedLatin.size());
  SortedCodes codes;
  codes.Build(entries, order);
  PrefixRankIndex ranks;
  ranks.Build(lexicon_, order);

  // Nothing below allocates: the kept keys move into room already made.
  const auto stays = [&](const LatinIndexEntry& item) {
    return item.position < kept && !fresh[item.position];
  };
  auto addedItem = addedLatin.begin();
  // Old items are moved out of latinIndex_, which is replaced whole below. Each kept item is
  // preceded by the added items that sort before it.
  for (LatinIndexEntry& item : latinIndex_) {
    if (!stays(item)) continue;
    while (addedItem != addedLatin.end() && LatinBefore(*addedItem, item)) {
      latinIndex.push_back(std::move(*addedItem++));
    }
    latinIndex.push_back(std::move(item));
  }
  // Added items that sort after the last kept one go at the end.
  for (; addedItem != addedLatin.end(); ++addedItem) latinIndex.push_back(std::move(*addedItem));
  order_ = std::move(order);
  latinIndex_ = std::move(latinIndex);
  codes_ = std::move(codes);
  ranks_ = std::move(ranks);
}

void InputLexicon::BuildRest() {
  codes_.Build(lexicon_.Entries(), order_);
  ranks_.Build(lexicon_, order_);
}

std::optional<std::size_t> InputLexicon::Find(WideView code) const {
  // Find returns Size() for a missing code; a found sorted index maps back to a position through
  // order_.
  const std::size_t found = codes_.Find(code, 0, codes_.Size());
  if (found == codes_.Size()) return std::nullopt;
  return order_[found];
}

std::vector<LexiconEntry> InputLexicon::Suggest(WideView code, std::size_t limit, Script script,
                                                bool includeDrafts,
                                                const CandidateLearning* learning,
                                                WideView directPrefix, std::uint32_t today) const {
  std::vector<LexiconEntry> primary =
      SuggestCodes(code, limit, script, includeDrafts, learning, today, directPrefix);
  const WideText needle = candidate_platform::Lower(code);
  const bool kazak =
      std::find(kKazakSpellings.begin(), kKazakSpellings.end(), needle) != kKazakSpellings.end();
  // When such a spelling finds nothing, the same length of "qazaq" is tried: "kaza" becomes
  // "qaza".
  if (primary.empty() && directPrefix.empty() && kazak) {
    primary = SuggestCodes(kQazaq.substr(0, needle.size()), limit, script, includeDrafts, learning,
                           today, {});
  } else if (primary.empty() && script == Script::latin && !directPrefix.empty()) {
    // For Latin with a direct prefix, when nothing is found by code, a pass runs with an empty
    // code and the Latin index.
    primary = lexicon_.SuggestWithOrder({}, limit, Script::latin, includeDrafts, learning, today,
                                        order_, directPrefix, &latinIndex_);
  }
  if (learning == nullptr || limit == 0) return primary;

  // Entries the learning has seen typed come first; primary entries follow only while room is
  // left.
  std::vector<LexiconEntry> result = learning->Typed().Suggest(needle, script, directPrefix);
  if (result.empty()) return primary;
  const std::size_t typedCount = result.size();
  for (LexiconEntry& entry : primary) {
    if (result.size() >= limit) break;
    const WideText& spelling = entry.Spelling(script);
    // Only typed entries are checked for a repeat. With limit 5, two typed words and a primary
    // list whose first entry repeats one of them, the result is the two typed words followed by
    // primary entries 2 to 4.
    const bool repeated =
        std::any_of(result.begin(), result.begin() + typedCount,
                    [&](const LexiconEntry& typed) { return typed.Spelling(script) == spelling; });
    if (!repeated) result.push_back(std::move(entry));
  }
  if (result.size() > limit) result.resize(limit);
  return result;
}

std::vector<LexiconEntry> InputLexicon::SuggestCodes(WideView code, std::size_t limit,
                                                     Script script, bool includeDrafts,
                                                     const CandidateLearning* learning,
                                                     std::uint32_t today,
                                                     WideView directPrefix) const {
  // Drafts are never offered through the C interface, so only that case is precomputed.
  if (includeDrafts) {
    return lexicon_.SuggestWithOrder(code, limit, script, includeDrafts, learning, today, order_,
                                     directPrefix, nullptr);
  }
  const WideText needle = candidate_platform::Lower(code);
  std::vector<LexiconEntry> result;
  if (limit == 0 || needle.empty()) return result;
  // PrefixRun gives the half-open range of sorted indices whose codes start with the needle.
  const auto [first, last] = codes_.PrefixRun(needle);
  if (first == last) return result;

  const std::vector<LexiconEntry>& entries = lexicon_.Entries();
  const auto offered = [&](std::size_t position) {
    if (ranks_.Rank(script, position) == PrefixRankIndex::kUnranked) return false;
    const LexiconEntry& entry = entries[position];
    return directPrefix.empty() || entry.status == kStatusUser ||
           candidate_core::MatchesDirectPrefix(entry.Spelling(script), directPrefix, script);
  };
  std::vector<candidate_core::Match> candidates;
  candidates.reserve(limit + 4);

  // The exact code and the entries with a learning score are ranked in full; every other
  // entry keeps its precomputed place.
  std::vector<std::size_t> moving;
  const bool exactFound = codes_.At(first) == needle;  // the shortest code of the run
  if (exactFound) {
    const std::size_t position = order_[first];
    // The exact entry joins `moving` even when it is not offered, so the precomputed passes below
    // skip it either way.
    moving.push_back(position);
    if (offered(position)) {
      const std::uint32_t score =
          learning != nullptr ? learning->Score(entries[position], script, today) : 0;
      candidates.push_back({&entries[position], true, score});
    }
  }
  if (learning != nullptr) {
    const CandidateUsageMap& usage = learning->Usage(script);
    const auto [firstUsed, lastUsed] = usage.WithPrefix(needle);
    for (std::size_t u = firstUsed; u < lastUsed; ++u) {
      // Used codes are sought within the run only; a code missing from the lexicon, or the exact
      // code already taken, is skipped.
      const std::size_t k = codes_.Find(usage.Code(u), first, last);
      if (k == last || (exactFound && k == first)) continue;
      const std::size_t position = order_[k];
      const std::uint32_t score =
          CandidateLearning::ScoreOf(entries[position], script, usage.Usage(u), today);
      // A zero score leaves the entry in its precomputed place, since it never joins `moving`.
      if (score == 0) continue;
      moving.push_back(position);
      if (offered(position)) candidates.push_back({&entries[position], false, score});
    }
  }
  const auto stays = [&](std::size_t position) {
    return offered(position) && std::find(moving.begin(), moving.end(), position) == moving.end();
  };

  // A run with a precomputed best list takes its entries in that order, skipping moved and
  // unoffered ones.
  if (const auto best = ranks_.BestOf(script, first, last)) {
    std::size_t fixed = 0;
    for (std::uint32_t position : best->positions) {
      if (fixed == limit) break;
      if (!stays(position)) continue;
      candidates.push_back({&entries[position], false, 0});
      ++fixed;
    }
    // If skipping left fewer than `limit` and the list does not cover the whole run, the
    // precomputed ranks cannot fill the rest, so the full pass answers instead.
    if (fixed < limit && !best->complete) {
      return lexicon_.SuggestWithOrder(code, limit, script, includeDrafts, learning, today, order_,
                                       directPrefix, nullptr);
    }
  } else {
    // A short run: order its entries by their precomputed rank, packed above the position.
    std::array<std::uint64_t, PrefixRankIndex::kShortRun> run;
    std::size_t size = 0;
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t position = order_[k];
      if (!stays(position)) continue;
      // A long run without its precomputed list is ranked by the plain pass instead.
      if (size == run.size()) {
        return lexicon_.SuggestWithOrder(code, limit, script, includeDrafts, learning, today,
                                         order_, directPrefix, nullptr);
      }
      // Packing the rank above the position makes one integer sort by rank and then position: rank
      // 3 at position 10 is 0x000000030000000A.
      run[size++] = (static_cast<std::uint64_t>(ranks_.Rank(script, position)) << 32) | position;
    }
    const std::size_t kept = std::min(size, limit);
    std::partial_sort(run.begin(), run.begin() + kept, run.begin() + size);
    for (std::size_t i = 0; i < kept; ++i) {
      // The low 32 bits give the position back.
      candidates.push_back({&entries[run[i] & UINT32_MAX], false, 0});
    }
  }

  const std::size_t kept = std::min(candidates.size(), limit);
  // Every candidate, fixed or moving, is ordered again by RanksBefore, and only the first `limit`
  // are kept.
  std::partial_sort(candidates.begin(), candidates.begin() + kept, candidates.end(),
                    [script](const candidate_core::Match& a, const candidate_core::Match& b) {
                      return candidate_core::RanksBefore(a, b, script);
                    });
  result.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) result.push_back(*candidates[i].entry);
  return result;
}

}  // namespace desktop_core
