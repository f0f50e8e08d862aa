#pragma once

#include <algorithm>
#include <vector>

#include "mapping_kernel/Table.h"

namespace mapping_kernel {

// Cuts typed text into tokens: the longest code at each place, in the case it was typed. An
// apostrophe forces the next character to stand alone; two apostrophes type one.
//
// `rules.LookupKey(token, key)` writes the form a token is looked up by into `key`.
template <typename Rules, typename Row>
std::vector<typename Rules::String> Tokenize(typename Rules::View text, const Table<Row>& table,
                                             const Rules& rules) {
  using String = typename Rules::String;
  std::vector<String> tokens;
  String key;
  bool forceSingle = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kApostrophe) {
      if (i + 1 < text.size() && text[i + 1] == kApostrophe) {
        tokens.emplace_back(text.substr(i, 2));
        i += 2;
      } else {
        forceSingle = true;
        ++i;
      }
      continue;
    }
    std::size_t taken = 1;
    if (!forceSingle) {
      for (std::size_t n = std::min(text.size() - i, table.MaxCodeLength()); n > 0; --n) {
        rules.LookupKey(text.substr(i, n), key);
        if (table.Find(key) != nullptr) {
          taken = n;
          break;
        }
      }
    }
    forceSingle = false;
    tokens.emplace_back(text.substr(i, taken));
    i += taken;
  }
  return tokens;
}

}  // namespace mapping_kernel
