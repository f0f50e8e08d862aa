#pragma once

#include <cstdint>
#include <map>

#include "text_helpers/WideText.h"

namespace wordlists {

// How often each word occurs in the corpus, in all and per source package. Words are
// counted in lower case: an interface text capitalises its first word, which says nothing
// about the word.
class WordCounts {
 public:
  struct Count {
    std::uint64_t total = 0;
    std::map<std::size_t, std::uint64_t> bySource;  // package index -> occurrences
  };

  void Add(desktop_core::WideView word, std::size_t source);

  // Ordered, so every walk over the counts is the same on every run.
  const std::map<desktop_core::WideText, Count>& Words() const { return words_; }
  std::uint64_t Tokens() const { return tokens_; }

 private:
  std::map<desktop_core::WideText, Count> words_;
  std::uint64_t tokens_ = 0;
};

}  // namespace wordlists
