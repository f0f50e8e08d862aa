/*
 * Tallies each word under its lowered spelling: in its total, under its source index, and in the
 * overall token count.
 */
#include "WordCounts.h"

#include "text_helpers/CandidatePlatform.h"

namespace wordlists {

void WordCounts::Add(desktop_core::WideView word, std::size_t source) {
  Count& count = words_[candidate_platform::Lower(word)];
  ++count.total;
  ++count.bySource[source];
  ++tokens_;
}

}  // namespace wordlists
