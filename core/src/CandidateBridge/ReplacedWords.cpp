#include "CandidateBridge/ReplacedWords.h"

#include <algorithm>
#include <optional>

namespace desktop_core {

const LexiconEntry& ReplacedWords::BuiltIn(const Lexicon& merged, std::size_t position) const {
  const auto found = std::lower_bound(replaced_.begin(), replaced_.end(), position,
                                      [](const std::pair<std::size_t, LexiconEntry>& word,
                                         std::size_t p) { return word.first < p; });
  if (found != replaced_.end() && found->first == position) return found->second;
  return merged.Entries()[position];
}

void ReplacedWords::Relay(InputLexicon& index, const Lexicon& personal) {
  const std::vector<LexiconEntry>& words = personal.Entries();
  // Codes never change where personal words replace built-in ones, so the index as it
  // stands finds their built-in positions.
  std::vector<std::optional<std::size_t>> builtInPositions;
  builtInPositions.reserve(words.size());
  for (const LexiconEntry& word : words) {
    const std::optional<std::size_t> found = index.Find(word.code);
    builtInPositions.push_back(found && *found < builtInSize_ ? found : std::nullopt);
  }

  Lexicon merged = index.ReleaseDictionary();
  std::vector<LexiconEntry>& entries = merged.Entries();
  std::vector<std::size_t> changed;
  changed.reserve(replaced_.size() + words.size());
  for (auto& [position, word] : replaced_) {
    entries[position] = std::move(word);
    changed.push_back(position);
  }
  replaced_.clear();
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(builtInSize_), entries.end());

  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!builtInPositions[i]) {
      entries.push_back(words[i]);
      continue;
    }
    LexiconEntry& entry = entries[*builtInPositions[i]];
    replaced_.emplace_back(*builtInPositions[i], entry);
    changed.push_back(*builtInPositions[i]);
    ReplaceWithPersonal(entry, words[i]);
  }
  std::sort(replaced_.begin(), replaced_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  index.UpdateDictionary(std::move(merged), builtInSize_, changed);
}

}  // namespace desktop_core
