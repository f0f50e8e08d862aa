// A gated finish of 30 s of speech through the fixture model, one thread: the gate, the
// feature extraction and decoding of sherpa-onnx, and the record.
#include <benchmark/benchmark.h>

#include "SpeechTestSupport.h"

namespace {

void BM_GatedFinishThirtySeconds(benchmark::State& state) {
  const std::vector<float> clip = dybys::testing::LongSpeech(30.0);
  DybysConfig config = dybys::testing::FixtureConfig();
  DybysGateConfig gate = dybys::testing::FlatGateConfig();
  Dybys* session = nullptr;
  if (dybys_create_gated(&config, &gate, &session) != DYBYS_OK) {
    state.SkipWithError("no session");
    return;
  }
  double gateSeconds = 0.0;
  double engineSeconds = 0.0;
  for (auto _ : state) {
    dybys_begin(session);
    dybys_push(session, clip.data(), clip.size(), 16000, 1);
    DybysResult* result = nullptr;
    if (dybys_finish(session, &result) != DYBYS_OK) state.SkipWithError("finish failed");
    dybys_result_free(result);
    gateSeconds += dybys_gate_elapsed_seconds(session);
    engineSeconds += dybys_asr_elapsed_seconds(session);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["gate_s"] = gateSeconds / n;
  state.counters["engine_s"] = engineSeconds / n;
  dybys_destroy(session);
}

BENCHMARK(BM_GatedFinishThirtySeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
