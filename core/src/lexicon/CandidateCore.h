#pragma once

#include <cstddef>

#include "lexicon/LexiconEntry.h"
#include "text_helpers/WideText.h"

namespace candidate_core {

inline constexpr std::size_t kMaxCodeUnits = 64;
inline constexpr desktop_core::WideView kCodeAlphabet = u"abcdefghijklmnopqrstuvwxyz'~";

// A ready word was checked by a person: reviewed, or written by the user.
bool Ready(const desktop_core::LexiconEntry& entry);

bool ValidCode(desktop_core::WideView code);

}  // namespace candidate_core
