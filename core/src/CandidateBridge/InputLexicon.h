#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "CandidateBridge/Lexicon.h"
#include "CandidateBridge/PrefixRankIndex.h"
#include "CandidateBridge/SortedCodes.h"
#include "CandidateBridge/SuggestionRank.h"

namespace desktop_core {

class CandidateLearning;

// The searchable index over the current lexicon: codes in order, Latin spellings in order,
// and the precomputed rank order within each prefix.
class InputLexicon {
 public:
  void SetDictionary(Lexicon lexicon);
  // Hands the lexicon back for changing in place; until UpdateDictionary or SetDictionary
  // the index must not be searched.
  Lexicon ReleaseDictionary();
  // Equal to SetDictionary(lexicon) when `lexicon` is the one released with its codes below
  // `kept` unchanged, its other fields below `kept` changed at most at `changed`, and new
  // entries from `kept` on; only those are indexed afresh.
  void UpdateDictionary(Lexicon lexicon, std::size_t kept, const std::vector<std::size_t>& changed);
  // The position of the entry with exactly this code.
  std::optional<std::size_t> Find(WideView code) const;

  // Up to `limit` entries in rank order for a typed code; learned typed words come first.
  // `today` matters only with `learning`.
  std::vector<LexiconEntry> Suggest(WideView code, std::size_t limit, Script script,
                                    bool includeDrafts, const CandidateLearning* learning,
                                    WideView directPrefix, std::uint32_t today) const;

  const Lexicon& Dictionary() const { return lexicon_; }
  const std::vector<std::size_t>& Order() const { return order_; }
  const std::vector<LatinIndexEntry>& LatinIndex() const { return latinIndex_; }

 private:
  void BuildRest();
  // Equal to the lexicon's code pass over `order_`, ranking only what can move.
  std::vector<LexiconEntry> SuggestCodes(WideView code, std::size_t limit, Script script,
                                         bool includeDrafts, const CandidateLearning* learning,
                                         std::uint32_t today, WideView directPrefix) const;

  Lexicon lexicon_;
  std::vector<std::size_t> order_;
  SortedCodes codes_;  // the codes of `order_`
  std::vector<LatinIndexEntry> latinIndex_;
  PrefixRankIndex ranks_;
};

}  // namespace desktop_core
