/*
 * Wraps a client document's sixteen-byte identity as a value type that is compared byte by byte
 * and hashed from its raw bytes, so it can key unordered maps such as the composition session's
 * drafts.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace ustin {

// The identity of a client document: sixteen opaque bytes, as a UUID carries them.
class DocumentID {
 public:
  static constexpr std::size_t kByteCount = 16;
  using Bytes = std::array<std::uint8_t, kByteCount>;

  constexpr DocumentID() = default;
  constexpr explicit DocumentID(const Bytes& bytes) : bytes_(bytes) {}

  constexpr const Bytes& bytes() const { return bytes_; }

  friend constexpr bool operator==(const DocumentID&, const DocumentID&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace ustin

template <>
struct std::hash<ustin::DocumentID> {
  // Hashes the sixteen bytes viewed as chars, so two equal IDs always get the same hash.
  std::size_t operator()(const ustin::DocumentID& id) const noexcept {
    const auto& bytes = id.bytes();
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};
