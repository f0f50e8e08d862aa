#pragma once

#include <cstddef>
#include <functional>

#include "lexicon/Lexicon.h"

namespace candidate_core {

// The first `limit` entries, in stored order, whose code or a spelling contains `query`
// ignoring case (an empty query matches all); `total` counts every match.
desktop_core::Lexicon SearchLexicon(const desktop_core::Lexicon& lexicon,
                                    desktop_core::WideView query, std::size_t limit,
                                    std::size_t& total);

// The same over the `count` entries that `at` gives by position.
desktop_core::Lexicon SearchLexicon(
    std::size_t count, const std::function<const desktop_core::LexiconEntry&(std::size_t)>& at,
    desktop_core::WideView query, std::size_t limit, std::size_t& total);

}  // namespace candidate_core
