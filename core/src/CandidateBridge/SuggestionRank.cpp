/*
 * Orders lexicon matches for suggestions, and holds Lexicon's search pass that applies this order.
 * RanksBefore compares two matches key by key. SuggestWithOrder collects matches in one of two
 * passes. With a Latin index it scans spelling keys, sorts every match and keeps one entry per
 * Latin spelling. Otherwise it walks the codes in `order` that share the typed prefix and
 * partially sorts only the best `limit`.
 */
#include "CandidateBridge/SuggestionRank.h"

#include <algorithm>

#include "CandidateBridge/CandidateCore.h"
#include "CandidateBridge/CandidateLearning.h"
#include "CandidateBridge/CandidatePlatform.h"
#include "CandidateBridge/DirectPrefix.h"
#include "CandidateBridge/Lexicon.h"
#include "CandidateBridge/SourceText.h"

namespace candidate_core {

using desktop_core::LexiconEntry;
using desktop_core::Script;
using desktop_core::WideText;
using desktop_core::WideView;

std::uint32_t RankPriority(const LexiconEntry& entry, Script script) {
  // Outside the Arabic-based script only the general priority counts; there, a Xinjiang priority,
  // when set, can raise it.
  if (script != Script::arabic) return entry.priority;
  return std::max(entry.priority, entry.xinjiangPriority.value_or(0));
}

bool RanksBefore(const Match& a, const Match& b, Script script) {
  const LexiconEntry& x = *a.entry;
  const LexiconEntry& y = *b.entry;
  // Keys in turn: exact match, pinned, user status, readiness, not a draft in this script, learned
  // score, priority, shorter code, then code order.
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
  // Returning yDraft puts the entry that is not a draft first.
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

// Lexicon's search pass, kept beside the rank order it applies.
namespace desktop_core {

std::vector<LexiconEntry> Lexicon::SuggestWithOrder(
    WideView code, std::size_t limit, Script script, bool includeDrafts,
    const CandidateLearning* learning, std::uint32_t today, const std::vector<std::size_t>& order,
    WideView directPrefix, const std::vector<LatinIndexEntry>* latinIndex) const {
  // The Latin pass searches by the lowered, composed key of the directly typed units; the code
  // pass searches by the lowered code.
  const WideText needle = latinIndex != nullptr ? candidate_core::LatinSpellingKey(directPrefix)
                                                : candidate_platform::Lower(code);
  std::vector<LexiconEntry> result;
  // A zero limit or an empty needle returns nothing, rather than every entry.
  if (limit == 0 || needle.empty()) return result;

  std::vector<candidate_core::Match> matches;
  const auto collect = [&](const LexiconEntry& entry, bool exact, bool codePass) {
    // Entries not eligible for the script or the drafts setting are dropped; in the code pass, a
    // non-user entry must also begin with the typed literal units.
    if (!entry.Eligible(script, includeDrafts)) return;
    // Personal words stay whatever literal units were typed.
    if (codePass && !directPrefix.empty() && entry.status != kStatusUser &&
        !candidate_core::MatchesDirectPrefix(entry.Spelling(script), directPrefix, script)) {
      return;
    }
    // Without learning every score is 0, so the score key never decides the order.
    const std::uint32_t score = learning != nullptr ? learning->Score(entry, script, today) : 0;
    matches.push_back({&entry, exact, score});
  };
  const auto before = [script](const candidate_core::Match& a, const candidate_core::Match& b) {
    return candidate_core::RanksBefore(a, b, script);
  };

  if (latinIndex != nullptr) {
    // Keys are sorted, so all keys starting with the needle form one run from the lower bound.
    auto it = std::lower_bound(
        latinIndex->begin(), latinIndex->end(), needle,
        [](const LatinIndexEntry& item, WideView key) { return WideView(item.key) < key; });
    for (; it != latinIndex->end() && WideView(it->key).starts_with(needle); ++it) {
      collect(entries_[it->position], it->key == needle, false);
    }
    std::sort(matches.begin(), matches.end(), before);
    for (const candidate_core::Match& match : matches) {
      if (result.size() == limit) break;
      // Several entries can share a Latin spelling; only the best-ranked one is kept, and the scan
      // is bounded by `limit`.
      const bool repeated = std::any_of(result.begin(), result.end(), [&](const LexiconEntry& e) {
        return e.latin == match.entry->latin;
      });
      if (!repeated) result.push_back(*match.entry);
    }
    return result;
  }

  // `order` holds entry positions sorted by code, so the lower bound on codes begins the prefix
  // run.
  auto it = std::lower_bound(order.begin(), order.end(), needle,
                             [this](std::size_t position, WideView key) {
                               return WideView(entries_[position].code) < key;
                             });
  for (; it != order.end() && WideView(entries_[*it].code).starts_with(needle); ++it) {
    collect(entries_[*it], entries_[*it].code == needle, true);
  }
  const std::size_t kept = std::min(matches.size(), limit);
  // Only the first `kept` places are sorted; 40 matches with a limit of 5 order just the top 5.
  std::partial_sort(matches.begin(), matches.begin() + kept, matches.end(), before);
  for (std::size_t i = 0; i < kept; ++i) result.push_back(*matches[i].entry);
  return result;
}

}  // namespace desktop_core
