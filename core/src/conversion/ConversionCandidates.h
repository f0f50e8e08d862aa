#pragma once

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

#include "lexicon/Lexicon.h"
#include "text_helpers/Script.h"
#include "text_helpers/WideText.h"

namespace desktop_core {

// The lexicon words that text conversion may put in place of a whole word, keyed by their
// lowered composed spelling in the source script. It depends only on the lexicon, the source
// script and whether phrases count, so it outlives single conversions; it refers to the
// lexicon and is valid only while that lexicon is unchanged.
class ConversionCandidates {
 public:
  struct Candidate {
    const LexiconEntry* entry;
    bool ready;
  };

  ConversionCandidates(const Lexicon& lexicon, Script source, bool phrases);
  // The groups point into the instance's own storage.
  ConversionCandidates(const ConversionCandidates&) = delete;
  ConversionCandidates& operator=(const ConversionCandidates&) = delete;

  bool Empty() const { return byKey_.empty(); }

  // Lengths of the keys that begin with `first`, longest first.
  std::span<const std::size_t> KeyLengths(char16_t first) const;

  // The candidates whose key is `key`, in lexicon order.
  std::span<const Candidate> WithKey(WideView key) const;

 private:
  std::vector<WideText> keys_;
  std::vector<Candidate> candidates_;  // grouped by key, lexicon order inside a group
  std::unordered_map<WideView, std::span<const Candidate>> byKey_;
  std::unordered_map<char16_t, std::vector<std::size_t>> lengthsByFirst_;
};

}  // namespace desktop_core
