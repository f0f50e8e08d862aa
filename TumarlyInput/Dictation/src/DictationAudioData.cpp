/*
 * Holds a recording as 16 kHz mono float samples together with its source rate, frame count and
 * peak. Its samples are wiped whenever they are replaced or destroyed. mono16k bounds their length
 * and range before they are handed out, and two static checks vet an input format.
 */
#include <string.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Dictation/DictationAudio.h"
#include "Dictation/DictationError.h"
#include "WipeSamples.h"

namespace tumarly {

DictationAudio::Audio::Audio(std::vector<float> samples16k, double rate, std::int64_t frames,
                             float peak)
    : samples_(std::move(samples16k)), rate_(rate), frames_(frames), peak_(peak) {}

// A move leaves the source with zero frames, zero peak and an empty vector, so the source's
// destructor and mono16k find nothing to wipe or hand out.
DictationAudio::Audio::Audio(Audio&& other) noexcept
    : samples_(std::move(other.samples_)),
      rate_(other.rate_),
      frames_(std::exchange(other.frames_, 0)),
      peak_(std::exchange(other.peak_, 0.0f)) {
  other.samples_.clear();
}

DictationAudio::Audio& DictationAudio::Audio::operator=(Audio&& other) noexcept {
  if (this != &other) {
    wipeSamples(samples_);
    samples_ = std::move(other.samples_);
    other.samples_.clear();
    rate_ = other.rate_;
    frames_ = std::exchange(other.frames_, 0);
    peak_ = std::exchange(other.peak_, 0.0f);
  }
  return *this;
}

DictationAudio::Audio::~Audio() { wipeSamples(samples_); }

const std::vector<float>& DictationAudio::Audio::mono16k() {
  if (frames_ == 0 || samples_.empty()) throw DictationFailure(DictationError::noSpeech);
  // The tail beyond kMaxOutputSamples is zeroed before the resize drops it, because a shrinking
  // resize keeps the capacity and the old bytes would stay in memory.
  if (samples_.size() > kMaxOutputSamples) {
    secure_wipe::WipeBytes(samples_.data() + kMaxOutputSamples,
                           (samples_.size() - kMaxOutputSamples) * sizeof(float));
    samples_.resize(kMaxOutputSamples);
  }
  // Written without branches so that the compiler vectorises it: x - x is 0 only for finite x.
  for (float& sample : samples_) {
    // Example: 1.5 becomes 1.0 and -2.0 becomes -1.0, while NaN and both infinities become 0.
    const float clamped = std::fmin(std::fmax(sample, -1.0f), 1.0f);
    sample = sample - sample == 0.0f ? clamped : 0.0f;
  }
  return samples_;
}

bool DictationAudio::acceptsInput(double rate, int channels) {
  return std::isfinite(rate) && rate >= kMinRate && rate <= kMaxRate && channels > 0;
}

std::int64_t DictationAudio::frameLimit(double rate) {
  // A fractional rate is truncated first, so 44100.9 Hz counts as 44100 frames per second of the
  // limit.
  return static_cast<std::int64_t>(std::floor(rate)) * kLimitSeconds;
}

}  // namespace tumarly
