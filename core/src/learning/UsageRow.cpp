/*
 * Converts usage rows to and from their fixed 80-byte stored form. That form is four little-endian
 * 32-bit fields, then 64 code bytes. RowCode narrows a code into those bytes.
 */
#include "learning/UsageRow.h"

#include <algorithm>

namespace candidate_core {
namespace {

constexpr std::size_t kFieldBytes = 4;
// The code starts after the four fields, at byte 16, and 16 + 64 fills the 80-byte row exactly.
constexpr std::size_t kCodeOffset = 4 * kFieldBytes;
static_assert(kCodeOffset + kRowCodeBytes == kHistoryRowBytes);

void WriteField(std::uint32_t value, unsigned char* bytes) {
  for (std::size_t i = 0; i < kFieldBytes; ++i) {
    // Low byte first: 0x01020304 is written as 04 03 02 01, whatever the host's byte order.
    bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

std::uint32_t ReadField(const unsigned char* bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kFieldBytes; ++i) {
    value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  }
  return value;
}

}  // namespace

void WriteRow(const UsageRow& row, unsigned char* bytes) {
  WriteField(row.script, bytes);
  WriteField(row.count, bytes + kFieldBytes);
  WriteField(row.day, bytes + 2 * kFieldBytes);
  WriteField(row.hash, bytes + 3 * kFieldBytes);
  // The code bytes, padding included, are copied verbatim.
  std::copy(row.code.begin(), row.code.end(), bytes + kCodeOffset);
}

UsageRow ReadRow(const unsigned char* bytes) {
  UsageRow row;
  row.script = ReadField(bytes);
  row.count = ReadField(bytes + kFieldBytes);
  row.day = ReadField(bytes + 2 * kFieldBytes);
  row.hash = ReadField(bytes + 3 * kFieldBytes);
  std::copy(bytes + kCodeOffset, bytes + kHistoryRowBytes, row.code.begin());
  return row;
}

std::array<std::uint8_t, kRowCodeBytes> RowCode(desktop_core::WideView code) {
  std::array<std::uint8_t, kRowCodeBytes> bytes{};
  // A code longer than 64 units is cut at 64. A shorter one leaves the rest of the
  // zero-initialised array as NUL padding.
  const std::size_t n = std::min(code.size(), kRowCodeBytes);
  // Each unit is narrowed to its low byte, which is lossless only for the ASCII units the caller
  // has checked for.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(code[i]);
  return bytes;
}

}  // namespace candidate_core
