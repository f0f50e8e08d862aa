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

  // Every new word is made before the lexicon changes; the change itself only swaps and
  // moves, so it can be taken back when reindexing fails.
  std::vector<std::pair<std::size_t, LexiconEntry>> replaced;  // built-in words, by position
  std::vector<std::pair<std::size_t, LexiconEntry>> merged;    // what takes their place
  std::vector<LexiconEntry> added;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!builtInPositions[i]) {
      added.push_back(words[i]);
      continue;
    }
    const std::size_t position = *builtInPositions[i];
    const LexiconEntry& original = BuiltIn(index.Dictionary(), position);
    replaced.emplace_back(position, original);
    merged.emplace_back(position, original);
    ReplaceWithPersonal(merged.back().second, words[i]);
  }
  std::vector<std::size_t> changed;
  changed.reserve(replaced_.size() + replaced.size());
  for (const auto& [position, word] : replaced_) changed.push_back(position);
  for (const auto& [position, word] : replaced) changed.push_back(position);
  const std::size_t oldTail = index.Dictionary().Size() - builtInSize_;
  std::vector<LexiconEntry> tail;
  tail.reserve(oldTail);
  const auto byPosition = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(replaced.begin(), replaced.end(), byPosition);

  const auto change = [&](std::vector<LexiconEntry>& entries) {
    // The only step that can fail, and it changes nothing when it does.
    entries.reserve(builtInSize_ + std::max(oldTail, added.size()));
    for (auto& [position, word] : replaced_) std::swap(entries[position], word);
    for (std::size_t i = builtInSize_; i < entries.size(); ++i) {
      tail.push_back(std::move(entries[i]));
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(builtInSize_), entries.end());
    for (auto& [position, word] : merged) std::swap(entries[position], word);
    for (LexiconEntry& word : added) entries.push_back(std::move(word));
  };
  const auto undo = [&](std::vector<LexiconEntry>& entries) noexcept {
    for (std::size_t i = 0; i < added.size(); ++i) {
      added[i] = std::move(entries[builtInSize_ + i]);
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(builtInSize_), entries.end());
    for (auto& [position, word] : merged) std::swap(entries[position], word);
    for (LexiconEntry& word : tail) entries.push_back(std::move(word));
    for (auto& [position, word] : replaced_) std::swap(entries[position], word);
  };
  index.ChangeDictionary(builtInSize_, changed, change, undo);
  replaced_ = std::move(replaced);
}

}  // namespace desktop_core
