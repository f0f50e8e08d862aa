#pragma once

#include <cstddef>
#include <optional>

#include "lexicon/Lexicon.h"

// The lexicons a handle is made of: the four built-in lists and the user's personal words.
namespace candidate_core {

inline constexpr std::size_t kMaxPersonalWords = 2'000;
inline constexpr std::size_t kMaxPersonalTextBytes = 1'048'576;  // of UTF-8

// The review list with the source, frequency and Xinjiang lists added in this order;
// nothing when a list is empty or not a valid lexicon text.
std::optional<desktop_core::Lexicon> MergeBundledLists(desktop_core::WideView review,
                                                       desktop_core::WideView source,
                                                       desktop_core::WideView frequency,
                                                       desktop_core::WideView xinjiang);

// Nothing for a text that does not parse or holds more than kMaxPersonalWords words.
std::optional<desktop_core::Lexicon> ParsePersonalWords(desktop_core::WideView text);

}  // namespace candidate_core
