#pragma once

#include <optional>
#include <vector>

#include "mapping_kernel/Tokenizer.h"

namespace mapping_kernel {

// Joins code tokens into typed code that tokenises back to the same tokens. Where a code
// would swallow the start of the next one, an apostrophe keeps them apart; it can only force
// a single character, so nothing when the next code is longer.
template <typename Rules, typename Row>
std::optional<typename Rules::String> SpellCode(const std::vector<typename Rules::String>& codes,
                                                const Table<Row>& table, const Rules& rules) {
  using String = typename Rules::String;
  using View = typename Rules::View;
  if (codes.empty()) return std::nullopt;
  String plain;
  std::vector<std::size_t> starts;
  for (const String& code : codes) {
    starts.push_back(plain.size());
    plain += code;
  }
  String spelled;
  String key;
  bool forced = false;  // codes[k] follows an apostrophe, so it cannot reach further
  for (std::size_t k = 0; k < codes.size(); ++k) {
    spelled += codes[k];
    if (k + 1 == codes.size()) break;
    if (forced) {
      forced = false;
      continue;
    }
    // The longest code at the start of codes[k] over the plain text that follows.
    const View rest = View(plain).substr(starts[k]);
    std::size_t longest = 0;
    for (std::size_t n = std::min(rest.size(), table.MaxCodeLength()); n > 0; --n) {
      rules.LookupKey(rest.substr(0, n), key);
      if (table.Find(key) != nullptr) {
        longest = n;
        break;
      }
    }
    if (longest > codes[k].size()) {
      if (codes[k + 1].size() != 1) return std::nullopt;
      spelled.push_back(static_cast<typename String::value_type>(kApostrophe));
      forced = true;
    }
  }
  if (Tokenize(View(spelled), table, rules) != codes) return std::nullopt;
  return spelled;
}

}  // namespace mapping_kernel
