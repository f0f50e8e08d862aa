#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ustin/Types.h"

namespace ustin {

// A text with base + mark pairs composed: boundaries[k] is where composed scalar k begins
// in the source scalars; it has one element more than `scalars`, the last the source length.
struct SourceView {
  std::u32string scalars;
  std::vector<std::size_t> boundaries;
  bool operator==(const SourceView&) const = default;
};

// The composition table read from canonical-pairs.tsv: lines of script ("LATIN" or
// "CYRILLIC"), base, mark and composed scalar, the last three in hexadecimal, each optionally
// after one "+".
class SourceText {
 public:
  struct Pair {
    Script script;
    char32_t base;
    char32_t mark;
    bool operator==(const Pair&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const Pair& pair) const;
  };
  using Pairs = std::unordered_map<Pair, char32_t, PairHash>;

  // Throws LinguisticError: "Empty canonical pair resource", "Invalid canonical pair resource".
  explicit SourceText(std::u32string_view resource);

  const Pairs& pairs() const { return pairs_; }

  // Composes a pair unless a further combining mark follows it.
  SourceView view(std::u32string_view text, Script script) const;

 private:
  Pairs pairs_;
};

}  // namespace ustin
