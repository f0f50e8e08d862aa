/*
 * Two small predicates: whether an entry's status counts as ready, and whether a code is nonempty,
 * short enough and drawn only from the code alphabet.
 */
#include "CandidateBridge/CandidateCore.h"

namespace candidate_core {

bool Ready(const desktop_core::LexiconEntry& entry) {
  return entry.status == desktop_core::kStatusReviewed || entry.status == desktop_core::kStatusUser;
}

bool ValidCode(desktop_core::WideView code) {
  if (code.empty() || code.size() > kMaxCodeUnits) return false;
  return code.find_first_not_of(kCodeAlphabet) == desktop_core::WideView::npos;
}

}  // namespace candidate_core
