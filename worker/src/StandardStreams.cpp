#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Limits.h"
#include "Wipe.h"

namespace dictation {
namespace {

constexpr std::size_t kSampleBytes = sizeof(float);
static_assert(kSampleBytes == 4);

}  // namespace

Recording ReadRecording(int fd) {
  Recording recording;
  // Room for one block plus the fragment of a sample left over from the read before.
  std::byte block[kReadBlockSamples * kSampleBytes + kSampleBytes];
  std::size_t carried = 0;
  while (true) {
    const ssize_t got = read(fd, block + carried, kReadBlockSamples * kSampleBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      recording.outcome = ReadOutcome::readError;
      return recording;
    }
    if (got == 0) return recording;
    const std::size_t bytes = carried + static_cast<std::size_t>(got);
    const std::size_t count = bytes / kSampleBytes;
    if (static_cast<std::int64_t>(recording.samples.size() + count) > kMaxSamples) {
      recording.outcome = ReadOutcome::tooLong;
      return recording;
    }
    if (count > 0) {
      const std::size_t held = recording.samples.size();
      Reserve(recording.samples, held + count);
      recording.samples.resize(held + count);
      std::memcpy(recording.samples.data() + held, block, count * kSampleBytes);
    }
    carried = bytes - count * kSampleBytes;
    std::memmove(block, block + count * kSampleBytes, carried);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::optional<int> QuietStandardStreams() {
  // Taken first: with standard output closed, /dev/null would open in its place and the
  // transcript would vanish into it. A closed standard output is remembered as -1: the
  // recording is still read and told by its own status, and only the transcript's write fails.
  int output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (output < 0) {
    if (errno != EBADF) return std::nullopt;
    output = -1;
  }
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool quiet = sink >= 0 && dup2(sink, STDERR_FILENO) >= 0 && dup2(sink, STDOUT_FILENO) >= 0;
  if (sink > STDERR_FILENO) close(sink);
  if (!quiet) {
    if (output >= 0) close(output);
    return std::nullopt;
  }
  return output;
}

}  // namespace dictation
