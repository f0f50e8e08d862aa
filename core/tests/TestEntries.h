#pragma once

#include <cstdint>

#include "lexicon/LexiconEntry.h"

namespace test_entries {

// A lexicon word for tests where the provenance does not matter; set it after where it does.
inline desktop_core::LexiconEntry Entry(desktop_core::WideText code, desktop_core::WideText arabic,
                                        desktop_core::WideText cyrillic,
                                        desktop_core::WideText latin,
                                        desktop_core::WideText status = u"reviewed",
                                        std::uint32_t priority = 0, bool pinned = false) {
  desktop_core::LexiconEntry entry;
  entry.code = std::move(code);
  entry.arabic = std::move(arabic);
  entry.cyrillic = std::move(cyrillic);
  entry.latin = std::move(latin);
  entry.status = std::move(status);
  entry.provenance = u"test";
  entry.priority = priority;
  entry.pinned = pinned;
  return entry;
}

}  // namespace test_entries
