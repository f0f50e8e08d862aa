#include "lexicon/CandidateCore.h"

#include <array>

namespace candidate_core {
namespace {

// The alphabet as a table of ASCII units: codes are checked on every usage row and typed
// word, and a search of the alphabet per unit showed in profiles.
constexpr std::array<bool, 128> kCodeUnits = [] {
  std::array<bool, 128> table{};
  for (char16_t unit : kCodeAlphabet) table[unit] = true;
  return table;
}();

}  // namespace

bool Ready(const desktop_core::LexiconEntry& entry) {
  return entry.status == desktop_core::kStatusReviewed || entry.status == desktop_core::kStatusUser;
}

bool ValidCode(desktop_core::WideView code) {
  if (code.empty() || code.size() > kMaxCodeUnits) return false;
  for (char16_t unit : code) {
    if (unit >= kCodeUnits.size() || !kCodeUnits[unit]) return false;
  }
  return true;
}

}  // namespace candidate_core
