#include "WordListBuilder.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "FrequencyScale.h"
#include "text_helpers/TextPlatform.h"
#include "tumarly_text/Utf.h"

namespace wordlists {
namespace {

using desktop_core::LexiconEntry;
using desktop_core::WideText;
using desktop_core::WideView;

struct Attested {
  WideText spelling;
  WideText stem;
  WideText code;
  const WordCounts::Count* count = nullptr;
};

struct RankedStem {
  std::uint64_t uses = 0;  // corpus occurrences of the stem and all its forms
  WideText code;
  WideText stem;
};

WideText Wide(const std::string& utf8) { return text_core::Utf8ToUtf16(utf8).value_or(WideText()); }

// The dictionary judges case: "қазақстан" is no word, "Қазақстан" is. A lowered corpus word
// is spelled in lower case when that is correct, else capitalised when that is.
std::optional<Attested> Attest(const SpellingDictionary& dictionary, WideView lowered) {
  WideText capitalised(lowered);
  text_platform::ChangeCase(capitalised, 1, true);
  for (const WideText& spelling : {WideText(lowered), capitalised}) {
    if (auto stem = dictionary.StemOf(spelling)) return Attested{spelling, *stem, {}, nullptr};
  }
  return std::nullopt;
}

std::size_t MostUsedSource(const WordCounts::Count& count) {
  std::size_t best = count.bySource.begin()->first;
  for (const auto& [source, uses] : count.bySource) {
    if (uses > count.bySource.at(best)) best = source;  // ties keep the earlier package
  }
  return best;
}

LexiconEntry Entry(WideText code, WideText cyrillic, WideText provenance, std::uint32_t priority) {
  LexiconEntry entry;
  entry.code = std::move(code);
  entry.cyrillic = std::move(cyrillic);
  // These sources give only a Cyrillic spelling, and no person reviewed it.
  entry.status = WideText(desktop_core::kStatusCyrillic);
  entry.provenance = std::move(provenance);
  entry.priority = priority;
  return entry;
}

std::vector<Attested> AttestCorpus(const SpellingDictionary& dictionary, const WordCounts& counts,
                                   const CodeFor& codeFor) {
  std::vector<Attested> attested;
  for (const auto& [lowered, count] : counts.Words()) {
    auto word = Attest(dictionary, lowered);
    if (!word) continue;
    auto code = codeFor(word->spelling);
    if (!code) continue;
    word->code = std::move(*code);
    word->count = &count;
    attested.push_back(std::move(*word));
  }
  std::ranges::sort(attested, [](const Attested& a, const Attested& b) {
    return std::tie(b.count->total, a.code) < std::tie(a.count->total, b.code);
  });
  return attested;
}

desktop_core::Lexicon FrequencyList(const std::vector<Attested>& attested,
                                    const std::vector<SourcePackage>& packages,
                                    std::set<WideText>& codes) {
  const std::size_t corpusPackages = static_cast<std::size_t>(
      std::ranges::count(packages, SourceRole::kCorpus, &SourcePackage::role));
  const std::string spelling = SpellingPackage(packages).Label();
  std::vector<LexiconEntry> entries;
  for (const Attested& word : attested) {
    if (entries.size() == desktop_core::kMaxLexiconWords) break;
    if (!codes.insert(word.code).second) continue;  // the more frequent word keeps the code
    const std::string provenance =
        std::to_string(word.count->total) + " uses in the Kazakh translations of " +
        std::to_string(corpusPackages) + " Debian packages (NOTICE), most in " +
        packages[MostUsedSource(*word.count)].Label() + "; spelling: " + spelling;
    entries.push_back(Entry(word.code, word.spelling, Wide(provenance),
                            FrequencyPriority(word.count->total, attested.front().count->total)));
  }
  return desktop_core::Lexicon(std::move(entries));
}

desktop_core::Lexicon SourceList(const SpellingDictionary& dictionary,
                                 const std::vector<Attested>& attested,
                                 const std::vector<SourcePackage>& packages, const CodeFor& codeFor,
                                 std::set<WideText>& codes) {
  std::map<WideText, std::uint64_t> uses;
  for (const Attested& word : attested) uses[word.stem] += word.count->total;

  // Stems the corpus uses most come first; among the rest shorter stems, which are more
  // often the basic words that longer ones derive from.
  std::vector<RankedStem> ranked;
  for (const WideText& stem : dictionary.Stems()) {
    auto code = codeFor(stem);
    if (!code) continue;
    const auto found = uses.find(stem);
    ranked.push_back({found == uses.end() ? 0 : found->second, std::move(*code), stem});
  }
  std::ranges::sort(ranked, [](const RankedStem& a, const RankedStem& b) {
    return std::tuple(b.uses, a.code.size(), a.code) < std::tuple(a.uses, b.code.size(), b.code);
  });

  const WideText provenance = Wide("stem of " + SpellingPackage(packages).Label());
  std::vector<LexiconEntry> entries;
  for (const RankedStem& stem : ranked) {
    if (entries.size() == desktop_core::kMaxLexiconWords) break;
    // A word the frequency list holds would shadow its frequency: the source list is
    // loaded first and the later list's copy of a code is ignored.
    if (!codes.insert(stem.code).second) continue;
    entries.push_back(Entry(stem.code, stem.stem, provenance, 0));
  }
  std::ranges::sort(entries, {}, &LexiconEntry::code);
  return desktop_core::Lexicon(std::move(entries));
}

}  // namespace

WordLists BuildWordLists(const SpellingDictionary& dictionary, const WordCounts& counts,
                         const std::vector<SourcePackage>& packages, const CodeFor& codeFor) {
  const std::vector<Attested> attested = AttestCorpus(dictionary, counts, codeFor);
  std::set<WideText> codes;
  WordLists lists;
  lists.attestedForms = attested.size();
  if (!attested.empty()) lists.frequency = FrequencyList(attested, packages, codes);
  lists.source = SourceList(dictionary, attested, packages, codeFor, codes);
  return lists;
}

}  // namespace wordlists
