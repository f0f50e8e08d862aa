#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace lexicon_image {

// A file mapped read-only for as long as this lives; empty when it cannot be opened, is
// empty or is not a regular file.
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::byte> Bytes() const { return {data_, size_}; }

 private:
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

// Writes `bytes` to `path` through a temporary file in the same folder, renamed over it once
// whole, so a reader sees the old file or the new one and never half of one. Makes the
// folder when missing; false, leaving no temporary file, on any failure.
bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lexicon_image
