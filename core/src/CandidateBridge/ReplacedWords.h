#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "CandidateBridge/InputLexicon.h"
#include "CandidateBridge/Lexicon.h"

namespace desktop_core {

// The built-in words that personal words replaced in a merged lexicon, so that one lexicon
// serves as both the merged view and, through them, the built-in list: the merged words
// follow the built-in ones, and only replaced words are kept twice.
class ReplacedWords {
 public:
  // `merged` holds the built-in words alone.
  explicit ReplacedWords(std::size_t builtInSize = 0) : builtInSize_(builtInSize) {}

  std::size_t BuiltInSize() const { return builtInSize_; }
  const LexiconEntry& BuiltIn(const Lexicon& merged, std::size_t position) const;

  // Gives the index's lexicon the personal words in place of the ones laid over it before,
  // as Lexicon::Merge on the built-in list would, and reindexes it; a failure part-way
  // leaves both as they were.
  void Relay(InputLexicon& index, const Lexicon& personal);

 private:
  std::size_t builtInSize_;
  std::vector<std::pair<std::size_t, LexiconEntry>> replaced_;  // by position
};

}  // namespace desktop_core
