#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text_helpers/WideText.h"

namespace candidate_core {

inline constexpr std::size_t kHistoryRowBytes = 80;
inline constexpr std::size_t kMaxUsageRows = 256;
inline constexpr std::size_t kMaxHistoryBytes = kMaxUsageRows * kHistoryRowBytes;  // 20,480
inline constexpr std::size_t kRowCodeBytes = 64;

// One confirmed spelling of a code in one script. Stored byte for byte, little-endian:
// script, count, day, spelling hash (4 bytes each), then the code as single bytes,
// NUL-padded (a code of 64 bytes has no NUL).
struct UsageRow {
  std::uint32_t script = 0;
  std::uint32_t count = 0;
  std::uint32_t day = 0;
  std::uint32_t hash = 0;
  std::array<std::uint8_t, kRowCodeBytes> code{};

  bool operator==(const UsageRow&) const = default;
};

using UsageRows = std::array<UsageRow, kMaxUsageRows>;

void WriteRow(const UsageRow& row, unsigned char* bytes);  // kHistoryRowBytes bytes
UsageRow ReadRow(const unsigned char* bytes);

// The code's units as bytes; the caller has checked that every unit is ASCII.
std::array<std::uint8_t, kRowCodeBytes> RowCode(desktop_core::WideView code);

}  // namespace candidate_core
