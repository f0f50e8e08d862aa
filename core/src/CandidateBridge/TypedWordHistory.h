#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "CandidateBridge/LexiconEntry.h"

namespace desktop_core {

class MappingEngine;

inline constexpr std::size_t kMaxTypedWordsPerState = 256;  // learned, and again unlearned
inline constexpr std::size_t kMaxTypedWordTextUnits = 131'072;
inline constexpr std::size_t kMaxTypedSuggestions = 2;
inline constexpr std::size_t kMinTypedWordUnits = 2;  // code and spelling alike
inline constexpr std::uint32_t kFewUsesThreshold = 3;
inline constexpr std::uint32_t kManyUsesThreshold = 5;

// Words the user typed letter by letter, newest first. A word is learned once typed as often
// as the user's threshold (3 or 5) and is then offered before the lexicon's suggestions.
class TypedWordHistory {
 public:
  struct Word {
    WideText code;      // lowered
    WideText spelling;  // as typed
    std::uint32_t script = 0;
    std::uint32_t count = 0;  // 1 to kManyUsesThreshold
    bool learned = false;
    bool operator==(const Word&) const = default;
  };

  // One more use of a word; `initialCount` lets a word learned elsewhere start learned.
  bool RecordOne(WideView code, WideView spelling, Script script, std::uint32_t threshold,
                 std::uint32_t initialCount);
  // `related` holds a spelling per script, empty for none.
  bool RecordAcrossScripts(WideView code, WideView spelling, Script script, std::uint32_t threshold,
                           const std::array<WideText, text_core::kScriptCount>& related);
  bool HasLearned(WideView code, WideView spelling, Script script) const;
  // At most kMaxTypedSuggestions entries of status "typed"; `code` is already lowered.
  std::vector<LexiconEntry> Suggest(WideView code, Script script, WideView directPrefix) const;

  // Replaces the words only when the whole text is valid.
  bool Load(WideView text);
  WideText Serialize() const;

  const std::vector<Word>& Words() const { return words_; }

 private:
  // What one recorded use did to the list, kept so that it can be taken back without
  // allocating.
  struct Change {
    bool made = false;
    bool inserted = false;  // else the word moved to the front from `movedFrom`
    std::size_t movedFrom = 0;
    Word previous;  // the word as it was there
    std::optional<std::size_t> evictedAt;
    Word evicted;
  };

  bool Record(WideView code, WideView spelling, Script script, std::uint32_t threshold,
              std::uint32_t initialCount, Change* change);
  void Undo(Change& change) noexcept;

  std::vector<Word> words_;
};

}  // namespace desktop_core

namespace candidate_core {

// The code's renderings in the other scripts when the typed spelling is the rendering of its
// code in its own script; otherwise (or without a mapping table) three empty spellings.
std::array<desktop_core::WideText, text_core::kScriptCount> RelatedTypedSpellings(
    const desktop_core::MappingEngine& engine, desktop_core::WideView code,
    desktop_core::WideView spelling, desktop_core::Script script);

}  // namespace candidate_core
