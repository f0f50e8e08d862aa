// The whisper.cpp engine behind dybys::Engine; built only where whisper.cpp is installed.
#include <whisper.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "Engine.h"
#include "ModelPack.h"
#include "Wipe.h"

namespace dybys {
namespace {

// Log sink that drops every message. It is installed once, in MakeWhisper.
void Quiet(enum ggml_log_level, const char*, void*) {}

// whisper.cpp polls this while decoding and stops when it returns true, so setting the cancel flag
// from another thread ends Transcribe early.
bool Abort(void* cancel) { return static_cast<const std::atomic<bool>*>(cancel)->load(); }

// Owns the whisper_context and frees it on destruction. Each Transcribe call builds its own
// whisper_state, so calls share no decoding state.
class Whisper final : public Engine {
 public:
  Whisper(whisper_context* context, int threads) : context_(context), threads_(threads) {}
  ~Whisper() override { whisper_free(context_); }

  Transcript Transcribe(const std::vector<float>& samples,
                        const std::atomic<bool>& cancel) override {
    whisper_state* state = whisper_init_state(context_);
    if (state == nullptr) throw std::runtime_error("State unavailable");
    // Frees the state on every way out: the normal return, the throw and the cancelled return.
    struct StateOwner {
      whisper_state* state;
      ~StateOwner() { whisper_free_state(state); }
    } owner{state};

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = threads_;
    // The language is fixed to "kk" and detection is off, so the model never switches to another
    // language.
    params.language = "kk";
    params.translate = false;
    params.detect_language = false;
    // Keeps the text of one call from serving as the prompt of the next.
    params.no_context = true;
    params.no_timestamps = true;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.suppress_blank = true;
    params.suppress_nst = true;
    // Temperature 0 with no increment and best_of 1 decodes greedily, with no retries at higher
    // temperatures.
    params.temperature = 0.0f;
    params.temperature_inc = 0.0f;
    params.greedy.best_of = 1;
    params.abort_callback = Abort;
    // The const_cast only fits the pointer into the void* user data. Abort only loads it.
    params.abort_callback_user_data = const_cast<std::atomic<bool>*>(&cancel);

    if (whisper_full_with_state(context_, state, params, samples.data(),
                                static_cast<int>(samples.size())) != 0) {
      // A failure while cancel is set counts as a cancellation and returns an empty transcript
      // rather than an error.
      if (cancel.load()) return {};
      throw std::runtime_error("Decode failed");
    }
    Transcript transcript;
    const int count = whisper_full_n_segments_from_state(state);
    // Both sized before they are filled: a buffer that grew would free an unwiped copy.
    transcript.segments.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      Segment segment;
      const char* text = whisper_full_get_segment_text_from_state(state, i);
      if (text != nullptr) segment.text = text;
      segment.noSpeechProbability = whisper_full_get_segment_no_speech_prob_from_state(state, i);
      transcript.segments.push_back(std::move(segment));
      Wipe(segment.text);
    }
    // The total length is summed first so that transcript.text is allocated once.
    std::size_t length = 0;
    for (const Segment& segment : transcript.segments) length += segment.text.size();
    transcript.text.reserve(length);
    for (const Segment& segment : transcript.segments) transcript.text += segment.text;
    return transcript;
  }

  const char* Runtime() const override { return "whisper.cpp/1.9.4 CPU"; }

 private:
  whisper_context* context_;
  int threads_;
};

}  // namespace

bool WhisperAvailable() { return true; }

// Refuses a config whose pack is not approved, or whose files do not fit that pack, before the
// model is opened.
std::unique_ptr<Engine> MakeWhisper(const Config& config) {
  const ModelPack* pack = ApprovedPack(config);
  if (pack == nullptr || !PackFilesFit(config, *pack)) {
    throw std::runtime_error("Unsupported fixed-kk GGML vocabulary layout");
  }
  std::ifstream stream(config.modelPath, std::ios::binary);
  static std::once_flag quiet;
  // call_once sets the log sink once per process, even when several threads create engines at the
  // same time.
  std::call_once(quiet, [] { whisper_log_set(Quiet, nullptr); });

  whisper_context_params contextParams = whisper_context_default_params();
  // Runs on the CPU only.
  contextParams.use_gpu = false;
  stream.clear();
  stream.seekg(0);
  whisper_model_loader loader{};
  loader.context = &stream;
  // Returns gcount, the number of bytes actually read, which is fewer than size at the end of the
  // file.
  loader.read = [](void* context, void* output, size_t size) -> size_t {
    auto* in = static_cast<std::ifstream*>(context);
    in->read(static_cast<char*>(output), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in->gcount());
  };
  loader.eof = [](void* context) { return static_cast<std::ifstream*>(context)->eof(); };
  // Does nothing. The stream closes through its own destructor when MakeWhisper returns.
  loader.close = [](void*) {};
  whisper_context* context = whisper_init_with_params_no_state(&loader, contextParams);
  if (context == nullptr) throw std::runtime_error("Model unavailable");
  // Ownership of the context passes to Whisper, which frees it.
  return std::make_unique<Whisper>(context, config.threads);
}

}  // namespace dybys
