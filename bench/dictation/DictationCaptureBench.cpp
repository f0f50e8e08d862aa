// A six-minute recording at 48 kHz through a sound server started here: the time from the stop
// to the worker's standard input closed, the memory the recording holds, and the processor time
// the recording (with its conversion to 16 kHz) takes while it runs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Dictation/DictationAudio.h"
#include "Dictation/DictationWorker.h"
#include "tumarly_testing/SoundServer.h"

namespace {

using tumarly::DictationAudio;
using tumarly::testing::SoundServer;

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Processor seconds of the sound client's thread ("threaded-ml"), where the recording is taken
// and converted.
double recordingThreadSeconds() {
  DIR* tasks = opendir("/proc/self/task");
  double seconds = 0;
  while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
    if (entry->d_name[0] == '.') continue;
    const std::string folder = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(folder + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name != "threaded-ml") continue;
    std::ifstream stat(folder + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the name in parentheses: utime and stime are the 14th and 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
      if (k == 14) user = std::stoull(field);
      if (k == 15) system = std::stoull(field);
    }
    seconds += static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  if (tasks) closedir(tasks);
  return seconds;
}

std::vector<float> speechLike(double seconds) {
  // A changing tone with noise, so that the converter works on real signal.
  std::vector<float> samples(static_cast<std::size_t>(seconds * 48'000));
  unsigned seed = 22;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    seed = seed * 1'103'515'245u + 12'345u;
    const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
    samples[k] =
        static_cast<float>(0.3 * std::sin(k * (0.05 + 0.02 * std::sin(k * 1e-4))) + 0.05 * noise);
  }
  return samples;
}

// Fills a 360-second recording twelve times faster than real time, records one more second in
// real time, then stops it and hands it to a worker that notes when its input ended.
void BM_StopSixMinutes(benchmark::State& state) {
  signal(SIGPIPE, SIG_IGN);
  for (auto _ : state) {
    SoundServer server(SoundServer::Microphone{48'000, 1});
    if (!server.ready()) {
      state.SkipWithError("the sound server did not start");
      return;
    }
    server.use();
    server.startFeeding(12);
    // The sound client's own start-up costs come once per process: not the recording's.
    {
      DictationAudio warmUp;
      warmUp.stop();
    }
    const std::vector<float> second = speechLike(1);
    const double before = residentMegabytes();
    double held = 0;
    double stopSeconds = 0;
    {
      DictationAudio audio;
      std::future<void> previous;
      for (int k = 0; k < DictationAudio::kLimitSeconds + 2; ++k) {
        std::future<void> next = server.play(second);
        if (previous.valid()) previous.wait();
        previous = std::move(next);
      }
      previous.wait();
      // The last second in real time, so the server holds what a microphone leaves it.
      server.setSpeed(1);
      server.play(second).wait();
      held = residentMegabytes() - before;
      tumarly::DictationJob job;
      const double stop = monotonicSeconds();
      const std::string ended = tumarly::DictationWorker::recognize(
          audio.stop(), TUMARLY_FAKE_WORKER, "stamp", std::nullopt, job);
      stopSeconds = std::stod(ended) / 1e9 - stop;
    }
    server.stopFeeding();
    state.SetIterationTime(stopSeconds);
    state.counters["stop_to_input_closed_ms"] = stopSeconds * 1e3;
    state.counters["held_MB"] = held;
    state.counters["resident_after_MB"] = residentMegabytes() - before;
  }
}
BENCHMARK(BM_StopSixMinutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Records in real time and answers the share of one core the recording thread used.
void BM_RecordInRealTime(benchmark::State& state) {
  signal(SIGPIPE, SIG_IGN);
  const double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    SoundServer server(SoundServer::Microphone{48'000, 1});
    if (!server.ready()) {
      state.SkipWithError("the sound server did not start");
      return;
    }
    server.use();
    server.startFeeding();
    DictationAudio audio;
    const double cpuBefore = recordingThreadSeconds();
    const double wallBefore = monotonicSeconds();
    server.play(speechLike(seconds)).wait();
    const double cpu = recordingThreadSeconds() - cpuBefore;
    const double wall = monotonicSeconds() - wallBefore;
    audio.stop();
    state.counters["core_percent"] = 100.0 * cpu / wall;
  }
}
BENCHMARK(BM_RecordInRealTime)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
