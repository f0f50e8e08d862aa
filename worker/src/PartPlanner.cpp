#include "PartPlanner.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace dictation {
namespace {

constexpr std::int64_t kFrameSamples = 320;        // 20 ms
constexpr std::int64_t kWindowSamples = 448'000;   // 28 s
constexpr std::int64_t kFirstCandidate = 128'000;  // 8 s into the window
constexpr std::int64_t kPreferredCut = 272'000;    // 17 s into the window
constexpr std::int64_t kHalfSpanFrames = 6;        // 12 frames (240 ms) around a boundary
constexpr std::int64_t kForcedOverlap = 12'000;    // 0.75 s on each side of a forced cut
constexpr double kQuietFraction = 0.1;
constexpr double kQuietFloor = 1e-10;
constexpr double kDistancePenalty = 0.003;

// The sum of the squares, in four independent lanes so that the additions overlap.
double Energy(std::span<const float> frame) {
  double lanes[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t k = 0;
  for (; k + 4 <= frame.size(); k += 4) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const double x = frame[k + lane];
      lanes[lane] += x * x;
    }
  }
  for (; k < frame.size(); ++k) lanes[0] += static_cast<double>(frame[k]) * frame[k];
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// E[0] = 0, E[k + 1] = E[k] + the energy of frame k; the last frame may be shorter.
std::vector<double> EnergyPrefixSums(std::span<const float> samples) {
  const std::size_t frames = (samples.size() + kFrameSamples - 1) / kFrameSamples;
  std::vector<double> sums(frames + 1, 0.0);
  for (std::size_t k = 0; k < frames; ++k) {
    const std::span<const float> frame =
        samples.subspan(k * kFrameSamples,
                        std::min<std::size_t>(kFrameSamples, samples.size() - k * kFrameSamples));
    sums[k + 1] = sums[k] + Energy(frame);
  }
  return sums;
}

// The frame boundary with the lowest score among the quiet ones of the window at `start`.
std::optional<std::int64_t> QuietestCut(const std::vector<double>& energy, std::int64_t start) {
  const std::int64_t e = (start + kWindowSamples) / kFrameSamples;
  const std::int64_t s = start / kFrameSamples;
  const double mean = (energy[e] - energy[s]) / static_cast<double>(e - s);
  const double threshold = kQuietFraction * mean + kQuietFloor;
  const std::int64_t preferred = (start + kPreferredCut) / kFrameSamples;

  std::optional<std::int64_t> best;
  double bestScore = 0.0;
  for (std::int64_t j = (start + kFirstCandidate) / kFrameSamples; j <= e - kHalfSpanFrames; ++j) {
    const double local =
        (energy[j + kHalfSpanFrames] - energy[j - kHalfSpanFrames]) / (2 * kHalfSpanFrames);
    if (!(local <= threshold)) continue;
    const double score =
        local + kDistancePenalty * mean * static_cast<double>(std::llabs(j - preferred));
    if (!best || score < bestScore) {
      best = j;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

std::vector<Part> PlanParts(std::span<const float> samples) {
  const auto n = static_cast<std::int64_t>(samples.size());
  if (n == 0) return {};
  if (n <= kSinglePartSamples) return {Part{0, n, false}};

  const std::vector<double> energy = EnergyPrefixSums(samples);
  std::vector<Part> parts;
  std::int64_t window = 0;
  bool joined = false;
  while (true) {
    Part current{joined ? window - kForcedOverlap : window, 0, joined};
    std::int64_t cut = 0;
    if (const auto quiet = QuietestCut(energy, window)) {
      cut = *quiet * kFrameSamples;
      current.end = cut;
      joined = false;
    } else {
      cut = window + kWindowSamples;
      current.end = std::min(n, cut + kForcedOverlap);
      joined = true;
    }
    parts.push_back(current);
    if (n - cut <= kWindowSamples) {
      parts.push_back(Part{joined ? cut - kForcedOverlap : cut, n, joined});
      return parts;
    }
    window = cut;
  }
}

}  // namespace dictation
