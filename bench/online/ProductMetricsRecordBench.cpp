// One counted typing event: the counter block updated and the whole record written to a real
// defaults store file, as every counted event does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Online/ProductMetrics.h"

namespace {

namespace fs = std::filesystem;
using tumarly::ProductMetrics;

class StoreFolder {
 public:
  StoreFolder() {
    std::string pattern = (fs::temp_directory_path() / "tumarly-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~StoreFolder() { fs::remove_all(folder_); }
  fs::path file() const { return folder_ / "kz.bench.sqlite3"; }

 private:
  fs::path folder_;
};

void Percentiles(benchmark::State& state, std::vector<double> micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

ProductMetrics::ReportLabels Labels() {
  ProductMetrics::ReportLabels labels;
  labels.buildVersion = std::string(1, '1');
  labels.dictationWorkerInstalled = [] { return false; };
  labels.uptime = [] { return 0.0; };
  return labels;
}

// Sharing on and a batch pending: the longest record a write can have.
void BM_RecordOneEvent(benchmark::State& state) {
  StoreFolder folder;
  platform::DefaultsStore store(folder.file());
  ProductMetrics metrics(&store, Labels());
  metrics.setEnabled(true);
  metrics.setSharing(state.range(0) != 0);
  metrics.record({ProductMetrics::Event::firstSelected}, text_core::Script::cyrillic);
  if (state.range(0) != 0) metrics.prepareBatch(std::chrono::system_clock::now(), true);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    metrics.record({ProductMetrics::Event::firstSelected}, text_core::Script::cyrillic);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  Percentiles(state, std::move(micros));
}
BENCHMARK(BM_RecordOneEvent)->Arg(0)->Arg(1)->Iterations(5000);

// Not taking part: nothing is counted and nothing written.
void BM_RecordWhileNotTakingPart(benchmark::State& state) {
  StoreFolder folder;
  platform::DefaultsStore store(folder.file());
  ProductMetrics metrics(&store, Labels());
  for (auto _ : state)
    metrics.record({ProductMetrics::Event::firstSelected}, text_core::Script::cyrillic);
}
BENCHMARK(BM_RecordWhileNotTakingPart);

}  // namespace
