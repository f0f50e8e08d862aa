#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ustin/SourceText.h"
#include "ustin/Types.h"

namespace ustin {

// The core module's phonetic mapping engine: draws typed code as marked text and converts
// words between scripts. Immutable once built; copies share the table.
class MappingEngine final {
 public:
  // The texts of phonetic.tsv and canonical-pairs.tsv. Throws LinguisticError:
  // "Invalid or duplicate mapping row", "Empty mapping", or the canonical pairs' message.
  MappingEngine(std::u32string_view mapping, std::u32string_view canonicalPairs);

  // Every code, ascending.
  const std::vector<std::u32string>& codes() const;
  std::size_t maxCodeLength() const;
  const SourceText& sourceText() const;

  // The typed code cut into codes and drawn in the script.
  std::u32string render(std::u32string_view text, Script script) const;

  // Direct units are one token each as they stand; otherwise the units are joined and cut.
  std::u32string renderUnits(const std::vector<std::u32string>& units, Script script,
                             bool direct) const;

  ConversionResult convert(std::u32string_view text, Script source, Script target) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace ustin
