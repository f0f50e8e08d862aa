#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tumarly {

class SoundLibraries;

// One recording of the default microphone, from construction to stop(). The sound server's
// default source is recorded by name, mono, at the source's own rate, and is never moved to
// another source: when the microphone goes, the recording ends and keeps what it had. The
// samples are converted to 16 kHz while recording, so only those are held.
class DictationAudio {
 public:
  // The most frames kept: six minutes of the input's rate.
  static constexpr int kLimitSeconds = 360;
  // The worker's sample rate and its input limit (six minutes of it).
  static constexpr int kOutputRate = 16'000;
  static constexpr std::size_t kMaxOutputSamples = 5'760'000;
  // The source rates accepted, inclusive.
  static constexpr double kMinRate = 8'000;
  static constexpr double kMaxRate = 192'000;

  // A finished recording: the 16 kHz samples and what the capture saw at the input's rate.
  // The samples are wiped when the value goes.
  class Audio {
   public:
    Audio() = default;
    Audio(std::vector<float> samples16k, double rate, std::int64_t frames, float peak);
    Audio(Audio&& other) noexcept;
    Audio& operator=(Audio&& other) noexcept;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();

    double rate() const { return rate_; }
    // Frames captured at the input's rate.
    std::int64_t frames() const { return frames_; }
    // The largest |x| captured; samples that are not finite count as 0.
    float peak() const { return peak_; }
    const std::vector<float>& samples() const { return samples_; }

    // The worker's input: at most kMaxOutputSamples, non-finite samples 0, the rest clamped to
    // [-1, 1], as little-endian 32-bit floats. Throws DictationFailure(noSpeech) when nothing
    // was recorded. Works in place: the samples are the worker's input afterwards.
    const std::vector<float>& mono16k();

   private:
    std::vector<float> samples_;
    double rate_ = 0;
    std::int64_t frames_ = 0;
    float peak_ = 0;
  };

  // Whether a source of this rate and channel count can be recorded: a finite rate within
  // [kMinRate, kMaxRate] and at least one channel.
  static bool acceptsInput(double rate, int channels);
  // The most frames kept of an input at this rate: its whole part times kLimitSeconds.
  static std::int64_t frameLimit(double rate);

  // Whether the user allows the microphone: always, except when the desktop's privacy setting
  // turns it off (GNOME's org.gnome.desktop.privacy disable-microphone).
  static bool accessAllowed();

  // Starts recording at once, through the program's sound libraries. Throws
  // DictationFailure(microphoneUnavailable) when those libraries cannot be opened, there is no
  // sound server, no default source, a monitor of the speakers as the default, a rate out of
  // range, or a stream that does not start.
  DictationAudio();
  // The same, through these libraries, which outlive it.
  explicit DictationAudio(const SoundLibraries& libraries);
  DictationAudio(const DictationAudio&) = delete;
  DictationAudio& operator=(const DictationAudio&) = delete;
  // Stops recording (when stop() has not) and wipes what it held.
  ~DictationAudio();

  // The input's sample rate in Hz.
  double rate() const;
  // The RMS of the last block taken; 0 before the first.
  float level() const;
  // True once the source went away and the recording ended by itself.
  bool ended() const;

  // Ends the recording, keeping what the microphone heard up to now. Throws
  // DictationFailure(microphoneUnavailable) when the source went away before anything was
  // captured. A second call answers an empty recording.
  Audio stop();

  struct Capture;

 private:
  std::unique_ptr<Capture> capture_;
};

}  // namespace tumarly
