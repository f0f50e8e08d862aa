// The worker's three standard streams: the recording in, the transcript out, and nothing at all
// on standard error whatever the libraries underneath print.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace dictation {

enum class ReadOutcome { recording, readError, tooLong };

struct Recording {
  ReadOutcome outcome = ReadOutcome::recording;
  std::vector<float> samples;
};

// Reads 32-bit float samples from `fd` to its end, over short reads and interrupted calls. A
// trailing fragment of fewer than 4 bytes is ignored; more than kMaxSamples is refused as soon as
// it is seen, without reading the rest.
Recording ReadRecording(int fd);

// Writes all of `bytes` to `fd`, over short writes and interrupted calls; false on any error
// (a closed pipe included, when SIGPIPE is ignored).
bool WriteAll(int fd, std::string_view bytes);

// Points standard error and standard output at /dev/null, so that nothing a library prints can
// reach the caller, and answers a private descriptor of the original standard output for the
// transcript, or -1 when standard output was not open (writing the transcript then fails). None
// when that cannot be arranged.
std::optional<int> QuietStandardStreams();

}  // namespace dictation
