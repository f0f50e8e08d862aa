// One metrics upload to a local HTTPS service: the batch prepared, a fresh TLS connection, the
// POST, the 204 and the confirmation written to the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Online/DesktopOnline.h"
#include "OnlineTesting/TestService.h"

namespace {

namespace fs = std::filesystem;
using tumarly::DesktopOnline;
using tumarly::ProductMetrics;

void BM_UploadRoundTrip(benchmark::State& state) {
  // These are cleared so that a proxy named in the environment does not sit between the client and
  // the local service.
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
    ::unsetenv(name);
  online_test::EnsureApplication();
  std::string pattern = (fs::temp_directory_path() / "tumarly-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, which gives a new folder for this run. The store is
  // closed at the end of the block before remove_all.
  const fs::path folder = ::mkdtemp(pattern.data());
  {
    platform::DefaultsStore store(folder / "kz.bench.sqlite3");
    ProductMetrics::ReportLabels labels;
    labels.buildVersion = "1";
    labels.dictationWorkerInstalled = [] { return false; };
    ProductMetrics metrics(&store, labels);
    metrics.setEnabled(true);
    metrics.setSharing(true);
    online_test::TestService service;
    // Every request gets 204 with no body, so the service side costs next to nothing.
    service.setHandler([](const online_test::Request&) {
      online_test::Response response;
      response.status = 204;
      return response;
    });
    DesktopOnline::Options options;
    options.service = service.base();
    // The test authority is added so that the TLS handshake with the local service can verify its
    // certificate.
    options.extraAuthorities = online_test::TestCertificates::get().authority();
    DesktopOnline online(metrics, &store, options);
    std::vector<double> millis;
    for (auto _ : state) {
      // One event is recorded before each send so every upload has something to carry. Recording
      // happens before the clock starts.
      metrics.record({ProductMetrics::Event::mouse}, text_core::Script::latin);
      const auto start = std::chrono::steady_clock::now();
      online.send(true);
      // WaitUntil polls until delivery has stopped, so the time covers the whole background round
      // trip and not just the call to send.
      online_test::WaitUntil([&] { return !online.deliveryRunning(); });
      millis.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      if (online.metricStatus() != DesktopOnline::Status::sent) state.SkipWithError("not sent");
    }
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) {
      // With 300 iterations, the median is index 150 and p99 is index 297.
      state.counters["median_ms"] = millis[millis.size() / 2];
      state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_UploadRoundTrip)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
