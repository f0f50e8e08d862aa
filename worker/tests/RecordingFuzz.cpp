// A fuzz target over what the worker takes from outside: the bytes of a recording and the texts
// the recogniser returns. Built as a plain test, it runs on the fixed inputs below; linked with
// libFuzzer (-fsanitize=fuzzer), the same entry point takes generated ones.
#include <sys/mman.h>
#include <unistd.h>

#ifndef TUMARLY_FUZZING
#include <gtest/gtest.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Limits.h"
#include "PartPlanner.h"
#include "StandardStreams.h"
#include "Transcript.h"

namespace {

constexpr std::int64_t kLongestPart = 472'000;
constexpr std::size_t kFortySeconds = 640'000;

// The recording read back from the bytes, then tiled to 40 s so that planning cuts it.
void CheckRecording(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("recording", MFD_CLOEXEC);
  if (size > 0)
    dictation::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(data), size));
  lseek(fd, 0, SEEK_SET);
  const dictation::Recording recording = dictation::ReadRecording(fd);
  close(fd);
  if (recording.samples.size() != size / sizeof(float)) abort();
  if (recording.samples.empty()) return;

  // Kept between runs and filled by doubling copies: a fresh buffer written sample by sample
  // cost more than the planning itself and held the fuzzer to a few runs a second.
  static std::vector<float> tiled(kFortySeconds);
  std::size_t filled = std::min(recording.samples.size(), tiled.size());
  std::copy_n(recording.samples.begin(), filled, tiled.begin());
  while (filled < tiled.size()) {
    const std::size_t copied = std::min(filled, tiled.size() - filled);
    std::copy_n(tiled.begin(), copied, tiled.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += copied;
  }
  const std::vector<dictation::Part> parts = dictation::PlanParts(tiled);
  if (parts.empty() || parts.front().start != 0 ||
      parts.back().end != static_cast<std::int64_t>(tiled.size())) {
    abort();
  }
  for (const dictation::Part& part : parts) {
    if (part.start >= part.end || part.end - part.start > kLongestPart) abort();
  }
}

// The bytes as a recogniser's text: joined twice, across a forced cut the second time.
void CheckText(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HasRepeatedWordRun(text);
  std::string transcript;
  const bool first = dictation::AppendTranscript(transcript, text, false);
  const std::size_t before = transcript.size();
  dictation::AppendTranscript(transcript, text, true);
  // A false answer appended nothing, or the text alone outgrew the transcript.
  if (!first && before != 0 && before <= dictation::kMaxTranscriptBytes) abort();
  if (transcript.size() > 2 * size + 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckRecording(data, size);
  CheckText(data, size);
  return 0;
}

#ifndef TUMARLY_FUZZING
namespace {

std::string Floats(const std::vector<float>& samples) {
  std::string bytes(samples.size() * sizeof(float), '\0');
  if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

TEST(RecordingFuzz, FixedInputs) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::string> inputs = {
      "",
      "\x01\x02\x03",
      Floats({0.0f}),
      Floats({0.5f, -0.5f, 0.0f, 0.0f, 0.0f}),
      Floats({nan, 0.1f, -0.1f}),
      Floats({inf, -inf, 0.2f}),
      Floats({1e30f, -1e30f}),
      Floats({std::numeric_limits<float>::denorm_min(), -0.0f}),
      "иә, иә, иә, иә, иә",
      "  \t\n\r ",
      "- - - ! ? .",
      std::string("сәлем\0әлем", 19),
      "a b a b a b a b a b c",
  };
  for (const std::string& input : inputs) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
}

}  // namespace
#endif
