// The sherpa-onnx offline recognizer behind dybys::Engine.
#include <cstring>
#include <stdexcept>

#include "Engine.h"
#include "SherpaApi.h"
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
    if (result->text != nullptr) transcript.text = result->text;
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
  record.tokens = config.thirdPath.c_str();
  record.numThreads = config.threads;
  record.provider = "cpu";
  record.decodingMethod = "greedy_search";
  sherpa::QuietStderr quiet;
  const sherpa::Recognizer* recognizer = api.CreateOfflineRecognizer(&record);
  if (recognizer == nullptr) throw std::runtime_error("Model unavailable");
  return std::make_unique<Sherpa>(api, recognizer);
}

}  // namespace dybys
