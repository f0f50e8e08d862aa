#pragma once
// The sound server's client libraries and the sample-rate converter, opened the first time the
// microphone is needed. Linked, they and the dozen codec libraries libpulse brings along would be
// loaded at every start of the input method, which records only when the user dictates.
//
// Each library is a table of the functions we call, typed after its installed header (kept for
// its types and constants), or none when the library or any of those functions is missing. A
// caller without its table behaves as when the sound server is unreachable.
//
//   const SoundLibraries::Pulse* pulse = SoundLibraries::system().pulse();
//   if (pulse == nullptr) return unavailable();
//   pa_threaded_mainloop* loop = pulse->pa_threaded_mainloop_new();

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <samplerate.h>

#include <optional>
#include <string>

// The functions of each library we call, each named once.
#define TUMARLY_PULSE_FUNCTIONS(F)      \
  F(pa_context_connect)                 \
  F(pa_context_disconnect)              \
  F(pa_context_get_server_info)         \
  F(pa_context_get_source_info_by_name) \
  F(pa_context_get_state)               \
  F(pa_context_new)                     \
  F(pa_context_rttime_new)              \
  F(pa_context_set_state_callback)      \
  F(pa_context_set_subscribe_callback)  \
  F(pa_context_subscribe)               \
  F(pa_context_unref)                   \
  F(pa_operation_cancel)                \
  F(pa_operation_get_state)             \
  F(pa_operation_unref)                 \
  F(pa_rtclock_now)                     \
  F(pa_stream_connect_record)           \
  F(pa_stream_disconnect)               \
  F(pa_stream_drop)                     \
  F(pa_stream_get_latency)              \
  F(pa_stream_get_state)                \
  F(pa_stream_new)                      \
  F(pa_stream_peek)                     \
  F(pa_stream_readable_size)            \
  F(pa_stream_set_read_callback)        \
  F(pa_stream_set_state_callback)       \
  F(pa_stream_unref)                    \
  F(pa_stream_update_timing_info)       \
  F(pa_threaded_mainloop_free)          \
  F(pa_threaded_mainloop_get_api)       \
  F(pa_threaded_mainloop_lock)          \
  F(pa_threaded_mainloop_new)           \
  F(pa_threaded_mainloop_signal)        \
  F(pa_threaded_mainloop_start)         \
  F(pa_threaded_mainloop_stop)          \
  F(pa_threaded_mainloop_unlock)        \
  F(pa_threaded_mainloop_wait)
#define TUMARLY_PULSE_GLIB_FUNCTIONS(F) \
  F(pa_glib_mainloop_free)              \
  F(pa_glib_mainloop_get_api)           \
  F(pa_glib_mainloop_new)
#define TUMARLY_SAMPLERATE_FUNCTIONS(F) \
  F(src_delete)                         \
  F(src_new)                            \
  F(src_process)                        \
  F(src_reset)

#define TUMARLY_SOUND_FUNCTION(name) decltype(&::name) name = nullptr;

namespace tumarly {

class SoundLibraries {
 public:
  // The libraries' sonames: the interface versions our headers declare.
  static constexpr const char* kPulse = "libpulse.so.0";
  static constexpr const char* kPulseGlib = "libpulse-mainloop-glib.so.0";
  static constexpr const char* kSamplerate = "libsamplerate.so.0";

  // What dlopen is given for each library: a soname, or a path.
  struct Names {
    std::string pulse = kPulse;
    std::string pulseGlib = kPulseGlib;
    std::string samplerate = kSamplerate;
  };

  // The sound server's client.
  struct Pulse {
    TUMARLY_PULSE_FUNCTIONS(TUMARLY_SOUND_FUNCTION)
  };
  // libpulse's adapter to a GLib main loop.
  struct PulseGlib {
    TUMARLY_PULSE_GLIB_FUNCTIONS(TUMARLY_SOUND_FUNCTION)
  };
  // The sample-rate converter.
  struct Samplerate {
    TUMARLY_SAMPLERATE_FUNCTIONS(TUMARLY_SOUND_FUNCTION)
  };

  // The program's libraries, opened on the first call (from any thread).
  static const SoundLibraries& system();

  // Opens the named libraries now. A library opened stays loaded for the life of the process,
  // as a linked one would: streams, connections and threads made through it may outlive this.
  explicit SoundLibraries(const Names& names);

  // Each table; null when its library or one of its functions is missing.
  const Pulse* pulse() const { return pulse_ ? &*pulse_ : nullptr; }
  const PulseGlib* pulseGlib() const { return pulseGlib_ ? &*pulseGlib_ : nullptr; }
  const Samplerate* samplerate() const { return samplerate_ ? &*samplerate_ : nullptr; }

 private:
  std::optional<Pulse> pulse_;
  std::optional<PulseGlib> pulseGlib_;
  std::optional<Samplerate> samplerate_;
};

}  // namespace tumarly

#undef TUMARLY_SOUND_FUNCTION
