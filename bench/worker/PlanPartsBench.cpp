// Planning the parts of the longest recording the worker takes, 360 s (target: at most 10 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Limits.h"
#include "PartPlanner.h"

namespace {

// Speech-like audio: a 180 Hz tone whose loudness swings over 3 s, falling to a near pause
// every 11 s, so that planning finds some quiet points and forces some cuts.
std::vector<float> SixMinutes() {
  std::vector<float> samples(static_cast<std::size_t>(dictation::kMaxSamples));
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const double t = static_cast<double>(k) / dictation::kSampleRate;
    const double envelope = 0.5 + 0.4 * std::sin(2 * M_PI * t / 3.0);
    const bool pause = std::fmod(t, 11.0) < 0.3;
    samples[k] = static_cast<float>((pause ? 0.001 : envelope) * std::sin(2 * M_PI * 180 * t));
  }
  return samples;
}

void PlanSixMinutes(benchmark::State& state) {
  const std::vector<float> samples = SixMinutes();
  std::size_t parts = 0;
  for (auto _ : state) {
    const std::vector<dictation::Part> plan = dictation::PlanParts(samples);
    parts = plan.size();
    benchmark::DoNotOptimize(plan.data());
  }
  state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(PlanSixMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
