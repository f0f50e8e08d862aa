/*
 * Checks PlanParts on built recordings: a steady alternating ±0.5 signal, so every frame is
 * equally loud, with 240 ms gaps at chosen frame boundaries. Each row states its expected parts;
 * the loop also checks that every part is non-empty and that cut recordings keep each part within
 * 29.5 s. The six-minute test checks that the parts cover the first and last sample and that each
 * starts where the previous ends, or earlier after a forced cut.
 */
#include "PartPlanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using dictation::Part;
using dictation::PlanParts;

constexpr std::int64_t kFrame = 320;
constexpr float kLoud = 0.5f;
// A joined part can start 12,000 samples before its window and end 12,000 past a forced cut at
// window + 448,000, so 448,000 + 2 × 12,000 = 472,000.
constexpr std::int64_t kLongestPart = 472'000;  // 29.5 s

// A stretch of 12 frames (240 ms) centred on the boundary before frame `centre`, at `level`.
struct Gap {
  std::int64_t centre;
  float level = 0.0f;
};

// A recording of constant energy (alternating ±0.5) with quieter gaps.
std::vector<float> Recording(std::int64_t n, const std::vector<Gap>& gaps = {}) {
  std::vector<float> samples(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) samples[k] = (k % 2 == 0) ? kLoud : -kLoud;
  for (const Gap& gap : gaps) {
    // Frames centre − 6 to centre + 5 are quieted, so the boundary before frame centre has six
    // quiet frames on each side, the span QuietestCut averages.
    for (std::int64_t k = (gap.centre - 6) * kFrame; k < (gap.centre + 6) * kFrame && k < n; ++k) {
      samples[k] = (k % 2 == 0) ? gap.level : -gap.level;
    }
  }
  return samples;
}

std::string Describe(const std::vector<Part>& parts) {
  std::string text;
  for (const Part& p : parts) {
    text += "[" + std::to_string(p.start) + ", " + std::to_string(p.end) + ")" +
            (p.joined ? " joined " : " ");
  }
  return text;
}

struct Row {
  std::vector<float> recording;
  std::vector<Part> expected;
  const char* why;
};

TEST(PlanParts, CutsAtQuietPointsOrWithAnOverlap) {
  // Gap centres are frame numbers: 850 × 320 = 272,000 samples, the 17 s preferred cut, and 1,000
  // frames is 20 s. A forced cut at 448,000 ends the first part at 460,000 and starts the next at
  // 436,000. For the faint gap, a loud frame has energy 80 and the window mean is about 78.6, so
  // the 0.05 gap scores about 0.8 while the silent gap 300 frames away scores about 0.003 × 78.6 ×
  // 300 ≈ 71.
  const std::vector<Row> rows = {
      {{}, {}, "an empty recording has no parts"},
      {Recording(480'000), {{0, 480'000, false}}, "30 s is one part"},
      {Recording(480'000, {{850}}), {{0, 480'000, false}}, "30 s is not cut even at a quiet point"},
      {Recording(480'001),
       {{0, 460'000, false}, {436'000, 480'001, true}},
       "one sample past 30 s without a quiet frame: forced cut at 28 s with 0.75 s of overlap"},
      {Recording(480'001, {{850}}),
       {{0, 272'000, false}, {272'000, 480'001, false}},
       "a quiet point exactly at the preferred frame (17 s) is the cut"},
      {Recording(640'000),
       {{0, 460'000, false}, {436'000, 640'000, true}},
       "40 s without a quiet frame: forced cut at 28 s"},
      {Recording(640'000, {{1'000}}),
       {{0, 320'000, false}, {320'000, 640'000, false}},
       "40 s with one quiet point at 20 s"},
      {Recording(640'000, {{800}, {900}}),
       {{0, 256'000, false}, {256'000, 640'000, false}},
       "two silent points equally far from 17 s score equal: the earlier stays"},
      {Recording(640'000, {{850, 0.05f}, {1'150}}),
       {{0, 272'000, false}, {272'000, 640'000, false}},
       "a faint point at 17 s beats digital silence 6 s further on"},
      {Recording(640'000, {{390}}),
       {{0, 460'000, false}, {436'000, 640'000, true}},
       "a quiet point before 8 s into the window is no candidate"},
      {Recording(640'000, {{1'410}}),
       {{0, 460'000, false}, {436'000, 640'000, true}},
       "a quiet point past the window's end is no candidate"},
      {Recording(896'000),
       {{0, 460'000, false}, {436'000, 896'000, true}},
       "exactly 28 s left after the cut: no further window"},
      {Recording(1'000'000),
       {{0, 460'000, false}, {436'000, 908'000, true}, {884'000, 1'000'000, true}},
       "two forced cuts: every later part starts 0.75 s before its cut"},
      {Recording(1'000'000, {{1'000}}),
       {{0, 320'000, false}, {320'000, 780'000, false}, {756'000, 1'000'000, true}},
       "a quiet cut, then a forced one in the next window"},
      {std::vector<float>(640'000, 0.0f),
       {{0, 128'000, false}, {128'000, 256'000, false}, {256'000, 640'000, false}},
       "digital silence: every boundary scores 0, so the earliest candidate wins each window"},
  };
  // On failure Describe prints the planned parts, for instance "[0, 460000) [436000, 480001)
  // joined ", beside the row's reason.
  for (const Row& row : rows) {
    const std::vector<Part> parts = PlanParts(row.recording);
    EXPECT_EQ(parts, row.expected) << row.why << "\n  got " << Describe(parts);
    // A cut recording keeps every part below the 30 s utterance limit.
    const std::int64_t longest = parts.size() == 1 ? dictation::kSinglePartSamples : kLongestPart;
    for (const Part& p : parts) {
      EXPECT_LE(p.end - p.start, longest) << row.why;
      EXPECT_LT(p.start, p.end) << row.why;
    }
  }
}

TEST(PlanParts, SixMinutesFitTheUtteranceLimitAndCoverEverySample) {
  // The gaps at frames 2,000, 6,100 and 9,000 fall at 40 s, 122 s and 180 s, the middle one faint
  // rather than silent; the longer quiet-free stretches between and after them force cuts.
  const std::vector<float> recording = Recording(5'760'000, {{2'000}, {6'100, 0.02f}, {9'000}});
  const std::vector<Part> parts = PlanParts(recording);
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts.front().start, 0);
  EXPECT_EQ(parts.back().end, 5'760'000);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    EXPECT_LE(parts[k].end - parts[k].start, kLongestPart) << Describe(parts);
    if (k == 0) continue;
    // A quiet cut leaves no gap; a forced one overlaps the previous part by 1.5 s.
    const std::int64_t overlap = parts[k].joined ? 24'000 : 0;
    EXPECT_EQ(parts[k].start, parts[k - 1].end - overlap) << Describe(parts);
  }
}

}  // namespace
