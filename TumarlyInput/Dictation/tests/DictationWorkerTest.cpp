// The worker run against small stand-in programs: every way a worker can end, what it
// receives and what it inherits, and cancels at every moment of a run.
#include "Dictation/DictationWorker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <thread>
#include <variant>

#include "Dictation/DictationError.h"

namespace tumarly {
namespace {

namespace fs = std::filesystem;
using Audio = DictationAudio::Audio;

// The recording rate of every Audio built here; frame counts are seconds times this.
constexpr double kRate = 48'000;

// A recording of `seconds` at 48 kHz whose 16 kHz samples are `samples`.
Audio recording(double seconds, std::vector<float> samples = std::vector<float>(1'600, 0.1f)) {
  // The frame count carries the duration apart from the samples. A 31 s recording can therefore
  // hold only the default 1,600 samples, 100 ms at 16 kHz; 0.1 is passed as the peak.
  return Audio(std::move(samples), kRate, static_cast<std::int64_t>(seconds * kRate), 0.1f);
}

// The transcript, or the DictationError, or -1 for any other error.
using Outcome = std::variant<std::string, DictationError, int>;

// The mode goes where the model folder would, so the program at TUMARLY_FAKE_WORKER receives it as
// its only argument and acts on it. A DictationFailure becomes its error, and any other
// std::exception becomes -1.
Outcome run(const std::string& mode, Audio audio, DictationJob& job) {
  try {
    return DictationWorker::recognize(std::move(audio), TUMARLY_FAKE_WORKER, mode, std::nullopt,
                                      job);
  } catch (const DictationFailure& failure) {
    return failure.error();
  } catch (const std::exception&) {
    return -1;
  }
}

// For runs that need no cancel: a new job for each call.
Outcome run(const std::string& mode, Audio audio) {
  DictationJob job;
  return run(mode, std::move(audio), job);
}

// Whether the test program has any child left, running or unreaped: every worker must be gone.
bool hasChildren() {
  siginfo_t info{};
  // With WNOHANG, waitid returns 0 whenever a child exists, exited or not, and fails when there is
  // none. WNOWAIT leaves any exited child unreaped, so the check changes nothing.
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

std::string describe(const Outcome& outcome) {
  if (const auto* text = std::get_if<std::string>(&outcome)) {
    // Only the first 40 bytes, to keep failure messages short; the cut may fall inside a
    // multi-byte character.
    return "text \"" + text->substr(0, 40) + "\"";
  }
  if (const auto* error = std::get_if<DictationError>(&outcome)) {
    return "error " + std::to_string(static_cast<int>(*error));
  }
  return "another error";
}

TEST(DictationWorker, OutcomeOfEveryWayTheWorkerEnds) {
  struct Row {
    std::string mode;
    double seconds;
    Outcome expected;
    const char* why;
  };
  // Exit 6 means no speech. Exit 9 gives noSpeech for up to and including 30 s of frames and
  // incompleteSpeech beyond that. Any other status, a signal, oversized output or non-UTF-8 output
  // gives recognitionFailed. 65,536 bytes is the largest transcript taken.
  const Row rows[] = {
      {"text:сәлем әлем", 2, std::string("сәлем әлем"), "the transcript"},
      {"text: \n\tсәлем әлем\r\n \u3000", 2, std::string("сәлем әлем"),
       "white space and line breaks go at both ends"},
      {"text: \n\t \r\n", 2, DictationError::noSpeech, "only white space"},
      {"text:", 2, DictationError::noSpeech, "no output"},
      {"exit:6", 2, DictationError::noSpeech, "no speech"},
      {"exit:9", 29, DictationError::noSpeech, "unusable after 29 s"},
      {"exit:9", 30, DictationError::noSpeech, "unusable after exactly 30 s"},
      {"exit:9", 31, DictationError::incompleteSpeech, "unusable after 31 s"},
      {"exit:1", 2, DictationError::recognitionFailed, "status 1"},
      {"exit:2", 2, DictationError::recognitionFailed, "status 2"},
      {"exit:3", 2, DictationError::recognitionFailed, "status 3"},
      {"exit:7", 2, DictationError::recognitionFailed, "status 7"},
      {"signal:15", 2, DictationError::recognitionFailed, "terminated"},
      {"signal:9", 2, DictationError::recognitionFailed, "killed"},
      {"alarm", 2, DictationError::recognitionFailed, "the watchdog's alarm ends the worker"},
      {"bytes:65536", 2, std::string(65'536, 'a'), "the largest transcript"},
      {"bytes:65537", 2, DictationError::recognitionFailed, "one byte too many"},
      {"invalid-utf8", 2, DictationError::recognitionFailed, "not UTF-8"},
      {"endless", 2, DictationError::recognitionFailed, "output without end is cut off"},
      {"arguments", 2, std::string("1"), "the model folder is the only argument"},
  };
  for (const Row& row : rows) {
    const Outcome outcome = run(row.mode, recording(row.seconds));
    EXPECT_EQ(outcome, row.expected)
        << row.why << " (" << row.mode << "): got " << describe(outcome);
  }
  // Every run, however it ended, must have reaped its worker.
  EXPECT_FALSE(hasChildren());
}

// A recording larger than a pipe holds, so that the writing cannot finish unnoticed.
Audio longRecording() { return recording(20, std::vector<float>(320'000, 0.1f)); }

TEST(DictationWorker, WorkersThatDoNotReadTheirInput) {
  const struct {
    std::string mode;
    const char* why;
  } rows[] = {
      {"no-read", "exits without reading"},
      {"endless-unread", "writes without end before reading"},
  };
  for (const auto& row : rows) {
    // 320,000 floats are 1,280,000 bytes, far beyond a Linux pipe's default 64 KiB, so the write
    // blocks until the worker reads; a worker that never reads must still end in
    // recognitionFailed.
    EXPECT_EQ(run(row.mode, longRecording()), Outcome(DictationError::recognitionFailed))
        << row.why;
  }
  EXPECT_FALSE(hasChildren());
}

TEST(DictationWorker, TheWorkerGetsTheSamplesClampedAndCapped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // Values are clamped to [-1, 1], and NaN and both infinities become 0, before the worker sees
  // them; the echo mode prints them back.
  EXPECT_EQ(run("echo", recording(1, {1.5f, nan, -2.0f, 0.25f, infinity, -infinity, -1.0f})),
            Outcome(std::string("1 0 -1 0.25 0 0 -1")));
  // One sample over kMaxOutputSamples goes in, and the worker counts exactly the cap.
  EXPECT_EQ(run("count", recording(400, std::vector<float>(DictationAudio::kMaxOutputSamples + 1))),
            Outcome(std::to_string(DictationAudio::kMaxOutputSamples)))
      << "at most 360 s at 16 kHz";
}

TEST(DictationWorker, AnEmptyRecordingStartsNoProcess) {
  DictationJob job;
  try {
    // A path to no program would fail at launch, so noSpeech shows that the empty recording was
    // turned away first.
    DictationWorker::recognize(Audio(), "/nonexistent/worker", "exit:0", std::nullopt, job);
    FAIL() << "an empty recording was sent";
  } catch (const DictationFailure& failure) {
    EXPECT_EQ(failure.error(), DictationError::noSpeech);
  }
  // 48,000 frames that gave no 16 kHz samples count as empty too.
  EXPECT_EQ(run("exit:0", Audio({}, kRate, 48'000, 0)), Outcome(DictationError::noSpeech))
      << "frames that gave no 16 kHz samples";
}

TEST(DictationWorker, AJobCancelledBeforeLaunchStartsNothing) {
  DictationJob job;
  job.cancel();
  EXPECT_TRUE(job.cancelled());
  // A cancelled job makes both recognize and launch throw DictationCancelled, and neither leaves a
  // child.
  EXPECT_THROW(
      DictationWorker::recognize(recording(1), TUMARLY_FAKE_WORKER, "exit:0", std::nullopt, job),
      DictationCancelled);
  EXPECT_FALSE(hasChildren());
  EXPECT_THROW(job.launch({TUMARLY_FAKE_WORKER, {"exit:0"}}), DictationCancelled);
  EXPECT_FALSE(hasChildren());
}

TEST(DictationWorker, ACancelEndsAHangingWorker) {
  const fs::path marker =
      fs::temp_directory_path() / ("tumarly-hang-" + std::to_string(::getpid()));
  fs::remove(marker);
  // The small recording fits in the pipe, so the worker hangs while the caller waits to read. The
  // large one fills the pipe, so the cancel lands during the write.
  for (const bool large : {false, true}) {
    DictationJob job;
    Outcome outcome;
    std::thread recognition([&] {
      outcome = run("hang:" + marker.string(), large ? longRecording() : recording(1), job);
    });
    // Waits for the worker to run, with a generous bound.
    for (int k = 0; k < 6'000 && !fs::exists(marker); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fs::exists(marker)) << "the worker never ran";
    job.cancel();
    recognition.join();
    fs::remove(marker);
    // A cancel in the middle of a run reports recognitionFailed.
    EXPECT_EQ(outcome, Outcome(DictationError::recognitionFailed))
        << (large ? "while writing" : "while reading");
  }
  EXPECT_FALSE(hasChildren());
}

// The worker inherits nothing of the program's descriptors or signal state: a blocked SIGALRM
// would disable its watchdog, an ignored SIGTERM the cancel.
TEST(DictationWorker, TheWorkerStartsWithOnlyItsStreamsAndDefaultSignals) {
  // A descriptor that exec keeps open unless the launch closes it.
  const int stray = ::open("/dev/null", O_RDONLY);  // without O_CLOEXEC
  ASSERT_GE(stray, 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldTerm {
  }, oldInt{}, oldAlarm{};
  ::sigaction(SIGTERM, &ignore, &oldTerm);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGALRM, &ignore, &oldAlarm);
  // The mask applies to this thread only; both runs below are called on it.
  sigset_t blocked, old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGALRM);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old);

  // report prints the worker's open descriptors and its blocked, ignored and caught signal masks;
  // alarm checks that SIGALRM still ends the worker.
  const Outcome outcome = run("report", recording(1));
  const Outcome alarmed = run("alarm", recording(1));

  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGALRM, &oldAlarm, nullptr);
  ::close(stray);

  // The signals 1 to 31; glibc's spawn itself leaves its two internal real-time signals
  // ignored in every child.
  const auto* report = std::get_if<std::string>(&outcome);
  ASSERT_NE(report, nullptr) << describe(outcome);
  unsigned long long masked = 1, ignored = 1, caught = 1;
  char fds[64] = {};
  ASSERT_EQ(std::sscanf(report->c_str(), "fds=%63s blocked=%llx ignored=%llx caught=%llx", fds,
                        &masked, &ignored, &caught),
            4)
      << *report;
  // Bits 0 to 30 stand for signals 1 to 31, bit n − 1 for signal n.
  constexpr unsigned long long kStandard = 0x7fffffffULL;
  EXPECT_STREQ(fds, "0,1,2") << "only the three streams are open";
  EXPECT_EQ(masked, 0u) << "blocked: " << *report;
  EXPECT_EQ(ignored & kStandard, 0u) << "ignored: " << *report;
  // Caught signals do not survive exec; a sanitizer's runtime in the stand-in sets its own.
  EXPECT_EQ(alarmed, Outcome(DictationError::recognitionFailed))
      << "the alarm must end the worker although this thread blocks it";
}

// Cancels at random moments of many runs: every run ends, every worker is reaped, and a
// process beside them is never signalled.
TEST(DictationWorker, CancelsAtRandomMoments) {
  // Each run waits 0 to 3 ms before its cancel; the fixed seed 22 gives the same delays on every
  // run of the test.
  constexpr int kRuns = 1'000;
  // A bystander child of the test: a signal sent to a stale pid could reach it or its kind.
  const fs::path marker =
      fs::temp_directory_path() / ("tumarly-bystander-" + std::to_string(::getpid()));
  DictationJob bystanderJob;
  // A job launched directly and left hanging for the whole test; it must still be running at the
  // end.
  DictationPipes bystander =
      bystanderJob.launch({TUMARLY_FAKE_WORKER, {"hang:" + marker.string()}});

  std::mt19937 random(22);
  std::uniform_int_distribution<int> delay(0, 3'000);  // microseconds
  int finished = 0;
  for (int k = 0; k < kRuns; ++k) {
    DictationJob job;
    Outcome outcome;
    std::thread recognition([&] { outcome = run("text:сәлем", recording(1), job); });
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    job.cancel();
    recognition.join();
    const bool expected = outcome == Outcome(std::string("сәлем")) ||
                          outcome == Outcome(DictationError::recognitionFailed) ||
                          outcome == Outcome(-1);
    EXPECT_TRUE(expected) << "run " << k << ": " << describe(outcome);
    if (std::holds_alternative<std::string>(outcome)) ++finished;
  }
  // Stores how many runs finished among the test's recorded properties.
  RecordProperty("RunsThatFinished", finished);

  siginfo_t info{};
  info.si_pid = 0;
  // si_pid stays 0 when no child has exited: every worker is reaped and the bystander is still
  // alive.
  ASSERT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), 0);
  EXPECT_EQ(info.si_pid, 0) << "a worker was left unreaped or the bystander was signalled";
  // The bystander must die of SIGTERM from its own cancel; clear() runs only after wait() has
  // collected it.
  bystanderJob.cancel();
  const DictationTermination ended = bystanderJob.wait();
  bystanderJob.clear();
  EXPECT_TRUE(ended.signalled);
  EXPECT_EQ(ended.value, SIGTERM) << "the bystander died of something else";
  fs::remove(marker);
  EXPECT_FALSE(hasChildren());
}

}  // namespace
}  // namespace tumarly
