#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MappingCore/MappingEngine.h"
#include "conversion/ConversionCandidateCache.h"
#include "learning/DayClock.h"
#include "learning/LearningState.h"
#include "lexicon/Lexicon.h"
#include "lexicon/ReplacedWords.h"
#include "suggestion/InputLexicon.h"

// The state behind the opaque handles of tumarly.h, for every *Api.cpp that works on a
// lexicon handle.
struct TumarlyLexicon {
  desktop_core::Lexicon personal;    // as last set
  desktop_core::InputLexicon index;  // built-in words with the personal ones merged over them
  // With the index's lexicon, the four lists without personal words.
  desktop_core::ReplacedWords builtIn;
  desktop_core::MappingEngine engine;
  desktop_core::LearningState learning;
  desktop_core::DayClock clock;
  std::string searchText;     // lives until the next search
  std::string typedWordText;  // lives until the next call of tumarly_typed_words
  // Rises whenever a list made before can no longer be confirmed.
  std::uint64_t generation = 1;
  // Unique among the handles of the process, so that a list never mistakes a later handle
  // at the same address for its own.
  std::uint64_t identity = 0;
  // The index's words that whole-text conversion may use, kept for the current generation.
  desktop_core::ConversionCandidateCache conversionCandidates;
};

struct TumarlySuggestions {
  std::uint64_t lexicon = 0;  // the identity of the handle that made it; compared, never followed
  std::uint64_t generation = 0;
  desktop_core::Script script = desktop_core::Script::cyrillic;
  bool learning = false;
  std::vector<desktop_core::LexiconEntry> entries;
  std::vector<std::string> texts;  // each entry's spelling in the script
};

namespace flat_handle {

// The next lexicon handle's identity.
std::uint64_t NextIdentity();

}  // namespace flat_handle
