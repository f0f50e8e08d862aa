#pragma once

#include <string>

#include "ustin/Types.h"

namespace ustin {

// One word of the module's word list, in the column order of review-words.tsv.
struct LexiconEntry {
  std::u32string code;
  std::u32string arabic;
  std::u32string cyrillic;
  std::u32string latin;
  std::u32string status;
  std::u32string provenance;

  const std::u32string& text(Script script) const;

  friend bool operator==(const LexiconEntry&, const LexiconEntry&) = default;
};

}  // namespace ustin
