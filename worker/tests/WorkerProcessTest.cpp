// The dictation worker run as the input method runs it: a process with the recording piped into
// its standard input, over the speech library's fixture pack and the real Silero gate.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "PartPlanner.h"
#include "ProcessSupport.h"
#include "StandardStreams.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Samples = std::vector<float>;

constexpr int kRate = 16'000;
const std::string kFixtureText = "сәлем әлем";

using worker_testing::ProcessOutcome;
using worker_testing::RunProcess;
using worker_testing::SampleBytes;

class WorkerProcess : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A worker that stops reading early must not end the test with it.
    signal(SIGPIPE, SIG_IGN);
    folder_ =
        new fs::path(fs::temp_directory_path() / ("tumarly-worker-" + std::to_string(getpid())));
    fs::create_directories(*folder_);
    Pack("pack", TUMARLY_FIXTURE_DIR, true);
    Pack("pack-without-gate", TUMARLY_FIXTURE_DIR, false);
    Pack("long-pack", TUMARLY_LONG_FIXTURE_DIR, true);
    Pack("split-pack", TUMARLY_SPLIT_FIXTURE_DIR, true);
    speech_ = new Samples(Speak("Сәлеметсіз бе, бүгін ауа райы өте жақсы, біз саябаққа барамыз."));
  }

  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
    delete speech_;
  }

  // A model folder holding the fixture pack's three files and, unless told not to, vad.onnx.
  static void Pack(const std::string& name, const fs::path& fixture, bool withGate) {
    worker_testing::MakePack(fixture, withGate ? fs::path(TUMARLY_SILERO_MODEL) : fs::path(),
                             *folder_ / name);
  }

  static std::string PackPath(const std::string& name) { return (*folder_ / name).string(); }

  static Samples Speak(const std::string& text) {
    return worker_testing::SpeakKazakh(text, *folder_);
  }

  // Every case needs the rendered speech; without it each fails rather than being skipped.
  void SetUp() override {
    ASSERT_GT(Speech().size(), static_cast<std::size_t>(kRate))
        << "espeak-ng or sox made no speech";
  }

  // The speech again and again until `seconds`, with `gap` seconds of digital silence between.
  static Samples Repeated(double seconds, double gap) {
    Samples samples;
    const auto total = static_cast<std::size_t>(seconds * kRate);
    while (samples.size() < total) {
      samples.insert(samples.end(), speech_->begin(), speech_->end());
      samples.resize(samples.size() + static_cast<std::size_t>(gap * kRate), 0.0f);
    }
    samples.resize(total);
    return samples;
  }

  static const Samples& Speech() { return *speech_; }

  static fs::path* folder_;
  static Samples* speech_;
};

fs::path* WorkerProcess::folder_ = nullptr;
Samples* WorkerProcess::speech_ = nullptr;

struct Row {
  std::vector<std::string> args;  // after the program's name; "pack" names the fixture pack
  Samples recording;
  int status;
  std::string out;
  const char* why;
};

TEST_F(WorkerProcess, TellsEachOutcomeByItsStatus) {
  const std::string pack = PackPath("pack");
  Samples nan = Speech();
  nan[1'000] = std::numeric_limits<float>::quiet_NaN();
  Samples loud = Speech();
  loud[1'000] = 1.5f;
  Samples noise(5 * kRate);
  unsigned seed = 7;
  for (float& x : noise) {
    seed = seed * 1'103'515'245u + 12'345u;
    x = static_cast<float>(static_cast<int>(seed >> 16 & 0x7fff) - 16'384) / 65'536.0f;
  }
  // Six minutes: the speech at the start, digital silence after it.
  Samples sixMinutes = Speech();
  sixMinutes.resize(5'760'000, 0.0f);
  Samples tooLong(5'760'001, 0.0f);

  const std::vector<Row> rows = {
      {{pack}, Speech(), 0, kFixtureText, "speech gives its transcript"},
      {{pack, PackPath("punctuation")},
       Speech(),
       0,
       kFixtureText,
       "the punctuation-model folder the input method passes is accepted and ignored"},
      {{pack}, {}, 6, "", "an empty recording"},
      {{pack}, Samples(10 * kRate, 0.0f), 6, "", "digital silence holds no speech"},
      {{pack}, noise, 6, "", "white noise holds no speech"},
      {{pack}, nan, 1, "", "a sample that is not a number is refused"},
      {{pack}, loud, 1, "", "a sample beyond [-1, 1] is refused"},
      {{PackPath("pack-without-gate")}, Speech(), 9, "", "without vad.onnx the gate cannot decide"},
      {{PackPath("missing")}, Speech(), 2, "", "a folder without the pack does not verify"},
      {{pack}, sixMinutes, 0, kFixtureText, "exactly 5,760,000 samples are taken"},
      {{pack}, tooLong, 1, "", "5,760,001 samples are refused"},
      {{pack},
       Repeated(40, 1.5),
       0,
       kFixtureText + " " + kFixtureText,
       "40 s cut at a quiet point: both parts' texts, nothing removed"},
  };
  for (const Row& row : rows) {
    const ProcessOutcome outcome =
        RunProcess(TUMARLY_FIXTURE_WORKER, row.args, SampleBytes(row.recording));
    EXPECT_EQ(outcome.status, row.status) << row.why;
    EXPECT_EQ(outcome.out, row.out) << row.why;
    EXPECT_EQ(outcome.err, "") << row.why;
  }
}

TEST_F(WorkerProcess, JoinsTheWordsRepeatedAcrossAForcedCutOnce) {
  // Speech over a steady hum: the local energy never falls to a tenth of the window's mean.
  Samples recording = Repeated(40, 0.0);
  for (std::size_t k = 0; k < recording.size(); ++k) {
    recording[k] = 0.6f * recording[k] + 0.15f * std::sin(2.0f * 3.14159265f * 120.0f * k / kRate);
  }
  const std::vector<dictation::Part> expected = {{0, 460'000, false}, {436'000, 640'000, true}};
  ASSERT_EQ(dictation::PlanParts(recording), expected) << "the recording has a quiet point";

  const ProcessOutcome outcome =
      RunProcess(TUMARLY_FIXTURE_WORKER, {PackPath("pack")}, SampleBytes(recording));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kFixtureText) << "the second part's repeated words appear once";
  EXPECT_EQ(outcome.err, "");

  // The second part on its own holds speech, so its text above was joined, not skipped.
  const Samples second(recording.begin() + 436'000, recording.end());
  const ProcessOutcome alone =
      RunProcess(TUMARLY_FIXTURE_WORKER, {PackPath("pack")}, SampleBytes(second));
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, kFixtureText);
}

TEST_F(WorkerProcess, KeepsALetterSplitAcrossTokens) {
  // A real Whisper vocabulary splits "ә" into byte tokens: "с\xD3" then "\x99лем әлем".
  const ProcessOutcome outcome =
      RunProcess(TUMARLY_SPLIT_FIXTURE_WORKER, {PackPath("split-pack")}, SampleBytes(Speech()));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "сәлем әлем") << "not \"слем әлем\"";
  EXPECT_EQ(outcome.err, "");
}

TEST_F(WorkerProcess, RefusesATranscriptPastItsLimit) {
  // Each part of the long pack reads about 40,000 bytes: one part fits, two do not.
  const ProcessOutcome one =
      RunProcess(TUMARLY_LONG_FIXTURE_WORKER, {PackPath("long-pack")}, SampleBytes(Speech()));
  EXPECT_EQ(one.status, 0);
  EXPECT_GT(one.out.size(), 30'000u);
  EXPECT_LE(one.out.size(), 65'536u);
  EXPECT_EQ(one.err, "");

  const ProcessOutcome two = RunProcess(TUMARLY_LONG_FIXTURE_WORKER, {PackPath("long-pack")},
                                        SampleBytes(Repeated(35, 1.5)));
  EXPECT_EQ(two.status, 9);
  EXPECT_EQ(two.out, "");
  EXPECT_EQ(two.err, "");
}

TEST_F(WorkerProcess, EndsWithStatus7WhenTheTranscriptCannotBeWritten) {
  const ProcessOutcome outcome =
      RunProcess(TUMARLY_FIXTURE_WORKER, {PackPath("pack")}, SampleBytes(Speech()), true);
  EXPECT_EQ(outcome.status, 7);
  EXPECT_EQ(outcome.err, "");
}

TEST_F(WorkerProcess, EndsWithStatus7WithoutAStandardOutputOnlyWhenItHasATranscript) {
  const struct {
    std::string pack;
    Samples recording;
    int status;
    const char* why;
  } rows[] = {
      {PackPath("pack"), Speech(), 7, "a transcript nobody can read"},
      {PackPath("pack"), {}, 6, "an empty recording is told as such"},
      {PackPath("pack"), Samples(10 * kRate, 0.0f), 6, "digital silence holds no speech"},
      {PackPath("missing"), Speech(), 2, "a missing pack is told as such"},
  };
  for (const auto& row : rows) {
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, 1);
    char* argv[] = {const_cast<char*>(TUMARLY_FIXTURE_WORKER), const_cast<char*>(row.pack.c_str()),
                    nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    dictation::WriteAll(in[1], SampleBytes(row.recording));
    close(in[1]);
    int wait = 0;
    waitpid(pid, &wait, 0);
    EXPECT_TRUE(WIFEXITED(wait)) << row.why;
    EXPECT_EQ(WEXITSTATUS(wait), row.status) << row.why;
  }
}

TEST_F(WorkerProcess, RefusesOtherArgumentCountsWithoutReadingInput) {
  const std::string pack = PackPath("pack");
  const std::vector<std::vector<std::string>> rows = {{}, {pack, pack, pack}};
  for (const auto& args : rows) {
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const std::string waiting = "four";
    ASSERT_TRUE(dictation::WriteAll(in[1], waiting));
    close(in[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    std::vector<char*> argv{const_cast<char*>(TUMARLY_FIXTURE_WORKER)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int wait = 0;
    waitpid(pid, &wait, 0);
    EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 1) << args.size() << " arguments";
    char left[8];
    EXPECT_EQ(read(in[0], left, sizeof left), 4) << args.size() << " arguments: input was read";
    close(in[0]);
  }
}

// The signal mask and ignored set of a process, from /proc.
std::uint64_t SignalSet(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0)
      return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  }
  return 0;
}

TEST_F(WorkerProcess, ArmsItsWatchdogEvenWhenTheCallerIgnoresTheAlarm) {
  constexpr std::uint64_t kAlarm = std::uint64_t{1} << (SIGALRM - 1);
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // A caller that ignores and blocks the alarm signal hands both on to the programs it starts.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  posix_spawnattr_setsigmask(&attributes, &alarmOnly);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const std::string pack = PackPath("pack");
  char* argv[] = {const_cast<char*>(TUMARLY_FIXTURE_WORKER), const_cast<char*>(pack.c_str()),
                  nullptr};
  const auto previous = signal(SIGALRM, SIG_IGN);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ), 0);
  signal(SIGALRM, previous);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(in[0]);

  // The worker waits for its recording; by then its alarm must be able to end it.
  bool armed = false;
  for (int k = 0; k < 200 && !armed; ++k) {
    armed = (SignalSet(pid, "SigIgn") & kAlarm) == 0 && (SignalSet(pid, "SigBlk") & kAlarm) == 0;
    if (!armed) usleep(10'000);
  }
  close(in[1]);
  int wait = 0;
  waitpid(pid, &wait, 0);
  EXPECT_TRUE(armed) << "the alarm signal stayed ignored or blocked";
  EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 6);
}

TEST_F(WorkerProcess, ShippedProgramFindsItsLibraryInTheBundle) {
  // The shipped build approves no pack here, so the fixture does not verify; the program ran.
  const ProcessOutcome outcome =
      RunProcess(TUMARLY_WORKER, {PackPath("pack")}, SampleBytes(Speech()));
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
}

}  // namespace
