/*
 * Turns word-list text into lexicons. The four bundled lists are parsed in a fixed order (review,
 * source, frequency, xinjiang), and each later list is appended to the first with its own pair of
 * flags. An empty or unparsable list makes the whole merge fail. Personal words parse on their
 * own, under a size cap.
 */
#include "CandidateBridge/LexiconSources.h"

namespace candidate_core {
namespace {

std::optional<desktop_core::Lexicon> ParseList(desktop_core::WideView text) {
  // An empty bundled list counts as a failure, not as an empty lexicon.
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
  // Each list is parsed only after the one before it succeeded, so the first failure stops all
  // later work.
  if (!merged) return std::nullopt;
  std::optional<desktop_core::Lexicon> sourceList = ParseList(source);
  if (!sourceList) return std::nullopt;
  merged->AppendBundled(std::move(*sourceList), false, false);
  std::optional<desktop_core::Lexicon> frequencyList = ParseList(frequency);
  if (!frequencyList) return std::nullopt;
  merged->AppendBundled(std::move(*frequencyList), true, false);
  std::optional<desktop_core::Lexicon> xinjiangList = ParseList(xinjiang);
  if (!xinjiangList) return std::nullopt;
  merged->AppendBundled(std::move(*xinjiangList), false, true);
  return merged;
}

std::optional<desktop_core::Lexicon> ParsePersonalWords(desktop_core::WideView text) {
  desktop_core::Lexicon words;
  // Empty personal text is not refused up front; a list above kMaxPersonalWords is refused whole.
  if (!words.Parse(text, nullptr) || words.Size() > kMaxPersonalWords) return std::nullopt;
  return words;
}

}  // namespace candidate_core
