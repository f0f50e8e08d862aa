/*
 * Hashes an entry's spelling in a script at the moment a user confirms it, so that the learned
 * usage can later be checked against whatever the lexicon then spells. The spelling is first
 * composed where needed, then classified unit by unit into letters. Only letters, plus single
 * spaces between letters in attested phrases, feed the 32-bit FNV-1a hash.
 */
#include "learning/CandidateLearningSpelling.h"

#include <array>

#include "lexicon/CandidateCore.h"
#include "text_helpers/CandidatePlatform.h"
#include "text_helpers/SourceText.h"

namespace candidate_core {
namespace {

using desktop_core::Script;
using desktop_core::WideText;
using desktop_core::WideView;

constexpr std::uint32_t kFnvOffsetBasis = 2'166'136'261u;
constexpr std::uint32_t kFnvPrime = 16'777'619u;
constexpr char16_t kPhraseSpace = u' ';

// ClassifyLetters writes one flag per unit into the fixed array below, so the array's length must
// stay within what it may classify.
static_assert(kMaxLearnedSpellingUnits <= candidate_platform::kMaxClassifiedUnits);

}  // namespace

std::uint32_t CandidateLearningSpelling(const desktop_core::LexiconEntry& entry, Script script,
                                        bool allowPhrase) {
  if (!entry.Eligible(script, false) || !ValidCode(entry.code)) return 0;
  WideView spelling = entry.Spelling(script);
  // This length check also keeps the letter array from overflowing.
  if (spelling.size() > kMaxLearnedSpellingUnits) return 0;
  // A decomposed letter must hash like the precomposed one the user sees.
  WideText composed;
  if (script != Script::arabic && source_text::HasCombiningMark(spelling)) {
    composed = source_text::ForMatching(spelling, script).text;
    // From here on `spelling` views `composed`, which stays alive until the end of the function.
    spelling = composed;
  }
  const bool phrase =
      allowPhrase && entry.attestedPhrase && entry.status == desktop_core::kStatusAttested;

  std::array<bool, kMaxLearnedSpellingUnits> letters{};
  candidate_platform::ClassifyLetters(spelling.data(), spelling.size(), letters.data());
  std::uint32_t hash = kFnvOffsetBasis;
  const std::size_t last = spelling.size() - 1;
  for (std::size_t i = 0; i < spelling.size(); ++i) {
    const char16_t unit = spelling[i];
    std::uint32_t value = 0;
    if (letters[i]) {
      value = unit;
    } else if (phrase && unit == kPhraseSpace && i != 0 && i != last && letters[i - 1] &&
               letters[i + 1]) {
      value = kPhraseSpace;
    } else {
      return 0;
    }
    hash = (hash ^ value) * kFnvPrime;
  }
  // Zero is reserved to mean "cannot be learned", so a real hash of 0 is stored as 1.
  return hash == 0 ? 1 : hash;
}

}  // namespace candidate_core
