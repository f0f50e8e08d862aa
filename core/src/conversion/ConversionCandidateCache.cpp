#include "conversion/ConversionCandidateCache.h"

namespace desktop_core {

void ConversionCandidateCache::Bind(const Lexicon& lexicon, std::uint64_t generation) {
  if (lexicon_ == &lexicon && generation_ == generation) return;
  lexicon_ = &lexicon;
  generation_ = generation;
  for (auto& slot : slots_) slot.reset();
}

const ConversionCandidates& ConversionCandidateCache::For(Script source, bool phrases) {
  auto& slot = slots_[2 * text_core::RawValue(source) + (phrases ? 1 : 0)];
  if (!slot) slot = std::make_unique<const ConversionCandidates>(*lexicon_, source, phrases);
  return *slot;
}

}  // namespace desktop_core
