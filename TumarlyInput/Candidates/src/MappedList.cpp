/*
 * Opens a word list file read-only, checks that it is a regular file, and maps all of it privately
 * with its pages loaded at once. On any failure it reports errno as the reason. The descriptor is
 * closed on every path, so only the mapping keeps the bytes. The object that owns the mapping
 * unmaps it when it is destroyed or assigned over.
 */
#include "MappedList.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tumarly {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::optional<MappedList> MappedList::open(const std::filesystem::path& path,
                                           std::error_code& error) {
  // O_CLOEXEC keeps the descriptor from passing into a program started by exec while it is open.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    error = lastError();
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    error = lastError();
    ::close(file);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
    ::close(file);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  // An empty file maps to nothing; its list is refused as empty further on.
  if (size == 0) {
    ::close(file);
    return MappedList(nullptr, 0);
  }
  // Every byte is read at once, for the digest: populated now rather than a fault per page.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
  if (data == MAP_FAILED) {
    error = lastError();
    ::close(file);
    return std::nullopt;
  }
  ::close(file);
  return MappedList(static_cast<const char*>(data), size);
}

MappedList::MappedList(MappedList&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedList& MappedList::operator=(MappedList&& other) noexcept {
  if (this != &other) {
    // Moved-from and empty lists hold null data and are not unmapped.
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedList::~MappedList() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

}  // namespace tumarly
