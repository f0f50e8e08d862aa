/*
 * Keeps a bounded, newest-first list of words the user typed, each with its lowered code, script,
 * use count and learned flag, and turns the learned ones into suggestions. Record is the only
 * place the list changes: it validates, bumps or inserts a word at the front, evicts the oldest
 * word of the same learned state once there are more than kMaxTypedWordsPerState, and fills a
 * Change that Undo can reverse without allocating. RecordAcrossScripts chains several Records and
 * undoes them in reverse if one throws. Load and Serialize use one tab-separated five-field line
 * per word, in list order.
 */
#include "CandidateBridge/TypedWordHistory.h"

#include <algorithm>

#include "CandidateBridge/CandidateDetail.h"
#include "CandidateBridge/CandidateLearningSpelling.h"
#include "CandidateBridge/CandidatePlatform.h"
#include "CandidateBridge/DirectPrefix.h"
#include "CandidateBridge/TextPlatform.h"
#include "MappingCore/MappingEngine.h"

namespace desktop_core {
namespace {

constexpr WideView kTypedProvenance = u"typed";
constexpr std::size_t kTypedWordFields = 5;

// The entry carries the user status and "typed" provenance; Suggest overwrites the status
// afterwards.
LexiconEntry TypedEntry(WideView code, WideView spelling, Script script) {
  LexiconEntry entry;
  entry.code = WideText(code);
  entry.Spelling(script) = WideText(spelling);
  entry.status = WideText(kStatusUser);
  entry.provenance = WideText(kTypedProvenance);
  return entry;
}

// Learnable: a valid code and a spelling of letters only, each at least two units.
bool ValidTypedWord(WideView code, WideView spelling, Script script) {
  // The cheap length checks come first, so a short word never reaches the spelling check; a
  // nonzero spelling result means the word is accepted.
  return code.size() >= kMinTypedWordUnits && spelling.size() >= kMinTypedWordUnits &&
         candidate_core::CandidateLearningSpelling(TypedEntry(code, spelling, script), script,
                                                   false) != 0;
}

bool ValidThreshold(std::uint32_t threshold) {
  // Only these two thresholds are accepted; with any other, Record refuses and nothing is stored.
  return threshold == kFewUsesThreshold || threshold == kManyUsesThreshold;
}

// A field of exactly one character in `first`..`last`.
std::optional<std::uint32_t> Digit(WideView field, char16_t first, char16_t last) {
  if (field.size() != 1 || field[0] < first || field[0] > last) return std::nullopt;
  // Returns the digit's value, e.g. "4" checked against '1'..'5' gives 4; a longer field such as
  // "10" fails even when its value is in range.
  return field[0] - u'0';
}

}  // namespace

bool TypedWordHistory::RecordOne(WideView code, WideView spelling, Script script,
                                 std::uint32_t threshold, std::uint32_t initialCount) {
  return Record(code, spelling, script, threshold, initialCount, nullptr);
}

bool TypedWordHistory::Record(WideView code, WideView spelling, Script script,
                              std::uint32_t threshold, std::uint32_t initialCount, Change* change) {
  // The code is lowered before matching, so "AB" and "ab" count toward one word. Spellings match
  // ignoring case in the script, and the stored spelling takes the case of the newest use.
  const WideText lowered = candidate_platform::Lower(code);
  if (!ValidThreshold(threshold) || !ValidTypedWord(lowered, spelling, script)) return false;
  const std::uint32_t raw = text_core::RawValue(script);
  const auto found = std::find_if(words_.begin(), words_.end(), [&](const Word& word) {
    return word.script == raw && word.code == lowered &&
           text_platform::EqualIgnoringCase(word.spelling, spelling, script);
  });
  std::uint32_t uses = 1;
  if (found != words_.end()) {
    // A learned word is never counted further: the call returns false and the word keeps its
    // place.
    if (found->learned) return false;
    uses = found->count + 1;
  }
  // Worked example with threshold 3: a new word with initialCount 1 gets count 1; its third use
  // gives uses 3, so it is learned. An initialCount of 5 is clamped to 3, so the word starts
  // learned at once.
  const std::uint32_t count = std::max(std::min(initialCount, threshold), uses);
  const bool learned = count >= threshold;
  // Everything that can fail comes before the list changes; the rest only moves words.
  Word fresh{lowered, WideText(spelling), raw, count, learned};
  Change made;
  if (found != words_.end()) {
    made.movedFrom = static_cast<std::size_t>(found - words_.begin());
    // The old word is kept in the Change so that Undo can put it back at movedFrom exactly as it
    // was.
    made.previous = std::move(*found);
    *found = std::move(fresh);
    // Rotating [begin, found] right by one brings the word to the front and shifts the words
    // before it back one place, keeping their order.
    std::rotate(words_.begin(), found, std::next(found));
  } else {
    words_.insert(words_.begin(), std::move(fresh));
    made.inserted = true;
  }

  const auto sameState = [learned](const Word& word) { return word.learned == learned; };
  if (static_cast<std::size_t>(std::count_if(words_.begin(), words_.end(), sameState)) >
      kMaxTypedWordsPerState) {
    // The reverse search finds the last, oldest word in the same state, and next(...).base() turns
    // it into a forward iterator at that word. It is never the word just placed at the front,
    // because more than kMaxTypedWordsPerState words share that word's state.
    const auto oldest = std::next(std::find_if(words_.rbegin(), words_.rend(), sameState)).base();
    // This index refers to the list after the word moved to the front, which is why Undo puts the
    // evicted word back before undoing the move.
    made.evictedAt = static_cast<std::size_t>(oldest - words_.begin());
    made.evicted = std::move(*oldest);
    words_.erase(oldest);
  }
  made.made = true;
  // Only a successful call writes *change; after a false return the caller's Change keeps made
  // false, so Undo ignores it.
  if (change != nullptr) *change = std::move(made);
  return true;
}

void TypedWordHistory::Undo(Change& change) noexcept {
  // The steps are undone in reverse: first the eviction, then the move to the front or the
  // insertion.
  if (!change.made) return;
  // The erase left room for the word, so putting it back allocates nothing.
  if (change.evictedAt) {
    words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(*change.evictedAt),
                  std::move(change.evicted));
  }
  if (change.inserted) {
    // A freshly inserted word is always at the front at this point, because the eviction has
    // already been undone.
    words_.erase(words_.begin());
  } else {
    const auto from = words_.begin() + static_cast<std::ptrdiff_t>(change.movedFrom);
    // Rotating [begin, from] left by one sends the front word back to `from` and returns the words
    // in between to their old places; the old contents then replace the moved word.
    std::rotate(words_.begin(), std::next(words_.begin()), std::next(from));
    *from = std::move(change.previous);
  }
  change.made = false;
}

bool TypedWordHistory::RecordAcrossScripts(
    WideView code, WideView spelling, Script script, std::uint32_t threshold,
    const std::array<WideText, text_core::kScriptCount>& related) {
  // Several scripts are recorded one after another; a failure in a later one takes the
  // earlier ones back, so that the call changes all or nothing.
  std::array<Change, text_core::kScriptCount> changes;
  std::size_t steps = 0;
  try {
    // steps counts the slot before Record runs, so the catch also visits a Change whose Record
    // threw; it still has made false, and Undo skips it.
    bool changed = Record(code, spelling, script, threshold, 1, &changes[steps++]);
    // These are Record's own checks again. If they fail, Record's false meant an invalid word, and
    // no other script is recorded.
    if (!ValidThreshold(threshold) ||
        !ValidTypedWord(candidate_platform::Lower(code), spelling, script)) {
      return changed;
    }
    // This is true both when this call just made the word learned and when it was already learned.
    // Either way the other scripts start at the threshold, so they become learned too; an already
    // learned word (changed false) still brings scripts that lag behind up to date.
    const bool learnedHere = HasLearned(code, spelling, script);
    if (!changed && !learnedHere) return false;
    for (Script other : text_core::kAllScripts) {
      const WideText& relatedSpelling = related[text_core::RawValue(other)];
      // The script's own slot and scripts without a related spelling are skipped.
      if (other == script || relatedSpelling.empty()) continue;
      // Every script is recorded: stopping at the first change would leave the others behind.
      const bool recorded = Record(code, relatedSpelling, other, threshold,
                                   learnedHere ? threshold : 1, &changes[steps++]);
      changed = changed || recorded;
    }
    return changed;
  } catch (...) {
    while (steps > 0) Undo(changes[--steps]);
    throw;
  }
}

bool TypedWordHistory::HasLearned(WideView code, WideView spelling, Script script) const {
  const WideText lowered = candidate_platform::Lower(code);
  const std::uint32_t raw = text_core::RawValue(script);
  return std::any_of(words_.begin(), words_.end(), [&](const Word& word) {
    return word.learned && word.script == raw && word.code == lowered &&
           text_platform::EqualIgnoringCase(word.spelling, spelling, script);
  });
}

std::vector<LexiconEntry> TypedWordHistory::Suggest(WideView code, Script script,
                                                    WideView directPrefix) const {
  std::vector<LexiconEntry> taken;
  // Codes shorter than two units yield no suggestions.
  if (code.size() < kMinTypedWordUnits) return taken;
  // One walk, newest first, keeps the first distinct spellings of exact codes and of longer
  // codes; two of each are enough to fill two places with exact codes first.
  const std::uint32_t raw = text_core::RawValue(script);
  std::array<const Word*, kMaxTypedSuggestions> exact{};
  std::array<const Word*, kMaxTypedSuggestions> longer{};
  std::size_t exactCount = 0;
  std::size_t longerCount = 0;
  const auto keep = [](auto& kept, std::size_t& count, const Word& word) {
    for (std::size_t i = 0; i < count; ++i) {
      // Spellings count as distinct only by exact units, so two spellings that differ only in case
      // are both kept.
      if (kept[i]->spelling == word.spelling) return;
    }
    kept[count++] = &word;
  };
  for (const Word& word : words_) {
    // Once two exact words are found, no longer-code word could win a place, so the walk stops.
    if (exactCount == kMaxTypedSuggestions) break;
    if (!word.learned || word.script != raw || word.code.size() < code.size()) continue;
    const bool isExact = word.code.size() == code.size();
    // Both places for longer codes are taken, so only exact codes still matter for this word.
    if (!isExact && longerCount == kMaxTypedSuggestions) continue;
    if (!WideView(word.code).starts_with(code) ||
        !candidate_core::MatchesDirectPrefix(word.spelling, directPrefix, script)) {
      continue;
    }
    if (isExact) {
      keep(exact, exactCount, word);
    } else {
      keep(longer, longerCount, word);
    }
  }
  const auto take = [&](const Word& word) {
    for (const LexiconEntry& entry : taken) {
      if (entry.Spelling(script) == word.spelling) return;
    }
    taken.push_back(TypedEntry(word.code, word.spelling, script));
    // The status is changed from user to typed, which is the status Suggest promises its callers.
    taken.back().status = WideText(kStatusTyped);
  };
  // Exact codes come first, and longer codes fill what is left. For example, one exact word and
  // two longer ones give the exact word and then the newest longer one.
  for (std::size_t i = 0; i < exactCount; ++i) take(*exact[i]);
  // take skips a spelling already taken, so a longer-code word spelled like an exact one does not
  // use up a place.
  for (std::size_t i = 0; i < longerCount && taken.size() < kMaxTypedSuggestions; ++i) {
    take(*longer[i]);
  }
  return taken;
}

bool TypedWordHistory::Load(WideView text) {
  // An oversized text is rejected before any parsing.
  if (text.size() > kMaxTypedWordTextUnits) return false;
  std::vector<Word> loaded;
  std::size_t learnedCount = 0;
  std::size_t unlearnedCount = 0;
  for (WideView line : candidate_detail::Split(text, u'\n')) {
    if (line.empty()) continue;
    const std::vector<WideView> fields = candidate_detail::Split(line, u'\t');
    if (fields.size() != kTypedWordFields) return false;
    // The script field is one digit from 0 to 2, and the count field one digit from 1 to
    // kManyUsesThreshold.
    const auto script = Digit(fields[0], u'0', u'2');
    const auto count = Digit(fields[1], u'1', static_cast<char16_t>(u'0' + kManyUsesThreshold));
    const auto learned = Digit(fields[2], u'0', u'1');
    if (!script || !count || !learned) return false;
    const bool isLearned = *learned == 1;
    // A learned word needs at least kFewUsesThreshold uses, and an unlearned word fewer than
    // kManyUsesThreshold. So a learned word with count 2, or an unlearned word with count 5, fails
    // the whole load.
    if (isLearned ? *count < kFewUsesThreshold : *count >= kManyUsesThreshold) return false;
    std::size_t& stateCount = isLearned ? learnedCount : unlearnedCount;
    // The same per-state limit that Record's eviction enforces.
    if (++stateCount > kMaxTypedWordsPerState) return false;
    if (!ValidTypedWord(fields[3], fields[4], static_cast<Script>(*script))) return false;
    loaded.push_back(Word{WideText(fields[3]), WideText(fields[4]), *script, *count, isLearned});
  }
  // The list is replaced only after every line has passed, so a bad line leaves the current words
  // untouched.
  words_ = std::move(loaded);
  return true;
}

WideText TypedWordHistory::Serialize() const {
  WideText text;
  for (const Word& word : words_) {
    // The fields are script, count, learned flag, code and spelling. Counts never exceed 5, so
    // each is written as the single digit Load expects.
    candidate_detail::AppendDecimal(text, word.script);
    text.push_back(u'\t');
    candidate_detail::AppendDecimal(text, word.count);
    text.push_back(u'\t');
    text.push_back(word.learned ? u'1' : u'0');
    text.push_back(u'\t');
    text += word.code;
    text.push_back(u'\t');
    text += word.spelling;
    text.push_back(u'\n');
  }
  return text;
}

}  // namespace desktop_core

namespace candidate_core {

std::array<desktop_core::WideText, text_core::kScriptCount> RelatedTypedSpellings(
    const desktop_core::MappingEngine& engine, desktop_core::WideView code,
    desktop_core::WideView spelling, desktop_core::Script script) {
  std::array<desktop_core::WideText, text_core::kScriptCount> related;
  // Without a table all slots stay empty, so RecordAcrossScripts records only the typed script.
  if (!engine.HasTable()) return related;
  const desktop_core::WideText lowered = candidate_platform::Lower(code);
  if (!desktop_core::ValidTypedWord(lowered, spelling, script) ||
      !text_platform::EqualIgnoringCase(engine.Render(lowered, script), spelling, script)) {
    return related;
  }
  for (desktop_core::Script other : text_core::kAllScripts) {
    // The typed script's slot stays empty; RecordAcrossScripts skips it either way.
    if (other != script) related[text_core::RawValue(other)] = engine.Render(lowered, other);
  }
  return related;
}

}  // namespace candidate_core
