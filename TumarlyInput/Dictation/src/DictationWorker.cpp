#include "Dictation/DictationWorker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "Dictation/DictationError.h"
#include "DictationLog.h"
#include "tumarly_support/Wipe.h"

namespace tumarly {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the worker reads little-endian floats in host order");

// Worker exit statuses that the user is told of apart from a failure.
constexpr int kStatusNoSpeech = 6;
constexpr int kStatusUnusable = 9;

// Linux has no per-descriptor F_SETNOSIGPIPE, and blocking SIGPIPE around a write leaves a
// pending signal that kills the program once unblocked: the program ignores it for good.
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Strict UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool isValidUtf8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return false;
  }
  return true;
}

// The text without white space and line breaks at either end (Unicode's White_Space).
std::string trimmed(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (!u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, 0, previous, c);
    if (!u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// What came of writing the samples and reading the transcript.
struct Exchange {
  bool writeFailed = false;
  bool overflowed = false;  // more than kMaxOutputBytes: the worker was terminated
  std::string output;
};

// Writes the samples while reading standard output, so that a worker that writes before it
// has read everything cannot block both sides. At most kMaxOutputBytes + 1 bytes are read; on
// the last of them the worker is terminated, since it might block on a full pipe otherwise.
Exchange exchange(DictationPipes& pipes, const std::vector<float>& samples, DictationJob& job) {
  Exchange result;
  const auto* data = reinterpret_cast<const char*>(samples.data());
  const std::size_t size = samples.size() * sizeof(float);
  std::size_t written = 0;
  if (::fcntl(pipes.input(), F_SETFL, ::fcntl(pipes.input(), F_GETFL) | O_NONBLOCK) != 0) {
    result.writeFailed = true;
  }
  const auto finishInput = [&] {
    if (!pipes.closeInput()) result.writeFailed = true;
  };
  if (result.writeFailed) finishInput();
  if (written == size && !result.writeFailed) finishInput();

  constexpr std::size_t kCap = DictationWorker::kMaxOutputBytes + 1;
  result.output.reserve(16 * 1024);
  char buffer[16 * 1024];
  while (pipes.input() >= 0 || pipes.output() >= 0) {
    pollfd watched[2];
    nfds_t count = 0;
    if (pipes.input() >= 0) watched[count++] = {pipes.input(), POLLOUT, 0};
    if (pipes.output() >= 0) watched[count++] = {pipes.output(), POLLIN, 0};
    if (::poll(watched, count, -1) < 0) {
      if (errno == EINTR) continue;
      // Nothing more can be learnt; end the worker so the wait cannot hang.
      job.terminate();
      result.writeFailed = true;
      pipes.closeInput();
      break;
    }
    for (nfds_t k = 0; k < count; ++k) {
      if (watched[k].revents == 0) continue;
      if (watched[k].fd == pipes.input()) {
        const ssize_t sent = ::write(pipes.input(), data + written, size - written);
        if (sent > 0) {
          written += static_cast<std::size_t>(sent);
          if (written == size) finishInput();
        } else if (sent < 0 && errno != EINTR && errno != EAGAIN) {
          result.writeFailed = true;
          pipes.closeInput();
        }
      } else {
        const std::size_t room = kCap - result.output.size();
        const ssize_t got = ::read(pipes.output(), buffer, std::min(room, sizeof buffer));
        if (got > 0) {
          result.output.append(buffer, static_cast<std::size_t>(got));
          if (result.output.size() == kCap) {
            result.overflowed = true;
            job.terminate();
            pipes.closeOutput();
            pipes.closeInput();
          }
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          pipes.closeOutput();
        }
      }
    }
  }
  secure_wipe::WipeBytes(buffer, sizeof buffer);
  return result;
}

// Forgets the job's process on every path out of a run.
class ClearOnExit {
 public:
  explicit ClearOnExit(DictationJob& job) : job_(job) {}
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;
  ~ClearOnExit() { job_.clear(); }

 private:
  DictationJob& job_;
};

}  // namespace

std::string DictationWorker::recognize(DictationAudio::Audio audio,
                                       const std::filesystem::path& worker,
                                       const std::string& models,
                                       const std::optional<std::filesystem::path>& punctuation,
                                       DictationJob& job) {
  char line[160];
  std::snprintf(line, sizeof line, "Captured %ld frames at %f Hz, peak %f",
                static_cast<long>(audio.frames()), audio.rate(), static_cast<double>(audio.peak()));
  dictationLog().info(line);

  // An empty recording starts no process.
  if (audio.frames() == 0 || audio.samples().empty()) {
    throw DictationFailure(DictationError::noSpeech);
  }

  ignoreBrokenPipes();
  DictationCommand command{worker, {models}};
  if (punctuation) command.arguments.push_back(punctuation->string());
  DictationPipes pipes = job.launch(command);
  ClearOnExit clear(job);
  // Converted while the worker starts.
  const std::vector<float>& samples = audio.mono16k();

  Exchange result = exchange(pipes, samples, job);
  const DictationTermination ended = job.wait();
  std::snprintf(line, sizeof line, "Speech worker ended with %d; %ld output bytes", ended.value,
                static_cast<long>(result.output.size()));
  dictationLog().info(line);

  struct WipeOutput {
    std::string& text;
    ~WipeOutput() { secure_wipe::Wipe(text); }
  } wipeOutput{result.output};

  if (result.writeFailed || result.overflowed || ended.signalled) {
    throw DictationFailure(DictationError::recognitionFailed);
  }
  switch (ended.value) {
    case 0:
      break;
    case kStatusNoSpeech:
      throw DictationFailure(DictationError::noSpeech);
    case kStatusUnusable: {
      const auto longest =
          static_cast<std::int64_t>(std::floor(audio.rate())) * kIncompleteAfterSeconds;
      throw DictationFailure(audio.frames() > longest ? DictationError::incompleteSpeech
                                                      : DictationError::noSpeech);
    }
    default:
      throw DictationFailure(DictationError::recognitionFailed);
  }
  if (!isValidUtf8(result.output)) throw DictationFailure(DictationError::recognitionFailed);
  std::string transcript = trimmed(result.output);
  if (transcript.empty()) throw DictationFailure(DictationError::noSpeech);
  return transcript;
}

}  // namespace tumarly
