/*
 * Tests reading a recording from a file descriptor and writing bytes to one, under conditions that
 * pipes and files produce: short reads and writes, calls cut off by a signal, a recording at and
 * just past the sample limit, a descriptor that cannot be read, and a pipe with no reader. The
 * helpers build raw float bytes, ramp samples, unlinked temporary files, and a signal handler
 * installed without SA_RESTART, so that a blocked call comes back early instead of resuming.
 */
#include "StandardStreams.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Limits.h"

namespace {

using dictation::ReadOutcome;
using dictation::ReadRecording;
using dictation::WriteAll;

// The samples' bytes in host order and layout, which is the form ReadRecording turns back into
// floats.
std::string Bytes(const std::vector<float>& samples) {
  std::string bytes(samples.size() * sizeof(float), '\0');
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// Each value is (k % 1000) / 1000, so it lies in [0, 0.999]. For example, k = 1500 gives 0.5, so a
// reordered or dropped sample changes the comparison.
std::vector<float> Ramp(std::size_t n) {
  std::vector<float> samples(n);
  for (std::size_t k = 0; k < n; ++k) samples[k] = static_cast<float>(k % 1'000) / 1'000.0f;
  return samples;
}

// A temporary file holding `bytes`, opened for reading and already unlinked.
int FileWith(const std::string& bytes) {
  // mkstemp fills in the XXXXXX. Unlinking at once leaves the file reachable only through fd, and
  // it disappears when fd is closed.
  char path[] = "/tmp/tumarly-recording-XXXXXX";
  const int fd = mkstemp(path);
  unlink(path);
  EXPECT_TRUE(WriteAll(fd, bytes));
  // Writing left the offset at the end, so this rewinds it so the read starts at byte 0.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// A handler that interrupts blocking calls (no SA_RESTART) and does nothing else.
void InstallInterruptingHandler() {
  // The zero-initialised sa_flags leave SA_RESTART off, so a blocked read or write returns with
  // EINTR when SIGUSR1 arrives.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
}

TEST(ReadRecording, TakesShortReadsAndDropsATrailingFragment) {
  const std::vector<float> samples = Ramp(10'000);
  // 10,000 samples make 40,000 bytes. The three extra bytes cannot form a float, so they are left
  // out of the expected samples.
  const std::string bytes = Bytes(samples) + std::string("\x01\x02\x03", 3);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Odd chunk sizes split samples across reads.
  std::thread writer([&] {
    const std::size_t chunks[] = {1, 3, 5, 7, 4'093, 11};
    std::size_t at = 0;
    for (std::size_t k = 0; at < bytes.size(); ++k) {
      // The sizes 1, 3, 5 and 7 cut floats apart. yield lets the reader run between writes, so its
      // reads return partial data.
      const std::size_t size = std::min(chunks[k % 6], bytes.size() - at);
      WriteAll(ends[1], std::string_view(bytes).substr(at, size));
      at += size;
      std::this_thread::yield();
    }
    // Closing the write end gives the reader end-of-input, and that ends ReadRecording.
    close(ends[1]);
  });
  const dictation::Recording recording = ReadRecording(ends[0]);
  writer.join();
  close(ends[0]);
  EXPECT_EQ(recording.outcome, ReadOutcome::recording);
  EXPECT_EQ(recording.samples, samples);
}

TEST(ReadRecording, GoesOnAfterInterruptedReads) {
  InstallInterruptingHandler();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::vector<float> samples = Ramp(5'000);
  // Atomic because the reader thread sets it and the main thread reads it.
  std::atomic<bool> done = false;
  dictation::Recording recording;
  std::thread reader([&] {
    recording = ReadRecording(ends[0]);
    done = true;
  });
  const pthread_t target = reader.native_handle();
  // Twenty signals, 2 ms apart, reach the reader while it is blocked on an empty pipe. The data is
  // written only afterwards, so the result depends on ReadRecording retrying after EINTR.
  for (int k = 0; k < 20; ++k) {
    pthread_kill(target, SIGUSR1);
    usleep(2'000);
  }
  WriteAll(ends[1], Bytes(samples));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(done);
  EXPECT_EQ(recording.outcome, ReadOutcome::recording);
  EXPECT_EQ(recording.samples, samples);
}

TEST(ReadRecording, AcceptsSixMinutesAndRefusesOneSampleMore) {
  struct Row {
    std::int64_t samples;
    ReadOutcome expected;
    const char* why;
  };
  const Row rows[] = {
      {0, ReadOutcome::recording, "an empty input is an empty recording"},
      {dictation::kMaxSamples, ReadOutcome::recording, "exactly 360 s"},
      {dictation::kMaxSamples + 1, ReadOutcome::tooLong, "one sample past 360 s"},
  };
  for (const Row& row : rows) {
    // Four bytes per sample of zeros. For the last row this is kMaxSamples + 1 samples.
    const int fd = FileWith(std::string(static_cast<std::size_t>(row.samples) * 4, '\0'));
    const dictation::Recording recording = ReadRecording(fd);
    close(fd);
    EXPECT_EQ(recording.outcome, row.expected) << row.why;
    if (row.expected == ReadOutcome::recording) {
      EXPECT_EQ(static_cast<std::int64_t>(recording.samples.size()), row.samples) << row.why;
    }
  }
}

TEST(ReadRecording, ReportsAReadError) {
  // read on a directory descriptor fails with EISDIR on Linux, which gives a read error that is
  // not end-of-input.
  const int fd = open("/tmp", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadRecording(fd).outcome, ReadOutcome::readError);
  close(fd);
}

TEST(WriteAll, FinishesAfterShortAndInterruptedWrites) {
  InstallInterruptingHandler();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Far more than a pipe holds, so the writer blocks and the signals cut its writes short.
  std::string payload(4 << 20, '\0');
  // The k * 7 pattern, truncated to char, varies from byte to byte, so a lost, repeated or shifted
  // chunk no longer matches.
  for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<char>(k * 7);
  bool written = false;
  std::thread writer([&] {
    written = WriteAll(ends[1], payload);
    close(ends[1]);
  });
  std::string received;
  char buffer[8'192];
  for (int k = 0;; ++k) {
    // Every fourth read signals the writer, which is blocked on a full pipe.
    if (k % 4 == 0) pthread_kill(writer.native_handle(), SIGUSR1);
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    // The loop ends at end-of-input once the writer closes its end, or on an error.
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  writer.join();
  close(ends[0]);
  EXPECT_TRUE(written);
  // The comparison sits inside EXPECT_TRUE so a failure does not print 4 MiB of bytes; the sizes
  // are printed instead.
  EXPECT_TRUE(received == payload) << received.size() << " of " << payload.size() << " bytes";
}

TEST(WriteAll, FailsOnAClosedPipe) {
  // With SIGPIPE ignored, a write to a pipe with no reader fails with EPIPE instead of killing the
  // test process.
  signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_FALSE(WriteAll(ends[1], "сәлем"));
  close(ends[1]);
}

}  // namespace
