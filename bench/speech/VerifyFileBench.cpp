// dybys::VerifyFile on a 150 MB file in the page cache, beside sha256sum on the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "ModelPack.h"
#include "SpeechTestSupport.h"

namespace {

constexpr std::size_t kFileBytes = 150u * 1000u * 1000u;

struct BigFile {
  dybys::testing::TempDir dir;
  std::string path = dir.File("model.bin");
  std::string digest;

  BigFile() {
    std::string bytes(kFileBytes, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
      state = state * 1664525u + 1013904223u;
      c = static_cast<char>(state >> 24);
    }
    dybys::testing::WriteFile(path, bytes);
    digest = Sha256sum();  // also brings the file into the page cache
  }

  std::string Sha256sum() const {
    FILE* pipe = popen(("sha256sum '" + path + "'").c_str(), "r");
    char hex[65] = {};
    if (pipe == nullptr || std::fread(hex, 1, 64, pipe) != 64) std::abort();
    pclose(pipe);
    return hex;
  }
};

const BigFile& File() {
  static const BigFile file;
  return file;
}

double Seconds(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Sha256sum(benchmark::State& state) {
  const BigFile& file = File();
  for (auto _ : state) benchmark::DoNotOptimize(file.Sha256sum());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// The counter `vs_sha256sum` is this run's best VerifyFile time over the best sha256sum time,
// both taken here, one after the other; the target is at most 1.2.
void BM_VerifyFile(benchmark::State& state) {
  const BigFile& file = File();
  double best = 1e9;
  for (auto _ : state) {
    const double seconds = Seconds([&] {
      if (!dybys::VerifyFile(file.path, file.digest)) state.SkipWithError("digest mismatch");
    });
    best = std::min(best, seconds);
  }
  double reference = 1e9;
  for (int i = 0; i < 3; ++i) reference = std::min(reference, Seconds([&] { file.Sha256sum(); }));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  state.counters["vs_sha256sum"] = best / reference;
}

BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_VerifyFile)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
