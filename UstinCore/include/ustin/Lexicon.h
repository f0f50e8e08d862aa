#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ustin/LexiconEntry.h"
#include "ustin/Types.h"

namespace ustin {

class MappingEngine;

// The module's word list, read from review-words.tsv and never changed afterwards.
class Lexicon final {
 public:
  static constexpr std::size_t kFieldCount = 6;
  static constexpr std::size_t kMaxRows = 2000;
  static constexpr std::size_t kMaxCodeUnits = 64;
  static constexpr std::size_t kMaxSpellingUnits = 500;
  static constexpr std::size_t kMaxProvenanceUnits = 300;
  static constexpr std::u32string_view kReviewed = U"reviewed";
  static constexpr std::u32string_view kUser = U"user";
  static constexpr std::u32string_view kPending = U"pending";
  static constexpr const char* kInvalidRowMessage = "Invalid or duplicate lexicon row";

  Lexicon() = default;
  // Throws LinguisticError at the first bad row; a text with no rows gives an empty list.
  explicit Lexicon(std::u32string_view text);

  const std::vector<LexiconEntry>& entries() const { return entries_; }

  // Offered entries whose code begins with `prefix`: user words first, then shorter codes,
  // then codes in order; at most `limit` of them.
  std::vector<LexiconEntry> suggest(std::u32string_view prefix, int limit) const;

  // Whole words and phrases of the list between separators; every other stretch is left to
  // the engine's word-level conversion. `engine` also composes the text.
  ConversionResult convert(std::u32string_view text, Script source, Script target,
                           const MappingEngine& engine) const;

  // Pending words are kept but never offered or used.
  static bool offered(const LexiconEntry& entry);

 private:
  std::vector<LexiconEntry> entries_;
};

}  // namespace ustin
