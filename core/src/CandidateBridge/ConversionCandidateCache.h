#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "CandidateBridge/ConversionCandidates.h"
#include "CandidateBridge/Lexicon.h"
#include "CandidateBridge/Script.h"

namespace desktop_core {

// The conversion candidates of one lexicon, built on first use for each source script and
// phrase flag, so that converting many texts does not re-read the whole lexicon each time.
class ConversionCandidateCache {
 public:
  ConversionCandidateCache() = default;
  explicit ConversionCandidateCache(const Lexicon& lexicon) { Bind(lexicon, 0); }

  // Forgets everything built when the lexicon or its generation is not the one bound before;
  // the owner raises the generation whenever the lexicon's words change.
  void Bind(const Lexicon& lexicon, std::uint64_t generation);

  // Needs a bound lexicon.
  const ConversionCandidates& For(Script source, bool phrases);

 private:
  static constexpr std::size_t kSlots = 2 * text_core::kScriptCount;

  const Lexicon* lexicon_ = nullptr;
  std::uint64_t generation_ = 0;
  std::array<std::unique_ptr<const ConversionCandidates>, kSlots> slots_;
};

}  // namespace desktop_core
