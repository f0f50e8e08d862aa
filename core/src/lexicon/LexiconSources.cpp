/*
 * Parses the four built-in lists and the personal word text into lexicons, refusing the whole
 * result when any part fails. The review list is the base. The other three are all parsed first
 * and then handed to AppendBundled together with their flags, so a single bad list leaves nothing
 * merged.
 */
#include "lexicon/LexiconSources.h"

#include <tuple>
#include <utility>
#include <vector>

namespace candidate_core {
namespace {

std::optional<desktop_core::Lexicon> ParseList(desktop_core::WideView text) {
  // An empty list counts as a failure here, before Parse ever sees it.
  if (text.empty()) return std::nullopt;
  desktop_core::Lexicon lexicon;
  if (!lexicon.Parse(text, nullptr)) return std::nullopt;
  return lexicon;
}

}  // namespace

std::optional<desktop_core::Lexicon> MergeBundledLists(desktop_core::WideView review,
                                                       desktop_core::WideView source,
                                                       desktop_core::WideView frequency,
                                                       desktop_core::WideView xinjiang) {
  std::optional<desktop_core::Lexicon> merged = ParseList(review);
  if (!merged) return std::nullopt;
  std::vector<desktop_core::Lexicon::BundledList> lists;
  lists.reserve(3);
  for (const auto& [text, markPhrases, overlay] :
       {std::tuple{source, false, false}, std::tuple{frequency, true, false},
        std::tuple{xinjiang, false, true}}) {
    std::optional<desktop_core::Lexicon> list = ParseList(text);
    if (!list) return std::nullopt;
    lists.push_back({std::move(*list), markPhrases, overlay});
  }
  // All lists parse before any is added: the merge then indexes the codes only once.
  merged->AppendBundled(std::move(lists));
  return merged;
}

std::optional<desktop_core::Lexicon> ParsePersonalWords(desktop_core::WideView text) {
  desktop_core::Lexicon words;
  // There is no emptiness check here: an empty personal text stands or falls by Parse alone, and
  // the word cap applies only after parsing.
  if (!words.Parse(text, nullptr) || words.Size() > kMaxPersonalWords) return std::nullopt;
  return words;
}

}  // namespace candidate_core
