/*
 * Locates the speech worker executable and the folder of speech models on disk. A preferred folder
 * is used when every required file in it is a readable regular file; otherwise the bundle's
 * resource folder is used. The worker is derived from the resource folder's position under the
 * installation prefix. verifyAccess opens each model file, so a failure carries the exact errno
 * and path.
 */
#include "Dictation/DictationModels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/bundle/Bundle.h"

namespace tumarly {

namespace fs = std::filesystem;

namespace {

// A regular file (after links) that this process may open with `mode` (R_OK, X_OK).
bool isRegularFile(const fs::path& path, int mode) {
  // stat follows symbolic links, so a link to a regular file passes. access checks the real user
  // and group IDs.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), mode) == 0;
}

[[noreturn]] void throwErrno(int error, const fs::path& path) {
  throw std::system_error(error, std::generic_category(), path.string());
}

}  // namespace

std::optional<fs::path> DictationModels::worker() {
  const std::optional<fs::path> folder = resources();
  if (!folder) return std::nullopt;
  return worker(*folder);
}

std::optional<fs::path> DictationModels::worker(const fs::path& resourceFolder) {
  // <prefix>/share/tumarly belongs to <prefix>/libexec/tumarly.
  const fs::path prefix = resourceFolder.lexically_normal().parent_path().parent_path();
  fs::path program = prefix / "libexec" / "tumarly" / fs::path(kWorkerName);
  if (!isRegularFile(program, X_OK)) return std::nullopt;
  return program;
}

// The required set depends on the build: two files for the whisper pack, four otherwise. Both
// isReadable and verifyAccess check exactly these names.
const std::vector<std::string>& DictationModels::filenames() {
#if defined(TUMARLY_DICTATION_WHISPER_PACK)
  static const std::vector<std::string> names{"asr.bin", "vad.onnx"};
#else
  static const std::vector<std::string> names{"encoder.onnx", "decoder.onnx", "tokens.txt",
                                              "vad.onnx"};
#endif
  return names;
}

std::optional<fs::path> DictationModels::resources() {
  const std::optional<platform::Bundle>& bundle = platform::Bundle::main();
  if (!bundle) return std::nullopt;
  return bundle->resourceFolder();
}

std::optional<fs::path> DictationModels::directory(std::string_view preferredPath,
                                                   const std::optional<fs::path>& resources) {
  // An empty or incomplete preferred folder silently falls back to the bundled one. The result is
  // nullopt only when neither folder holds every file.
  if (!preferredPath.empty()) {
    fs::path preferred(preferredPath);
    if (isReadable(preferred)) return preferred;
  }
  return bundledDirectory(resources);
}

std::optional<fs::path> DictationModels::bundledDirectory(
    const std::optional<fs::path>& resources) {
  if (!resources) return std::nullopt;
  fs::path folder = *resources / fs::path(kBundledFolder);
  if (!isReadable(folder)) return std::nullopt;
  return folder;
}

std::optional<fs::path> DictationModels::punctuationDirectory() { return std::nullopt; }

bool DictationModels::isReadable(const fs::path& folder) {
  for (const std::string& name : filenames()) {
    if (!isRegularFile(folder / name, R_OK)) return false;
  }
  return true;
}

void DictationModels::verifyAccess(const fs::path& folder) {
  for (const std::string& name : filenames()) {
    const fs::path path = folder / name;
    // O_NONBLOCK keeps the open from hanging on a FIFO placed where a model file should be. The
    // fstat check then rejects that FIFO with EINVAL.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throwErrno(errno, path);
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
      error = errno;
    } else if (S_ISDIR(info.st_mode)) {
      error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      error = EINVAL;
    }
    // A close error is reported only if nothing failed earlier. EINTR is ignored because Linux has
    // already released the descriptor.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) throwErrno(error, path);
  }
}

}  // namespace tumarly
