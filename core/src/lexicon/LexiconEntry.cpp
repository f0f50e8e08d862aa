/*
 * Decides, for one word and a script, which spelling applies and whether it may be offered there
 * or counts only as a draft; Eligible relies on DraftIn for words of the cyrillic status.
 */
#include "lexicon/LexiconEntry.h"

#include <utility>

#include "lexicon/CandidateCore.h"
#include "mapping_kernel/Table.h"

namespace desktop_core {

const WideText& LexiconEntry::Spelling(Script script) const {
  return mapping_kernel::Spelling(*this, script);
}

// Reuses the const lookup and strips const, so both overloads always pick the same field.
WideText& LexiconEntry::Spelling(Script script) {
  return const_cast<WideText&>(std::as_const(*this).Spelling(script));
}

// The checks run in order: a missing spelling rules the word out before any status can admit it.
bool LexiconEntry::Eligible(Script script, bool includeDrafts) const {
  if (Spelling(script).empty()) return false;
  if (candidate_core::Ready(*this)) return true;
  if (status == kStatusAttested) return true;
  if (status == kStatusPending) return script != Script::latin && xinjiangPriority.has_value();
  if (status == kStatusCyrillic) return includeDrafts || !DraftIn(script);
  return false;
}

bool LexiconEntry::DraftIn(Script script) const {
  if (status == kStatusAttested) return script == Script::latin && !latin.empty();
  if (status == kStatusCyrillic) {
    if (script == Script::latin) return true;
    // The Xinjiang list confirming the Arabic-based spelling makes it a real one.
    if (script == Script::arabic) return !xinjiangPriority.has_value();
  }
  return false;
}

}  // namespace desktop_core
