#pragma once

#include <vector>

#include "mapping_kernel/Table.h"

namespace mapping_kernel {

// Draws tokens in a script. Adjacent code tokens make one word; in the Arabic-based script a
// word holding a front-vowel code and no code that already marks it front (e, g, k, q, ...)
// takes the high hamza before it, since Tote has no letters of its own for front vowels.
template <typename Rules, typename Row>
typename Rules::String RenderTokens(const std::vector<typename Rules::String>& tokens,
                                    Script script, const Table<Row>& table, const Rules& rules) {
  using String = typename Rules::String;
  String result;
  String word;
  String key;
  bool front = false;
  bool blocked = false;
  const auto endWord = [&] {
    if (script == Script::arabic && front && !blocked && !word.empty()) {
      result.push_back(static_cast<typename String::value_type>(kHighHamza));
    }
    result += word;
    word.clear();
  };
  for (const String& token : tokens) {
    rules.LookupKey(token, key);
    if (const Row* row = table.Find(key)) {
      front = front || AmongCodes(typename Rules::View(key), kFrontCodes);
      blocked = blocked || AmongCodes(typename Rules::View(key), kBlockingCodes);
      word += rules.ApplyCase(Spelling(*row, script), script, token);
      continue;
    }
    endWord();
    if (SameCode(typename Rules::View(token), "''")) {
      result.push_back(static_cast<typename String::value_type>(kApostrophe));
    } else {
      result += token;
    }
    front = false;
    blocked = false;
  }
  endWord();
  return result;
}

}  // namespace mapping_kernel
