// The worker's public limits, written once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dictation {

inline constexpr int kSampleRate = 16'000;
inline constexpr int kChannels = 1;
// 360 seconds of 16 kHz mono audio.
inline constexpr std::int64_t kMaxSamples = 5'760'000;
inline constexpr std::size_t kReadBlockSamples = 4'096;
inline constexpr std::size_t kMaxTranscriptBytes = 65'536;
inline constexpr unsigned kWatchdogSeconds = 45;

}  // namespace dictation
