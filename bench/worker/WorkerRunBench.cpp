// A whole dictation worker run on 30 s of Kazakh speech (espeak-ng, one part) over the fixture
// pack, and its pieces measured apart: starting the process, creating the gated session, and the
// gate and the recogniser inside one finish.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionConfiguration.h"
#include "StandardStreams.h"
#include "dybys.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kThirtySeconds = 480'000;

// A folder of our own with the fixture pack in it, removed at exit.
struct TempFolder {
  fs::path path = fs::temp_directory_path() / ("tumarly-worker-bench-" + std::to_string(getpid()));
  TempFolder() {
    fs::create_directories(path / "pack");
    fs::copy_file(DYBYS_FIXTURE_ENCODER, path / "pack/encoder.onnx");
    fs::copy_file(DYBYS_FIXTURE_DECODER, path / "pack/decoder.onnx");
    fs::copy_file(DYBYS_FIXTURE_TOKENS, path / "pack/tokens.txt");
    fs::copy_file(DYBYS_SILERO_MODEL, path / "pack/vad.onnx");
  }
  ~TempFolder() { fs::remove_all(path); }
};

const fs::path& Folder() {
  static const TempFolder folder;
  return folder.path;
}

bool Quietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// 30 s of speech: one espeak-ng sentence again and again with short pauses.
const std::vector<float>& Speech() {
  static const std::vector<float> samples = [] {
    const std::string wav = (Folder() / "speech.wav").string();
    const std::string raw = (Folder() / "speech.f32").string();
    Quietly(
        {"espeak-ng", "-v", "kk", "-w", wav,
         "Бүгін ауа райы өте жақсы, біз балалармен бірге саябаққа барып, кешке үйге ораламыз."});
    Quietly({"sox", wav, "-r", "16000", "-c", "1", "-e", "floating-point", "-b", "32", "-t", "raw",
             raw});
    std::ifstream file(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<float> sentence(bytes.size() / sizeof(float));
    if (!sentence.empty())
      std::memcpy(sentence.data(), bytes.data(), sentence.size() * sizeof(float));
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
  int in[2], out[2];
  pipe2(in, O_CLOEXEC);
  pipe2(out, O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string pack = (Folder() / "pack").string();
  char* argv[] = {const_cast<char*>(TUMARLY_FIXTURE_WORKER), const_cast<char*>(pack.c_str()),
                  nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  std::thread writer([&] {
    dictation::WriteAll(in[1], std::string_view(reinterpret_cast<const char*>(samples.data()),
                                                samples.size() * sizeof(float)));
    close(in[1]);
  });
  char buffer[4'096];
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
