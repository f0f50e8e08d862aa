#include "SettingsEditors/DictionaryImportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tumarly {

namespace {

// Closes the descriptor in every case; an error while closing changes nothing read.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

DictionaryImportFile DictionaryImportFile::read(const std::filesystem::path& path) {
  DictionaryImportFile result;
  // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting.
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.fd() < 0) return result;
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) return result;

  platform::DefaultsData bytes(kReadLimit);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(file.fd(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return result;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  if (filled > kDictionaryTextMaxBytes) {
    result.status = Status::tooLarge;
    return result;
  }
  result.status = Status::read;
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace tumarly
