// The sherpa-onnx offline recognizer behind dybys::Engine.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Engine.h"
#include "SherpaApi.h"
#include "TokenBytes.h"
#include "Wipe.h"

namespace dybys {
namespace {

// sherpa-onnx 1.13.8 crashes in feature normalisation on fewer than about 80 samples; a
// clip this short (under 25 ms) holds no word anyway.
constexpr std::size_t kShortestDecodableSamples = 400;
constexpr int32_t kDefaultTailPaddings = -1;

class Sherpa final : public Engine {
 public:
  Sherpa(const sherpa::Api& api, const sherpa::Recognizer* recognizer)
      : api_(api), recognizer_(recognizer) {}
  ~Sherpa() override {
    sherpa::QuietStderr quiet;
    api_.DestroyOfflineRecognizer(recognizer_);
  }

  Transcript Transcribe(const std::vector<float>& samples,
                        const std::atomic<bool>& cancel) override {
    if (cancel.load()) return {};
    if (samples.size() < kShortestDecodableSamples) return {};
    sherpa::QuietStderr quiet;
    const sherpa::Stream* stream = api_.CreateOfflineStream(recognizer_);
    if (stream == nullptr) throw std::runtime_error("State unavailable");
    struct StreamOwner {
      const sherpa::Api& api;
      const sherpa::Stream* stream;
      ~StreamOwner() { api.DestroyOfflineStream(stream); }
    } owner{api_, stream};
    api_.AcceptWaveformOffline(stream, kSampleRate, samples.data(),
                               static_cast<int32_t>(samples.size()));
    api_.DecodeOfflineStream(recognizer_, stream);
    if (cancel.load()) return {};
    const sherpa::RecognizerResult* result = api_.GetOfflineStreamResult(stream);
    if (result == nullptr) throw std::runtime_error("Result unavailable");
    Transcript transcript;
    if (result->text != nullptr) transcript.text = RestoreTokenBytes(result->text);
    // The runtime's copies of the text are its own allocations; wipe them before it frees
    // them, like every text of ours.
    for (const char* text : {result->text, result->json}) {
      if (text != nullptr) WipeBytes(const_cast<char*>(text), std::strlen(text));
    }
    api_.DestroyOfflineRecognizerResult(result);
    return transcript;
  }

  const char* Runtime() const override { return "sherpa-onnx/1.13.8 CPU"; }

 private:
  const sherpa::Api& api_;
  const sherpa::Recognizer* recognizer_;
};

// The whole file at `path` (the verified tokens file, by its descriptor's name).
std::optional<std::string> ReadAll(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char block[65536];
  while (true) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      if (got < 0) return std::nullopt;
      return bytes;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

// The derived tokens file (TokenBytes.h) in memory, open while the recognizer reads it.
class DerivedTokensFile {
 public:
  explicit DerivedTokensFile(const std::string& verified) {
    const std::optional<std::string> tokens = ReadAll(verified);
    const std::optional<std::string> derived = tokens ? DeriveTokens(*tokens) : std::nullopt;
    if (!derived) return;
    fd_ = memfd_create("tumarly-tokens", MFD_CLOEXEC);
    if (fd_ < 0) return;
    // With standard error closed the file would take descriptor 2, which silencing the
    // runtime points at /dev/null.
    if (fd_ <= STDERR_FILENO) {
      const int moved = fcntl(fd_, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      close(fd_);
      fd_ = moved;
      if (fd_ < 0) return;
    }
    std::string_view rest = *derived;
    while (!rest.empty()) {
      const ssize_t put = write(fd_, rest.data(), rest.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        close(fd_);
        fd_ = -1;
        return;
      }
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~DerivedTokensFile() {
    if (fd_ >= 0) close(fd_);
  }
  DerivedTokensFile(const DerivedTokensFile&) = delete;
  DerivedTokensFile& operator=(const DerivedTokensFile&) = delete;

  // Empty when the file could not be read or derived.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

std::unique_ptr<Engine> MakeSherpa(const Config& config) {
  const sherpa::Api& api = sherpa::Load();
  if (!api.Loaded()) throw std::runtime_error("Model unavailable");
  sherpa::RecognizerConfig record{};
  record.whisperEncoder = config.modelPath.c_str();
  record.whisperDecoder = config.secondPath.c_str();
  record.whisperLanguage = "kk";
  record.whisperTask = "transcribe";
  record.whisperTailPaddings = kDefaultTailPaddings;
  const DerivedTokensFile tokens(config.thirdPath);
  if (tokens.path().empty()) throw std::runtime_error("Model unavailable");
  record.tokens = tokens.path().c_str();
  record.numThreads = config.threads;
  record.provider = "cpu";
  record.decodingMethod = "greedy_search";
  sherpa::QuietStderr quiet;
  const sherpa::Recognizer* recognizer = api.CreateOfflineRecognizer(&record);
  if (recognizer == nullptr) throw std::runtime_error("Model unavailable");
  return std::make_unique<Sherpa>(api, recognizer);
}

}  // namespace dybys
