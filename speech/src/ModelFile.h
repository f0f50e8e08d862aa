// A model file opened once, so that what is checked is what the engine loads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "Export.h"
#include "tumarly_support/Result.h"

namespace dybys {

class DYBYS_EXPORT ModelFile {
 public:
  // The open file, or why it could not be opened for reading (an empty path is invalid).
  static creation::Result<ModelFile, std::error_code> Open(const std::string& path);
  ModelFile(ModelFile&& other) noexcept;
  ModelFile& operator=(ModelFile&& other) noexcept;
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;
  ~ModelFile();

  // The size the file system reports for the open file; none when it cannot be examined.
  std::optional<uint64_t> Size() const;
  // The first two little-endian 32-bit words are the ggml magic and `vocabulary`.
  bool HasWhisperHeader(uint32_t vocabulary) const;
  // SHA-256 of the whole file, read from the start in 64 KiB blocks.
  std::optional<std::string> Sha256() const;
  bool Verify(const std::string& expected) const;
  // A path that names this open file and no other, for libraries that open by name.
  std::string LoadPath() const;

 private:
  explicit ModelFile(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace dybys
