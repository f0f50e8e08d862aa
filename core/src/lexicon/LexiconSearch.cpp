/*
 * Finds the lexicon entries whose code or one of the three spellings contains a query, ignoring
 * case. The Lexicon overload only hands its entry vector to the positional form, so both overloads
 * run one scan. The query is lowered once, and each entry's texts are lowered unit by unit as they
 * are compared. `total` is reset and then counts every match while only the first `limit` are
 * copied, so a limit of 0 still reports the count.
 */
#include "lexicon/LexiconSearch.h"

#include "text_helpers/CandidatePlatform.h"
#include "text_helpers/TextPlatform.h"

namespace candidate_core {
namespace {

// Whether the lowered `text` contains `needle` (already lowered), without lowering a copy.
bool ContainsLowered(desktop_core::WideView text, desktop_core::WideView needle) {
  if (needle.size() > text.size()) return false;
  // Each start is tried in turn: the needle "ab" in "XAB" fails at start 0 on 'x' and matches at
  // start 1.
  for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < needle.size() && text_platform::LowerUnit(text[start + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

}  // namespace

desktop_core::Lexicon SearchLexicon(const desktop_core::Lexicon& lexicon,
                                    desktop_core::WideView query, std::size_t limit,
                                    std::size_t& total) {
  const std::vector<desktop_core::LexiconEntry>& entries = lexicon.Entries();
  return SearchLexicon(
      entries.size(),
      [&](std::size_t i) -> const desktop_core::LexiconEntry& { return entries[i]; }, query, limit,
      total);
}

desktop_core::Lexicon SearchLexicon(
    std::size_t count, const std::function<const desktop_core::LexiconEntry&(std::size_t)>& at,
    desktop_core::WideView query, std::size_t limit, std::size_t& total) {
  const desktop_core::WideText needle = candidate_platform::Lower(query);
  std::vector<desktop_core::LexiconEntry> kept;
  total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const desktop_core::LexiconEntry& entry = at(i);
    const bool matches = needle.empty() || ContainsLowered(entry.code, needle) ||
                         ContainsLowered(entry.arabic, needle) ||
                         ContainsLowered(entry.cyrillic, needle) ||
                         ContainsLowered(entry.latin, needle);
    if (!matches) continue;
    ++total;
    if (kept.size() < limit) kept.push_back(entry);
  }
  return desktop_core::Lexicon(std::move(kept));
}

}  // namespace candidate_core
