#include "conversion/ConversionCandidateCache.h"

namespace desktop_core {

void ConversionCandidateCache::Bind(const Lexicon& lexicon, std::uint64_t generation) {
  // The candidates point into the entries, which a change that failed may have moved
  // without a new generation.
  const LexiconEntry* entries = lexicon.Entries().data();
  if (lexicon_ == &lexicon && generation_ == generation && entries_ == entries) return;
  lexicon_ = &lexicon;
  generation_ = generation;
  entries_ = entries;
  for (auto& slot : slots_) slot.reset();
}

const ConversionCandidates& ConversionCandidateCache::For(Script source, bool phrases) {
  auto& slot = slots_[2 * text_core::RawValue(source) + (phrases ? 1 : 0)];
  if (!slot) slot = std::make_unique<const ConversionCandidates>(*lexicon_, source, phrases);
  return *slot;
}

}  // namespace desktop_core
