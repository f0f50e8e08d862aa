/*
 * Records the default PulseAudio source through libpulse and libsamplerate function tables,
 * converting the sound to 16 kHz as it arrives. Construction runs Capture's steps in a fixed
 * order: connect on a threaded main loop, ask for the default source's name, reject monitors and
 * out-of-range rates, then open a mono float stream pinned to that source. On the loop's thread,
 * the read callback hands each fragment to take, which cleans it, measures it and resamples it.
 * stop collects what the server still buffers, flushes the converter and hands the samples over;
 * close tears everything down and wipes the buffers.
 */
#include "Dictation/DictationAudio.h"

#include <string.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "Dictation/DictationError.h"
#include "Dictation/SoundLibraries.h"
#include "DictationLog.h"
#include "WipeSamples.h"

namespace tumarly {

namespace {

// Frames per block the server hands over (the level's window).
constexpr std::uint32_t kBlockFrames = 1'024;
// How long the sound server may take to connect, to answer a query or to start the stream.
constexpr pa_usec_t kServerTimeout = 5 * PA_USEC_PER_SEC;
// At stop, the most time spent collecting what the microphone heard before the stop but the
// server had not yet passed on.
constexpr pa_usec_t kMaxStopCatchUp = 500 * PA_USEC_PER_MSEC;
// The slack allowed beyond the measured latency when waiting at stop.
constexpr pa_usec_t kStopCatchUpMargin = 100 * PA_USEC_PER_MSEC;
// Converter output per step.
constexpr std::size_t kConverterBlock = 4'096;

[[noreturn]] void unavailable() { throw DictationFailure(DictationError::microphoneUnavailable); }

}  // namespace

// Holds every server and converter handle of one recording. Its destructor runs close, so a
// constructor that throws partway through still releases whatever it made.
struct DictationAudio::Capture {
  Capture(const SoundLibraries::Pulse& pulseLibrary,
          const SoundLibraries::Samplerate& converterLibrary)
      : pulse(pulseLibrary), samplerate(converterLibrary) {}

  // The libraries recorded through; they outlive the recording.
  const SoundLibraries::Pulse& pulse;
  const SoundLibraries::Samplerate& samplerate;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  SRC_STATE* converter = nullptr;

  double rate = 0;
  // The most frames kept, from frameLimit(rate): 48 kHz gives 17,280,000.
  std::int64_t limit = 0;

  // Touched only with the main loop's lock held (its callbacks hold it).
  std::int64_t received = 0;  // every frame the server passed on
  std::int64_t frames = 0;    // frames kept, at most `limit`
  float peak = 0;
  std::vector<float> output;  // 16 kHz samples, at most kMaxOutputSamples
  std::vector<float> block;   // converter output
  bool stopped = false;
  // Set by the first stop(); a later call answers an empty Audio.
  bool taken = false;  // stop() has answered
  bool timedOut = false;

  // Read by the main thread at any time.
  mutable std::mutex lock;
  float level = 0;
  // Set when the stream leaves a good state. Together with level, it is the only state the main
  // thread reads, under the mutex.
  bool ended = false;

  ~Capture() { close(); }

  // Wakes anything blocked in pa_threaded_mainloop_wait. Every callback calls it, so waitUntil
  // rechecks its condition after each change.
  void signal() { pulse.pa_threaded_mainloop_signal(loop, 0); }

  // With the loop locked: waits until `done` or the timeout, answering `done`.
  bool waitUntil(const std::function<bool()>& done, pa_usec_t timeout) {
    if (done()) return true;
    // Reset before arming, so an earlier wait's timeout cannot end this one.
    timedOut = false;
    // The timer fires on the loop's thread at now plus timeout and signals. Meanwhile the wait
    // releases the lock while it sleeps, letting callbacks run, and rechecks done after each wake.
    pa_time_event* timer = pulse.pa_context_rttime_new(
        context, pulse.pa_rtclock_now() + timeout,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
          auto* capture = static_cast<Capture*>(data);
          capture->timedOut = true;
          capture->signal();
        },
        this);
    while (!done() && !timedOut) pulse.pa_threaded_mainloop_wait(loop);
    // The timer is freed whether or not it fired.
    if (timer != nullptr) pulse.pa_threaded_mainloop_get_api(loop)->time_free(timer);
    // Answers done() rather than !timedOut, so a condition met just as the timer fired still
    // counts.
    return done();
  }

  // With the loop locked: runs an operation to its end, false on timeout.
  bool complete(pa_operation* operation) {
    // A null operation means the request was never issued, which is a failure.
    if (operation == nullptr) return false;
    const bool finished = waitUntil(
        [this, operation] {
          return pulse.pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
        },
        kServerTimeout);
    // Cancelling stops the operation's callback from running later, because its data points at the
    // caller's stack Answer.
    if (!finished) pulse.pa_operation_cancel(operation);
    pulse.pa_operation_unref(operation);
    return finished;
  }

  void connect();
  std::string defaultSource();
  void checkSource(const std::string& name);
  void startStream(const std::string& name);
  void take(const float* samples, std::size_t count);
  void convert(const float* samples, std::size_t count, bool last);
  void catchUp();
  void endStream();
  void close();
};

void DictationAudio::Capture::connect() {
  loop = pulse.pa_threaded_mainloop_new();
  if (loop == nullptr) unavailable();
  // The context runs its events on the threaded loop's API.
  context = pulse.pa_context_new(pulse.pa_threaded_mainloop_get_api(loop), "Tumarly");
  if (context == nullptr) unavailable();
  pulse.pa_context_set_state_callback(
      context, [](pa_context*, void* data) { static_cast<Capture*>(data)->signal(); }, this);
  // Starting a sound server of its own is not the input method's business.
  if (pulse.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    unavailable();
  // The loop's thread starts only after the connect is requested; from then on, state changes
  // signal through the callback.
  if (pulse.pa_threaded_mainloop_start(loop) < 0) unavailable();
  pulse.pa_threaded_mainloop_lock(loop);
  // Ends at READY or at any failed or terminated state, so a refused connection fails at once
  // instead of after 5 seconds.
  const bool ready = waitUntil(
      [this] {
        const pa_context_state_t state = pulse.pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      },
      kServerTimeout);
  const bool connected = ready && pulse.pa_context_get_state(context) == PA_CONTEXT_READY;
  pulse.pa_threaded_mainloop_unlock(loop);
  if (!connected) unavailable();
}

std::string DictationAudio::Capture::defaultSource() {
  struct Answer {
    Capture* capture;
    std::string name;
  } answer{this, {}};
  pulse.pa_threaded_mainloop_lock(loop);
  const bool answered = complete(pulse.pa_context_get_server_info(
      context,
      [](pa_context*, const pa_server_info* info, void* data) {
        auto* answer = static_cast<Answer*>(data);
        // When info is null or the server has no default source, the name stays empty, and the
        // check below turns that into unavailable().
        if (info != nullptr && info->default_source_name != nullptr) {
          answer->name = info->default_source_name;
        }
        answer->capture->signal();
      },
      &answer));
  pulse.pa_threaded_mainloop_unlock(loop);
  if (!answered || answer.name.empty()) unavailable();
  return answer.name;
}

void DictationAudio::Capture::checkSource(const std::string& name) {
  struct Answer {
    Capture* capture;
    bool found = false;
    bool monitor = false;
    double rate = 0;
    int channels = 0;
  } answer{this};
  pulse.pa_threaded_mainloop_lock(loop);
  const bool answered = complete(pulse.pa_context_get_source_info_by_name(
      context, name.c_str(),
      [](pa_context*, const pa_source_info* info, int last, void* data) {
        auto* answer = static_cast<Answer*>(data);
        // The callback runs once for the source and once more with last nonzero and no info. Only
        // the real entry is recorded, and both calls signal.
        if (last == 0 && info != nullptr) {
          answer->found = true;
          answer->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
          answer->rate = info->sample_spec.rate;
          answer->channels = info->sample_spec.channels;
        }
        answer->capture->signal();
      },
      &answer));
  pulse.pa_threaded_mainloop_unlock(loop);
  // A monitor as the default source would record the speakers.
  if (!answered || !answer.found || answer.monitor) unavailable();
  // A 44.1 kHz stereo source passes; a 4 kHz source does not.
  if (!acceptsInput(answer.rate, answer.channels)) unavailable();
  rate = answer.rate;
}

void DictationAudio::Capture::startStream(const std::string& name) {
  limit = frameLimit(rate);
  int error = 0;
  // Medium quality is the lowest sinc converter that keeps speech intact.
  converter = samplerate.src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
  if (converter == nullptr) unavailable();
  // The whole six minutes (5,760,000 floats) is reserved up front. Inserts are capped at that
  // size, so the vector never reallocates and never frees an unwiped copy of the samples.
  output.reserve(kMaxOutputSamples);
  block.resize(kConverterBlock);

  // The server downmixes to one channel at the source's own rate.
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(rate), 1};
  pulse.pa_threaded_mainloop_lock(loop);
  // The loop's thread is already running, so the stream is made with the lock held.
  stream = pulse.pa_stream_new(context, "Dictation", &spec, nullptr);
  // The lock is released before throwing, because close, run by the destructor, takes it again.
  if (stream == nullptr) {
    pulse.pa_threaded_mainloop_unlock(loop);
    unavailable();
  }
  pulse.pa_stream_set_state_callback(
      stream,
      [](pa_stream* stream, void* data) {
        auto* capture = static_cast<Capture*>(data);
        // A failed or terminated stream marks the recording ended under the mutex, where ended()
        // reads it.
        if (!PA_STREAM_IS_GOOD(capture->pulse.pa_stream_get_state(stream))) {
          std::lock_guard guard(capture->lock);
          capture->ended = true;
        }
        capture->signal();
      },
      this);
  pulse.pa_stream_set_read_callback(
      stream,
      [](pa_stream* stream, std::size_t, void* data) {
        auto* capture = static_cast<Capture*>(data);
        const void* bytes = nullptr;
        std::size_t size = 0;
        // Drains every available fragment. A fragment with a size but null bytes is a hole; zero
        // size ends the loop.
        while (capture->pulse.pa_stream_readable_size(stream) > 0 &&
               capture->pulse.pa_stream_peek(stream, &bytes, &size) == 0 && size > 0) {
          // A hole (no bytes) is audio the server lost: nothing to keep.
          if (bytes != nullptr) {
            // The stream is mono float32, so each float is one frame.
            capture->take(static_cast<const float*>(bytes), size / sizeof(float));
          }
          // Every successful peek, holes included, must be dropped to move the stream forward.
          capture->pulse.pa_stream_drop(stream);
        }
        capture->signal();
      },
      this);
  // A value of -1 leaves a field at the server's default. fragsize asks for fragments of 1,024
  // frames (4,096 bytes), which with ADJUST_LATENCY sets how often the read callback runs.
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = kBlockFrames * sizeof(float);
  // Never moved to another source: a microphone that goes must end the recording, not switch
  // it to whatever else the server offers (the speakers' monitor).
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
  bool started = pulse.pa_stream_connect_record(stream, name.c_str(), &attributes, flags) == 0;
  if (started) {
    waitUntil(
        [this] {
          const pa_stream_state_t state = pulse.pa_stream_get_state(stream);
          return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        kServerTimeout);
    // The state is read again instead of the wait's answer, so a timeout that left the stream
    // unready fails too.
    started = pulse.pa_stream_get_state(stream) == PA_STREAM_READY;
  }
  pulse.pa_threaded_mainloop_unlock(loop);
  if (!started) unavailable();
}

// Runs on the loop's thread with the lock held.
void DictationAudio::Capture::take(const float* samples, std::size_t count) {
  received += static_cast<std::int64_t>(count);
  if (stopped) return;
  // Frames past the limit are dropped: with a limit of 17,280,000, frames at 17,279,500 and a
  // count of 1,024, only 500 are kept.
  const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, limit - frames));
  const std::size_t kept = std::min(room, count);
  if (kept == 0) return;
  double squares = 0;
  // The converter would spread one bad sample over its whole filter length.
  float clean[kBlockFrames];
  // A fragment may exceed the stack buffer, so it goes through in chunks: 2,500 kept frames become
  // 1,024, 1,024 and 452.
  for (std::size_t offset = 0; offset < kept; offset += kBlockFrames) {
    const std::size_t length = std::min<std::size_t>(kBlockFrames, kept - offset);
    for (std::size_t k = 0; k < length; ++k) {
      const float sample = samples[offset + k];
      // Peak and the level's squares use the cleaned value, so NaN or infinity counts as 0.
      const float finite = std::isfinite(sample) ? sample : 0.0f;
      clean[k] = finite;
      peak = std::max(peak, std::fabs(finite));
      squares += static_cast<double>(finite) * finite;
    }
    convert(clean, length, false);
  }
  secure_wipe::WipeBytes(clean, sizeof clean);
  frames += static_cast<std::int64_t>(kept);
  // The level is the RMS of this call's kept frames: 0.5, -0.5, 0.5, -0.5 gives sqrt(1/4) = 0.5.
  std::lock_guard guard(lock);
  level = static_cast<float>(std::sqrt(squares / static_cast<double>(kept)));
}

void DictationAudio::Capture::convert(const float* samples, std::size_t count, bool last) {
  SRC_DATA data{};
  data.data_in = samples;
  data.input_frames = static_cast<long>(count);
  // The output-to-input ratio: 48 kHz gives 1/3.
  data.src_ratio = kOutputRate / rate;
  data.end_of_input = last ? 1 : 0;
  // One call may neither use all the input nor fit all the output in block, so the conversion
  // repeats.
  while (true) {
    data.data_out = block.data();
    data.output_frames = static_cast<long>(block.size());
    // On a converter error, the rest of this input is dropped.
    if (samplerate.src_process(converter, &data) != 0) return;
    const auto made = static_cast<std::size_t>(data.output_frames_gen);
    // Output beyond kMaxOutputSamples is discarded; it is never inserted.
    const std::size_t room = kMaxOutputSamples - output.size();
    output.insert(output.end(), block.begin(),
                  block.begin() + static_cast<std::ptrdiff_t>(std::min(made, room)));
    data.data_in += data.input_frames_used;
    data.input_frames -= data.input_frames_used;
    // Done when the input is used and, at the end, the converter has nothing left.
    if (data.input_frames == 0 && (!last || made == 0)) break;
    // Stops when a step neither consumes nor produces anything.
    if (made == 0 && data.input_frames_used == 0) break;
  }
}

void DictationAudio::Capture::catchUp() {
  // What the microphone heard before now but the server still holds: the stream's latency.
  pulse.pa_threaded_mainloop_lock(loop);
  // Only a ready stream is asked, and its timing is refreshed before the latency is read.
  if (stream != nullptr && pulse.pa_stream_get_state(stream) == PA_STREAM_READY &&
      complete(pulse.pa_stream_update_timing_info(
          stream, [](pa_stream*, int, void* data) { static_cast<Capture*>(data)->signal(); },
          this))) {
    pa_usec_t latency = 0;
    int negative = 0;
    // A negative latency is ignored, and no catch-up is waited for.
    if (pulse.pa_stream_get_latency(stream, &latency, &negative) == 0 && negative == 0) {
      latency = std::min(latency, kMaxStopCatchUp);
      // A latency of 200 ms at 48 kHz waits for 9,600 frames beyond received. The wait ends at
      // that target, when the stream leaves READY, or after latency plus 100 ms.
      const std::int64_t target =
          received +
          static_cast<std::int64_t>(static_cast<double>(latency) * rate / PA_USEC_PER_SEC);
      waitUntil(
          [this, target] {
            return received >= target || pulse.pa_stream_get_state(stream) != PA_STREAM_READY;
          },
          latency + kStopCatchUpMargin);
    }
  }
  pulse.pa_threaded_mainloop_unlock(loop);
}

void DictationAudio::Capture::endStream() {
  pulse.pa_threaded_mainloop_lock(loop);
  if (stream != nullptr) {
    // The callbacks are cleared before disconnecting, so neither can run on a Capture being torn
    // down.
    pulse.pa_stream_set_read_callback(stream, nullptr, nullptr);
    pulse.pa_stream_set_state_callback(stream, nullptr, nullptr);
    pulse.pa_stream_disconnect(stream);
    pulse.pa_stream_unref(stream);
    stream = nullptr;
  }
  // stopped makes the flush happen once, even when close follows stop.
  if (!stopped && converter != nullptr) {
    // The converter holds its filter's length of audio until told the input ended.
    const float none = 0.0f;
    // No input with end_of_input set releases the converter's held tail.
    convert(&none, 0, true);
  }
  // From here on, take only counts received.
  stopped = true;
  pulse.pa_threaded_mainloop_unlock(loop);
}

void DictationAudio::Capture::close() {
  if (loop != nullptr) {
    endStream();
    pulse.pa_threaded_mainloop_lock(loop);
    if (context != nullptr) {
      pulse.pa_context_set_state_callback(context, nullptr, nullptr);
      pulse.pa_context_disconnect(context);
      pulse.pa_context_unref(context);
      context = nullptr;
    }
    pulse.pa_threaded_mainloop_unlock(loop);
    pulse.pa_threaded_mainloop_stop(loop);
    pulse.pa_threaded_mainloop_free(loop);
    loop = nullptr;
  } else if (context != nullptr) {
    pulse.pa_context_unref(context);
    context = nullptr;
  }
  if (converter != nullptr) {
    // Reset clears the audio held in the converter's state before it is freed.
    samplerate.src_reset(converter);
    samplerate.src_delete(converter);
    converter = nullptr;
  }
  // After a stop, output is already empty, because it was swapped into the result.
  wipeSamples(output);
  wipeSamples(block);
}

DictationAudio::DictationAudio() : DictationAudio(SoundLibraries::system()) {}

DictationAudio::DictationAudio(const SoundLibraries& libraries) {
  const SoundLibraries::Pulse* pulse = libraries.pulse();
  const SoundLibraries::Samplerate* samplerate = libraries.samplerate();
  // Only the pulse and samplerate tables are needed here; a missing one acts as an unreachable
  // server.
  if (pulse == nullptr || samplerate == nullptr) unavailable();
  capture_ = std::make_unique<Capture>(*pulse, *samplerate);
  // The steps run in this order, each depending on the last. If one throws, capture_ is already
  // set, so its destructor closes what was opened.
  capture_->connect();
  const std::string source = capture_->defaultSource();
  capture_->checkSource(source);
  capture_->startStream(source);
}

DictationAudio::~DictationAudio() = default;

// Set once by checkSource, before the stream starts, so it is read without a lock.
double DictationAudio::rate() const { return capture_->rate; }

float DictationAudio::level() const {
  std::lock_guard guard(capture_->lock);
  return capture_->level;
}

bool DictationAudio::ended() const {
  std::lock_guard guard(capture_->lock);
  return capture_->ended;
}

DictationAudio::Audio DictationAudio::stop() {
  Capture& capture = *capture_;
  if (capture.taken) return Audio({}, capture.rate, 0, 0.0f);
  capture.taken = true;
  // catchUp must come before endStream, which disconnects the stream and stops keeping samples.
  capture.catchUp();
  capture.endStream();
  capture.pulse.pa_threaded_mainloop_lock(capture.loop);
  std::vector<float> samples;
  // The swap leaves output empty, so close wipes nothing the result owns.
  samples.swap(capture.output);
  const std::int64_t frames = std::exchange(capture.frames, 0);
  const float peak = std::exchange(capture.peak, 0.0f);
  capture.pulse.pa_threaded_mainloop_unlock(capture.loop);
  // Only a source that went away with nothing captured is an error. A source still present that
  // heard nothing returns an empty Audio.
  if (frames == 0 && ended()) {
    wipeSamples(samples);
    unavailable();
  }
  return Audio(std::move(samples), capture.rate, frames, peak);
}

}  // namespace tumarly
