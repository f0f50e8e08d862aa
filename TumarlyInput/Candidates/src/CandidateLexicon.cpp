/*
 * Fetches every personal word from the core lexicon as one text, with its count when asked.
 */
#include "Candidates/CandidateLexicon.h"

namespace tumarly {

const char* CandidateLexicon::personalText(std::size_t* total) const {
  std::size_t count = 0;
  const char* text = tumarly_lexicon_search(handle_.get(), "", 1, kPersonalWordsMax, &count);
  if (total != nullptr) *total = count;
  return text;
}

}  // namespace tumarly
