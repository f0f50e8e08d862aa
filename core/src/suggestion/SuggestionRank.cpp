/*
 * Implements the rank order of matches, the script-dependent priority it uses and the lowered key
 * of a Latin spelling. PrefixRankIndex builds its static keys from the same rules, minus exactness
 * and learning score, so the two must change together.
 */
#include "suggestion/SuggestionRank.h"

#include <algorithm>

#include "lexicon/CandidateCore.h"
#include "text_helpers/SourceText.h"

namespace candidate_core {

using desktop_core::LexiconEntry;
using desktop_core::Script;
using desktop_core::WideText;
using desktop_core::WideView;

std::uint32_t RankPriority(const LexiconEntry& entry, Script script) {
  // Outside the Arabic script only priority counts; a missing Xinjiang priority counts as 0,
  // leaving the priority as it is.
  if (script != Script::arabic) return entry.priority;
  return std::max(entry.priority, entry.xinjiangPriority.value_or(0));
}

// Each rule decides only when the two matches differ, earlier rules first; returning yDraft makes
// a draft lose to a non-draft. Equal matches compare false both ways.
bool RanksBefore(const Match& a, const Match& b, Script script) {
  const LexiconEntry& x = *a.entry;
  const LexiconEntry& y = *b.entry;
  if (a.exact != b.exact) return a.exact;
  if (x.pinned != y.pinned) return x.pinned;
  const bool xUser = x.status == desktop_core::kStatusUser;
  const bool yUser = y.status == desktop_core::kStatusUser;
  if (xUser != yUser) return xUser;
  const bool xReady = Ready(x);
  const bool yReady = Ready(y);
  if (xReady != yReady) return xReady;
  const bool xDraft = x.DraftIn(script);
  const bool yDraft = y.DraftIn(script);
  if (xDraft != yDraft) return yDraft;
  if (a.score != b.score) return a.score > b.score;
  const std::uint32_t xPriority = RankPriority(x, script);
  const std::uint32_t yPriority = RankPriority(y, script);
  if (xPriority != yPriority) return xPriority > yPriority;
  if (x.code.size() != y.code.size()) return x.code.size() < y.code.size();
  return x.code < y.code;
}

WideText LatinSpellingKey(WideView latin) {
  return source_text::LoweredForMatching(latin, Script::latin);
}

}  // namespace candidate_core
