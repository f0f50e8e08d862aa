#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "lexicon/Lexicon.h"
#include "suggestion/PrefixRankIndex.h"
#include "suggestion/SortedCodes.h"
#include "suggestion/SuggestionRank.h"

namespace desktop_core {

class CandidateLearning;

// The searchable index over the current lexicon: codes in order, Latin spellings in order,
// and the precomputed rank order within each prefix.
class InputLexicon {
 public:
  void SetDictionary(Lexicon lexicon);
  // Takes a lexicon and the index SetDictionary built for it, as stored; false, changing
  // nothing, when the index does not fit the lexicon (a position out of range, codes or
  // Latin keys out of order).
  bool Restore(Lexicon lexicon, std::vector<std::size_t> order,
               std::vector<LatinIndexEntry> latinIndex, PrefixRankIndex::Flat ranks);
  const PrefixRankIndex& Ranks() const { return ranks_; }
  // Lets `change` alter the lexicon's entries in place, then reindexes; the result equals
  // SetDictionary of the changed lexicon when `change` keeps the codes below `kept`, changes
  // other fields below `kept` at most at `changed`, and puts new entries from `kept` on.
  // Only those are indexed afresh. When reindexing fails, `undo` must put the entries back:
  // the index is then as it was. `change` may fail only before it alters anything; `undo`
  // may not fail.
  template <typename Change, typename Undo>
  void ChangeDictionary(std::size_t kept, const std::vector<std::size_t>& changed, Change&& change,
                        Undo&& undo) {
    change(lexicon_.Entries());
    try {
      Reindex(kept, changed);
    } catch (...) {
      undo(lexicon_.Entries());
      throw;
    }
  }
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
  // The index parts of ChangeDictionary, replaced only once all of them are built.
  void Reindex(std::size_t kept, const std::vector<std::size_t>& changed);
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
