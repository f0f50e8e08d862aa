#pragma once

#include <cstddef>
#include <filesystem>

#include "Candidates/DesktopCandidates.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly {

// A word list chosen for import, read on the main thread (which is also the engine's): only a
// regular file is read, never waited on, and never past one byte more than the service takes.
struct DictionaryImportFile {
  // One byte more than the service accepts, so that a larger file can be told apart.
  static constexpr std::size_t kReadLimit = kDictionaryTextMaxBytes + 1;

  enum class Status { read, unreadable, tooLarge };

  Status status = Status::unreadable;
  // The bytes read; empty unless `status` is `read`.
  platform::DefaultsData bytes;

  // A FIFO, a device, a socket or a folder is refused as unreadable without blocking.
  static DictionaryImportFile read(const std::filesystem::path& path);
};

}  // namespace tumarly
