/*
 * Wraps one read-only descriptor so that the size, header and SHA-256 checks and the engine's
 * later load all refer to the same open file. Open keeps the descriptor above the standard ones.
 * Size, HasWhisperHeader and Sha256 use fstat and pread at explicit offsets, so they share no file
 * position and can run in any order. LoadPath turns the descriptor into a /proc path. Moves hand
 * the descriptor over and leave -1 behind, so each descriptor is closed once.
 */
#include "ModelFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "ModelPack.h"
#include "tumarly_support/CHandle.h"

namespace dybys {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

// Writes two lower-case digits per byte, high nibble first. For example, byte 0x3a becomes "3a",
// so a 32-byte SHA-256 gives the 64 characters DigestForm expects.
std::string Hex(const unsigned char* bytes, unsigned size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (unsigned i = 0; i < size; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

creation::Result<ModelFile, std::error_code> ModelFile::Open(const std::string& path) {
  if (path.empty()) return creation::Failed{std::make_error_code(std::errc::invalid_argument)};
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Non-blocking, so a FIFO named as a model cannot hang the caller; reads then fail.
  if (descriptor < 0) return creation::Failed{std::error_code(errno, std::generic_category())};
  // Never one of the standard descriptors: in a caller started with standard error closed
  // the model would sit on descriptor 2, which is pointed at /dev/null while the runtime loads.
  if (descriptor <= STDERR_FILENO) {
    // F_DUPFD_CLOEXEC takes the lowest free descriptor of at least 3. The original is closed
    // either way, and errno is saved first because close may change it.
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(descriptor);
    if (moved < 0) return creation::Failed{std::error_code(error, std::generic_category())};
    descriptor = moved;
  }
  return ModelFile(descriptor);
}

ModelFile::ModelFile(ModelFile&& other) noexcept : descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

ModelFile& ModelFile::operator=(ModelFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

ModelFile::~ModelFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<uint64_t> ModelFile::Size() const {
  struct stat status {};
  // Anything but a regular file, such as a FIFO or a directory, counts as unexaminable, so
  // OpenVerified rejects it before any read.
  if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(status.st_size);
}

bool ModelFile::HasWhisperHeader(uint32_t vocabulary) const {
  unsigned char header[8];
  // A file shorter than 8 bytes, or a failed read, fails the check.
  if (::pread(descriptor_, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
    return false;
  }
  // Bytes are combined least significant first, so the comparison gives the same answer on any
  // host byte order.
  auto word = [&](int at) {
    return static_cast<uint32_t>(header[at]) | static_cast<uint32_t>(header[at + 1]) << 8 |
           static_cast<uint32_t>(header[at + 2]) << 16 |
           static_cast<uint32_t>(header[at + 3]) << 24;
  };
  return word(0) == kGgmlMagic && word(4) == vocabulary;
}

std::optional<std::string> ModelFile::Sha256() const {
  c_handle::CHandle<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    return std::nullopt;
  }
  std::vector<unsigned char> block(kReadBlock);
  // Reads by explicit offset until pread returns 0. EINTR retries the same offset; any other error
  // yields no digest.
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(descriptor_, block.data(), block.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got)) != 1) {
      return std::nullopt;
    }
    offset += got;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1) return std::nullopt;
  return Hex(digest, size);
}

bool ModelFile::Verify(const std::string& expected) const {
  if (!DigestForm(expected)) return false;
  const auto digest = Sha256();
  return digest && *digest == expected;
}

// The path means something only inside this process and only while this object keeps the
// descriptor open.
std::string ModelFile::LoadPath() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

}  // namespace dybys
