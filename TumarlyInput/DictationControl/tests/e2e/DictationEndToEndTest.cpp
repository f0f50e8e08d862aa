// Dictation end to end: a private D-Bus, ibus-daemon, Xvfb and PulseAudio (a pipe source as
// the default microphone), the real program in a bundle of the test's own whose worker is the
// real worker over the speech library's fixture pack, and real GTK 3 and Qt fields typed into
// with xdotool. Kazakh speech from espeak-ng goes into the pipe between two presses of F8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Settings/Preferences.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/RealToolkitFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tumarly::testing::readFile;
using tumarly::testing::runProgram;
using tumarly::testing::spawnProgram;
using tumarly::testing::stopProgram;

constexpr std::size_t kChunkBytes = 640;  // 20 ms of 16 kHz 16-bit mono

// Keeps the pipe source fed: silence, and speech when asked (capture blocks without data).
class PipeFeeder {
 public:
  explicit PipeFeeder(fs::path fifo) : fifo_(std::move(fifo)), thread_([this] { run(); }) {}
  ~PipeFeeder() {
    stop_ = true;
    thread_.join();
  }
  void say(std::vector<char> speech) {
    const std::lock_guard<std::mutex> held(lock_);
    pending_.insert(pending_.end(), speech.begin(), speech.end());
  }
  bool speaking() {
    const std::lock_guard<std::mutex> held(lock_);
    return !pending_.empty();
  }

 private:
  void run() {
    int fd = -1;
    while (!stop_ && fd < 0) {
      fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(20ms);
    }
    std::vector<char> chunk(kChunkBytes);
    while (!stop_) {
      {
        const std::lock_guard<std::mutex> held(lock_);
        std::fill(chunk.begin(), chunk.end(), 0);
        const std::size_t n = std::min(chunk.size(), pending_.size());
        std::copy(pending_.begin(), pending_.begin() + long(n), chunk.begin());
        pending_.erase(pending_.begin(), pending_.begin() + long(n));
      }
      std::size_t written = 0;
      while (!stop_ && written < chunk.size()) {
        const ssize_t w = ::write(fd, chunk.data() + written, chunk.size() - written);
        if (w > 0)
          written += std::size_t(w);
        else
          std::this_thread::sleep_for(2ms);
      }
      std::this_thread::sleep_for(20ms);
    }
    if (fd >= 0) ::close(fd);
  }
  fs::path fifo_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<char> pending_;
  std::thread thread_;
};

class DictationEndToEnd : public tumarly::testing::RealToolkitFixture {
 protected:
  static void SetUpTestSuite() {
    ::signal(SIGPIPE, SIG_IGN);
    makeFolder("e2e");
    if (HasFatalFailure()) return;
    makeBundle(folder() / "bundle");
    makeSpeech();
    if (HasFatalFailure()) return;

    const fs::path pulse = folder() / "pulse";
    fs::create_directories(pulse);
    const std::string server = "unix:" + (pulse / "native").string();
    startDesktop("e2e", {}, {{"PULSE_SERVER", server}, {"LANGUAGE", "en"}});
    if (HasFatalFailure()) return;

    auto environment = daemon().environment();
    environment["PULSE_RUNTIME_PATH"] = pulse.string();
    environment["XDG_RUNTIME_DIR"] = pulse.string();
    pulseaudio_ = spawnProgram(
        {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
         "module-native-protocol-unix auth-anonymous=1 socket=" + (pulse / "native").string(), "-L",
         "module-pipe-source source_name=mic file=" + (pulse / "mic").string() +
             " format=s16le rate=16000 channels=1",
         "-L", "module-null-sink"},
        environment, folder() / "pulse.log");
    for (int i = 0; i < 200 && !fs::exists(pulse / "mic"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(pulse / "mic")) << readFile(folder() / "pulse.log");
    feeder_ = new PipeFeeder(pulse / "mic");
    const auto set = runProgram({"pactl", "-s", server, "set-default-source", "mic"},
                                daemon().environment(), 10000);
    ASSERT_EQ(set.status, 0) << set.output;

    program_ = spawnProgram({(folder() / "bundle/bin/TumarlyInput").string()},
                            daemon().environment(), folder() / "program.log");
    selectEngine("tumarly", 60s);
    if (HasFatalFailure()) return;
    selector().focusOut();
  }
  static void TearDownTestSuite() {
    if (program_ > 0) stopProgram(program_);
    program_ = -1;
    delete feeder_;
    feeder_ = nullptr;
    if (pulseaudio_ > 0) stopProgram(pulseaudio_);
    pulseaudio_ = -1;
    delete speech_;
    speech_ = nullptr;
    stopDesktop();
  }

  // The program, the fixture worker and the fixture pack in an installed tree of our own.
  static void makeBundle(const fs::path& root) {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "libexec/tumarly");
    fs::create_directories(root / "share/tumarly/VoiceModels");
    fs::copy_file(TUMARLY_PROGRAM, root / "bin/TumarlyInput");
    // The program finds its libraries beside it, as installed.
    fs::create_directory_symlink(fs::path(TUMARLY_PROGRAM).parent_path().parent_path() / "lib",
                                 root / "lib");
    fs::copy_file(TUMARLY_FIXTURE_WORKER, root / "libexec/tumarly/TumarlyDictationWorker");
    for (const auto& entry : fs::directory_iterator(TUMARLY_SHARE_DIR)) {
      if (entry.path().filename() == "VoiceModels") continue;
      fs::create_symlink(entry.path(), root / "share/tumarly" / entry.path().filename());
    }
    fs::create_directories(root / "share/ibus");
    fs::create_directory_symlink(fs::path(TUMARLY_SHARE_DIR).parent_path() / "ibus/component",
                                 root / "share/ibus/component");
    const fs::path fixture = fs::path(TUMARLY_FIXTURE_ENCODER).parent_path();
    for (const char* file : {"encoder.onnx", "decoder.onnx", "tokens.txt"})
      fs::copy_file(fixture / file, root / "share/tumarly/VoiceModels" / file);
    fs::copy_file(TUMARLY_SILERO_MODEL, root / "share/tumarly/VoiceModels/vad.onnx");
  }

  // "сәлем әлем" spoken by espeak-ng, as 16 kHz 16-bit mono samples.
  static void makeSpeech() {
    const fs::path wav = folder() / "speech.wav";
    const fs::path raw = folder() / "speech.raw";
    ASSERT_EQ(
        runProgram({"espeak-ng", "-v", "kk", "-w", wav.string(), "сәлем әлем"}, {}, 20000).status,
        0);
    ASSERT_EQ(runProgram({"sox", wav.string(), "-r", "16000", "-c", "1", "-b", "16", "-e",
                          "signed-integer", "-t", "raw", raw.string()},
                         {}, 20000)
                  .status,
              0);
    const std::string bytes = readFile(raw);
    speech_ = new std::vector<char>(bytes.begin(), bytes.end());
    ASSERT_GT(speech_->size(), 16000u) << "at least half a second of speech";
  }

  static void chooseOutput(tumarly::DictationOutput output) {
    platform::DefaultsStore store(platform::DefaultsStore::fileFor("kz.tumarly.inputmethod"));
    tumarly::Preferences preferences = tumarly::Preferences::load(store);
    preferences.dictationOutput = output;
    preferences.save(store);
  }

  // Opens the field, dictates into it, and returns its text once it equals `expected` (or
  // what it holds after a generous wait).
  std::string dictateInto(const std::vector<std::string>& program, const std::string& expected) {
    const Field field = openField(program, 500ms);
    const std::string& window = field.window;
    const auto environment = toolkitEnvironment();
    runProgram({"xdotool", "key", "--window", window, "F8"}, environment, 5000);
    std::this_thread::sleep_for(700ms);  // the microphone opens
    feeder_->say(*speech_);
    // The source is read only while something records from it.
    for (int i = 0; i < 200 && feeder_->speaking(); ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(600ms);  // the last words reach the recording
    runProgram({"xdotool", "key", "--window", window, "F8"}, environment, 5000);
    std::string text;
    // The worker may take long on a busy machine or under the sanitizers: up to a minute.
    for (int i = 0; i < 600 && text != expected; ++i) {
      std::this_thread::sleep_for(100ms);
      text = readFile(field.output);
    }
    stopProgram(field.pid);
    return text;
  }

  static inline PipeFeeder* feeder_ = nullptr;
  static inline std::vector<char>* speech_ = nullptr;
  static inline pid_t pulseaudio_ = -1;
  static inline pid_t program_ = -1;
};

TEST_F(DictationEndToEnd, SpeechIsInsertedAtTheCaretInTheOutputScript) {
  const struct {
    tumarly::DictationOutput output;
    const char* expected;
    const char* why;
  } rows[] = {
      {tumarly::DictationOutput::followInput, "сәлем әлем", "Cyrillic, as typed"},
      {tumarly::DictationOutput::latin, "sälem älem", "Latin while typing Cyrillic"},
      {tumarly::DictationOutput::arabic, "سالەم الەم", "the Arabic-based script"},
  };
  for (const auto& row : rows) {
    chooseOutput(row.output);
    EXPECT_EQ(dictateInto({TUMARLY_GTK_ENTRY}, row.expected), row.expected)
        << "GTK 3: " << row.why << "\n"
        << readFile(folder() / "program.log");
    EXPECT_EQ(dictateInto({TUMARLY_QT_LINE_EDIT}, row.expected), row.expected) << "Qt: " << row.why;
  }
  chooseOutput(tumarly::DictationOutput::followInput);
}

}  // namespace
