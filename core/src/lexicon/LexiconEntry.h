#pragma once

#include <cstdint>
#include <optional>

#include "lexicon/SharedText.h"
#include "text_helpers/Script.h"
#include "text_helpers/WideText.h"

namespace desktop_core {

// Status words, compared exactly.
inline constexpr WideView kStatusReviewed = u"reviewed";
inline constexpr WideView kStatusUser = u"user";  // every personal word
inline constexpr WideView kStatusAttested = u"attested";
inline constexpr WideView kStatusCyrillic = u"cyrillic";
inline constexpr WideView kStatusPending = u"pending";
inline constexpr WideView kStatusTyped = u"typed";  // learned from typing, never stored as text

// One word: a phonetic code, its spellings in the three scripts and the status that decides
// where it may be offered.
struct LexiconEntry {
  WideText code;
  WideText arabic;
  WideText cyrillic;
  WideText latin;
  SharedText status;      // one of the status words above, shared as the notes are
  SharedText provenance;  // where the word comes from: one note shared by many words
  std::uint32_t priority = 0;
  bool pinned = false;
  std::optional<std::uint32_t> xinjiangPriority;  // set only when the Xinjiang list confirmed it
  bool attestedPhrase = false;

  const WideText& Spelling(Script script) const;
  WideText& Spelling(Script script);
  bool Eligible(Script script, bool includeDrafts) const;
  bool DraftIn(Script script) const;

  bool operator==(const LexiconEntry&) const = default;
};

}  // namespace desktop_core
