// A whole run over the scripted speech library: the recording comes in on standard input and the
// transcript goes out, and no copy of either is left behind in memory handed back unwiped.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DictationWorker.h"
#include "FreedMemory.h"
#include "ScriptedSpeech.h"
#include "StandardStreams.h"

namespace {

using scripted::Outcome;

// The bytes of four samples in a row at `level`, as they lie in a buffer of audio.
std::string FourSamples(float level) {
  const float samples[4] = {level, level, level, level};
  return std::string(reinterpret_cast<const char*>(samples), sizeof samples);
}

std::string ReadAll(int fd) {
  std::string bytes;
  lseek(fd, 0, SEEK_SET);
  char buffer[4'096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

struct Row {
  std::vector<Outcome> script;
  int status;
  std::string out;
  const char* why;
};

TEST(RunWorker, LeavesNoAudioOrTextInReleasedMemory) {
  // 40 s at one level: two parts across a forced cut, each read in many blocks.
  constexpr float kLevel = 0.3f;
  const std::vector<float> recording(640'000, kLevel);
  const std::string first = "бірінші бөліктің сөздері осында";
  const std::string second = "екінші бөліктің сөздері мұнда";
  const Outcome loop{DYBYS_OK, "иә иә иә иә иә"};
  const std::vector<Row> rows = {
      {{loop, Outcome{DYBYS_OK, first}, Outcome{DYBYS_OK, second}},
       0,
       first + " " + second,
       "a run with a retry and two parts"},
      {{loop, Outcome{DYBYS_OK, first}, Outcome{DYBYS_INTERNAL_FAILURE, ""}},
       7,
       "",
       "a run stopped after its first part"},
  };
  std::string bytes(recording.size() * sizeof(float), '\0');
  std::memcpy(bytes.data(), recording.data(), bytes.size());
  for (const Row& row : rows) {
    const int in = memfd_create("recording", MFD_CLOEXEC);
    ASSERT_TRUE(dictation::WriteAll(in, bytes));
    lseek(in, 0, SEEK_SET);
    const int out = memfd_create("transcript", MFD_CLOEXEC);
    const int standardInput = dup(STDIN_FILENO);
    dup2(in, STDIN_FILENO);
    scripted::Script(row.script);

    // The recording, its retried copy (twice as loud) and the first part's text.
    std::vector<std::string> patterns = {FourSamples(kLevel), FourSamples(2 * kLevel), first};
    freed_memory::Watch(std::move(patterns));
    const int status = dictation::RunWorker(".", out);
    const int unwiped = freed_memory::Stop();
    alarm(0);

    dup2(standardInput, STDIN_FILENO);
    close(standardInput);
    close(in);
    EXPECT_EQ(status, row.status) << row.why;
    EXPECT_EQ(ReadAll(out), row.out) << row.why;
    close(out);
    EXPECT_EQ(scripted::Utterances().size(), 3u) << row.why;
    EXPECT_EQ(scripted::LiveResults(), 0) << row.why;
    EXPECT_EQ(unwiped, 0) << row.why << ": audio or text released without being wiped";
  }
}

}  // namespace
