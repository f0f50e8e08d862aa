#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mapping_kernel/Rules.h"

namespace mapping_kernel {

// The spelling of a row in a script: Arabic-based for 0, Cyrillic for 1, Latin for 2.
template <typename Row>
const auto& Spelling(const Row& row, Script script) {
  switch (script) {
    case Script::arabic:
      return row.arabic;
    case Script::cyrillic:
      return row.cyrillic;
    case Script::latin:
      break;
  }
  return row.latin;
}

// Codes and their rows, with the codes kept in ascending order of their units.
template <typename Row>
class Table {
 public:
  using String = std::remove_cvref_t<decltype(std::declval<Row>().cyrillic)>;
  using View = std::basic_string_view<typename String::value_type>;

  // False, changing nothing, for a code already held.
  bool Add(String code, Row row) {
    const auto at = std::lower_bound(codes_.begin(), codes_.end(), code);
    if (at != codes_.end() && *at == code) return false;
    maxCodeLength_ = std::max(maxCodeLength_, code.size());
    codes_.insert(at, code);
    rows_.emplace(std::move(code), std::move(row));
    return true;
  }

  const Row* Find(View code) const {
    const auto found = rows_.find(code);
    return found == rows_.end() ? nullptr : &found->second;
  }

  const std::vector<String>& Codes() const { return codes_; }
  std::size_t MaxCodeLength() const { return maxCodeLength_; }
  bool Empty() const { return codes_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(View text) const { return std::hash<View>{}(text); }
  };

  std::unordered_map<String, Row, Hash, std::equal_to<>> rows_;
  std::vector<String> codes_;
  std::size_t maxCodeLength_ = 0;
};

// The code test of a table row: 1 to kMaxCodeLength of "a".."z" and "~".
template <typename View>
bool ValidCode(View code) {
  if (code.empty() || code.size() > kMaxCodeLength) return false;
  return std::all_of(code.begin(), code.end(), [](auto c) { return IsCodeCharacter(c); });
}

// Spellings go into documents as written, so no control character or stray CR may ride in.
template <typename View>
bool CleanSpelling(View spelling) {
  return std::none_of(spelling.begin(), spelling.end(), [](auto c) { return IsControl(c); });
}

}  // namespace mapping_kernel
