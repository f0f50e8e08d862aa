// The Silero speech gate on 30 s of espeak-ng Kazakh speech, one detector thread; the target
// is at most 1.5 s (0.05 x real time).
#include <benchmark/benchmark.h>

#include "SpeechGate.h"
#include "SpeechTestSupport.h"

namespace {

void BM_GateThirtySecondsOfSpeech(benchmark::State& state) {
  const std::vector<float> clip = dybys::testing::LongSpeech(30.0);
  auto gate =
      dybys::CreateSileroSpeechGate({DYBYS_SILERO_MODEL, dybys::kFlatGatePolicy, DYBYS_GATE_SHA256,
                                     dybys::kFlatGateLower, dybys::kFlatGateUpper});
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    const dybys::GateVerdict verdict = gate->Assess(clip, cancel);
    if (verdict.code != dybys::kGateSpeech) state.SkipWithError(verdict.reason.c_str());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(30.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_GateThirtySecondsOfSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
