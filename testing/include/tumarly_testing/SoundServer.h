// A PulseAudio of the test's own: its own runtime folder, no configuration of the machine,
// a null sink for the speakers and, when asked, a pipe source as the default microphone that
// the test feeds in real time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tumarly_testing/Process.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly::testing {

namespace fs = std::filesystem;

// Float samples of a raw file.
inline std::vector<float> readFloats(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

class SoundServer {
 public:
  struct Microphone {
    int rate;
    int channels;
  };

  // Starts the server; `microphone` none leaves the speakers' monitor as the only source.
  explicit SoundServer(std::optional<Microphone> microphone)
      : microphone_(microphone), temp_("pulse") {
    if (temp_.path().empty()) return;
    folder_ = temp_.path();
    fs::create_directories(folder_ / "home");
    fs::create_directories(folder_ / "run");
    std::ofstream script(folder_ / "server.pa");
    script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket()
           << "\nload-module module-null-sink sink_name=speakers rate=48000 channels=1\n";
    if (microphone_) {
      script << "load-module module-pipe-source source_name=microphone file=" << fifo().string()
             << " format=float32le rate=" << microphone_->rate
             << " channels=" << microphone_->channels << "\nset-default-source microphone\n";
    }
    script << "set-default-sink speakers\n";
    script.close();
    const std::string home = (folder_ / "home").string();
    const std::string run = (folder_ / "run").string();
    Environment environment = currentEnvironment();
    environment.insert_or_assign("HOME", home);
    environment.insert_or_assign("XDG_RUNTIME_DIR", run);
    environment.insert_or_assign("XDG_CONFIG_HOME", home);
    environment.insert_or_assign("PULSE_RUNTIME_PATH", run + "/pulse");
    environment.insert_or_assign("PULSE_STATE_PATH", home + "/state");
    environment.insert_or_assign("PULSE_CLIENTCONFIG", "/dev/null");
    environment.insert_or_assign("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    pid_ = spawnProgram({"pulseaudio", "-n", "-F", (folder_ / "server.pa").string(),
                         "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--disable-shm=yes", "--log-target=stderr", "--log-level=info"},
                        environment, folder_ / "server.log");
    // Waits for the server to answer; a server that never does fails the test below.
    for (int attempt = 0; attempt < 600 && !ready_; ++attempt) {
      if (fs::exists(socket()) && pactl({"info"})) {
        ready_ = !microphone_ || fs::exists(fifo());
      }
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  ~SoundServer() {
    stopFeeding();
    stopProgram(pid_);
  }

  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ready() const { return ready_; }
  std::string log() const { return readFile(folder_ / "server.log"); }
  fs::path socket() const { return folder_ / "native"; }
  fs::path fifo() const { return folder_ / "microphone"; }
  const fs::path& folder() const { return folder_; }
  std::string address() const { return "unix:" + socket().string(); }
  // Points this process's sound clients at the server.
  void use() const { ::setenv("PULSE_SERVER", address().c_str(), 1); }

  bool pactl(const std::vector<std::string>& args) const {
    std::vector<std::string> command{"pactl"};
    command.insert(command.end(), args.begin(), args.end());
    Environment environment = currentEnvironment();
    environment.insert_or_assign("PULSE_SERVER", address());
    environment.insert_or_assign("HOME", (folder_ / "home").string());
    return runProgram(command, environment, kProgramLimitMs).status == 0;
  }

  // Starts writing the microphone in real time (or `speed` times faster): silence, and what
  // `play` queues.
  void startFeeding(double speed = 1.0) {
    if (!microphone_ || feeder_.joinable()) return;
    feeding_ = true;
    setSpeed(speed);
    feeder_ = std::thread([this] { feed(); });
  }

  void setSpeed(double speed) {
    pace_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(10.0 / speed));
  }

  // Queues interleaved samples for the microphone; the future is ready once all of them went
  // into the pipe.
  std::future<void> play(std::vector<float> samples) {
    std::lock_guard guard(lock_);
    queue_.push_back({std::move(samples), 0, {}});
    return queue_.back().done.get_future();
  }

  void stopFeeding() {
    feeding_ = false;
    if (feeder_.joinable()) feeder_.join();
  }

 private:
  struct Clip {
    std::vector<float> samples;
    std::size_t sent;
    std::promise<void> done;
  };

  void feed() {
    const int fd = ::open(fifo().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // 10 ms steps, paced by the clock, as a microphone delivers.
    const std::size_t step = static_cast<std::size_t>(microphone_->rate / 100) *
                             static_cast<std::size_t>(microphone_->channels);
    std::vector<float> chunk(step);
    auto next = std::chrono::steady_clock::now();
    while (feeding_) {
      std::fill(chunk.begin(), chunk.end(), 0.0f);
      std::optional<std::promise<void>> finished;
      bool playing = false;
      {
        std::lock_guard guard(lock_);
        if (!queue_.empty()) {
          Clip& clip = queue_.front();
          playing = true;
          const std::size_t count = std::min(step, clip.samples.size() - clip.sent);
          std::copy_n(clip.samples.begin() + static_cast<std::ptrdiff_t>(clip.sent), count,
                      chunk.begin());
          clip.sent += count;
          if (clip.sent == clip.samples.size()) {
            finished = std::move(clip.done);
            queue_.pop_front();
          }
        }
      }
      // Like a microphone, silence goes on whether or not anyone listens: the pipe source
      // reads only while recorded, and a full pipe drops a silent step (writes this small are
      // atomic). A clip's steps wait for room instead, so that none of it is lost.
      const bool clipped = playing;
      while (feeding_) {
        const ssize_t sent = ::write(fd, chunk.data(), chunk.size() * sizeof(float));
        if (sent >= 0 || (errno != EINTR && (errno != EAGAIN || !clipped))) break;
        if (errno == EAGAIN) {
          pollfd room{fd, POLLOUT, 0};
          ::poll(&room, 1, 100);
        }
      }
      if (finished) finished->set_value();
      next += pace_.load();
      std::this_thread::sleep_until(next);
    }
    ::close(fd);
  }

  std::optional<Microphone> microphone_;
  TempFolder temp_;
  fs::path folder_;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::thread feeder_;
  std::atomic<bool> feeding_{false};
  std::atomic<std::chrono::steady_clock::duration> pace_{std::chrono::milliseconds(10)};
  std::mutex lock_;
  std::deque<Clip> queue_;
};

}  // namespace tumarly::testing
