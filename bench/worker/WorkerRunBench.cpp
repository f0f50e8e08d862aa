// A whole dictation worker run on 30 s of Kazakh speech (espeak-ng, one part) over the fixture
// pack, and its pieces measured apart: starting the process, creating the gated session, and the
// gate and the recogniser inside one finish.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProcessSupport.h"
#include "SessionConfiguration.h"
#include "dybys.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kThirtySeconds = 480'000;

// A folder of our own with the fixture pack in it, removed at exit.
struct TempFolder {
  fs::path path = fs::temp_directory_path() / ("tumarly-worker-bench-" + std::to_string(getpid()));
  TempFolder() {
    worker_testing::MakePack(fs::path(DYBYS_FIXTURE_ENCODER).parent_path(), DYBYS_SILERO_MODEL,
                             path / "pack");
  }
  ~TempFolder() { fs::remove_all(path); }
};

const fs::path& Folder() {
  static const TempFolder folder;
  return folder.path;
}

// 30 s of speech: one espeak-ng sentence again and again with short pauses.
const std::vector<float>& Speech() {
  static const std::vector<float> samples = [] {
    const std::vector<float> sentence = worker_testing::SpeakKazakh(
        "Бүгін ауа райы өте жақсы, біз балалармен бірге саябаққа барып, кешке үйге ораламыз.",
        Folder());
    std::vector<float> speech;
    while (!sentence.empty() && speech.size() < kThirtySeconds) {
      speech.insert(speech.end(), sentence.begin(), sentence.end());
      speech.resize(speech.size() + 8'000, 0.0f);
    }
    speech.resize(kThirtySeconds);
    return speech;
  }();
  return samples;
}

// One run of the program; answers its exit status.
int RunWorker(const std::vector<float>& samples) {
  return worker_testing::RunProcess(TUMARLY_FIXTURE_WORKER, {(Folder() / "pack").string()},
                                    worker_testing::SampleBytes(samples))
      .status;
}

void WholeRun30s(benchmark::State& state) {
  const std::vector<float>& speech = Speech();
  for (auto _ : state) {
    if (RunWorker(speech) != 0) state.SkipWithError("the worker did not succeed");
  }
}
BENCHMARK(WholeRun30s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The program with nothing to read: process start and loading the libraries.
void StartUp(benchmark::State& state) {
  for (auto _ : state) {
    if (RunWorker({}) != DYBYS_NO_SPEECH) state.SkipWithError("unexpected status");
  }
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's own session records, over the copy of the fixture pack.
struct Session {
  dictation::SessionFiles files = dictation::FilesIn((Folder() / "pack").string());
  DybysConfig config = dictation::SessionConfig(files);
  DybysGateConfig gate = dictation::GateConfig(files);
};

// Creating the gated session: verifying the pack, building the recogniser and the two detectors.
void CreateSession(benchmark::State& state) {
  Session session;
  // Standard error is the library's to print on; keep the report readable.
  const int saved = dup(2);
  const int sink = open("/dev/null", O_WRONLY);
  dup2(sink, 2);
  for (auto _ : state) {
    Dybys* handle = nullptr;
    if (dybys_create_gated(&session.config, &session.gate, &handle) != DYBYS_OK) {
      state.SkipWithError("the fixture pack did not verify");
    }
    dybys_destroy(handle);
  }
  dup2(saved, 2);
  close(saved);
  close(sink);
}
BENCHMARK(CreateSession)->Unit(benchmark::kMillisecond)->UseRealTime();

// One gated finish of the 30 s, with the gate's and the recogniser's shares as counters.
void GatedFinish30s(benchmark::State& state) {
  Session session;
  const int saved = dup(2);
  const int sink = open("/dev/null", O_WRONLY);
  dup2(sink, 2);
  Dybys* handle = nullptr;
  dybys_create_gated(&session.config, &session.gate, &handle);
  const std::vector<float>& speech = Speech();
  double gate = 0, asr = 0;
  for (auto _ : state) {
    dybys_begin(handle);
    dybys_push(handle, speech.data(), speech.size(), 16'000, 1);
    DybysResult* result = nullptr;
    if (dybys_finish(handle, &result) != DYBYS_OK) state.SkipWithError("no text");
    dybys_result_free(result);
    gate += dybys_gate_elapsed_seconds(handle);
    asr += dybys_asr_elapsed_seconds(handle);
  }
  dybys_destroy(handle);
  dup2(saved, 2);
  close(saved);
  close(sink);
  state.counters["gate_ms"] = benchmark::Counter(gate * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["asr_ms"] = benchmark::Counter(asr * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(GatedFinish30s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
