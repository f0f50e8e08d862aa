#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "SourcePackage.h"
#include "SpellingDictionary.h"
#include "WordCounts.h"
#include "lexicon/Lexicon.h"

namespace wordlists {

// The phonetic code that types a Cyrillic word, or nothing when the mapping table cannot
// spell it.
using CodeFor = std::function<std::optional<desktop_core::WideText>(desktop_core::WideView)>;

struct WordLists {
  desktop_core::Lexicon source;     // stems of the spelling dictionary, priority 0
  desktop_core::Lexicon frequency;  // the corpus's most frequent real word forms
  std::size_t attestedForms = 0;    // corpus forms the dictionary accepts and the table spells
};

// `packages` holds the one spelling package; `counts` counts by index into `packages`.
WordLists BuildWordLists(const SpellingDictionary& dictionary, const WordCounts& counts,
                         const std::vector<SourcePackage>& packages, const CodeFor& codeFor);

}  // namespace wordlists
