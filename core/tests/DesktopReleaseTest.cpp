/*
 * Tests for tumarly_parse_release, which reads a manifest of two LF-ended lines, a build number
 * and then a version. On success it returns the build and copies the version, with its NUL, into
 * the caller's buffer; any refusal returns 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tumarly.h"

namespace {

TEST(ReleaseManifest, BuildNumberAndVersion) {
  struct Case {
    std::string manifest;
    size_t capacity;
    uint32_t build;  // 0: refused
    std::string version;
    const char* why;
  };
  const std::string longest(40, '9');
  const Case cases[] = {
      {"42\n1.0.3\n", 64, 42, "1.0.3", "two lines"},
      {"000000042\n1.0-rc.1\n", 64, 42, "1.0-rc.1", "leading zeros within nine digits"},
      {"999999999\n1\n", 64, 999999999, "1", "the largest build"},
      {"42\n1.0.3\n", 6, 42, "1.0.3", "room for the version and its NUL"},
      {"42\n" + longest + "\n", 64, 42, longest, "a version of 40 bytes"},
      {"42\n1.0.3\n", 5, 0, "", "no room for the NUL"},
      {"0\n1.0\n", 64, 0, "", "build 0"},
      {"1234567890\n1.0\n", 64, 0, "", "ten digits"},
      {"+1\n1.0\n", 64, 0, "", "a sign"},
      {"\n1.0\n", 64, 0, "", "no build"},
      {"42\nv1.0\n", 64, 0, "", "a version beginning with a letter"},
      {"42\n1.0-Beta\n", 64, 0, "", "an upper-case letter"},
      {"42\n1.0", 64, 0, "", "no final LF"},
      {"42\n", 64, 0, "", "no version line"},
      {"42\n\n", 64, 0, "", "an empty version"},
      {"42\n1.0\n\n", 64, 0, "", "a third line"},
      {"42\n1.0\r\n", 64, 0, "", "CR LF"},
      {"42\n" + longest + "9\n", 64, 0, "", "a version of 41 bytes"},
      {"42\n1" + std::string(92, '.') + "\n", 256, 0, "", "97 bytes"},
      {"", 64, 0, "", "empty"},
  };
  for (const Case& c : cases) {
    // The buffer is filled with 'x' so that a version written without its NUL terminator fails the
    // string compare.
    std::vector<char> buffer(c.capacity, 'x');
    const uint32_t build =
        tumarly_parse_release(reinterpret_cast<const unsigned char*>(c.manifest.data()),
                              c.manifest.size(), buffer.data(), buffer.size());
    EXPECT_EQ(build, c.build) << c.why;
    // For a refusal only the returned 0 is checked, not what the buffer holds.
    if (build != 0) {
      EXPECT_STREQ(buffer.data(), c.version.c_str()) << c.why;
    }
  }
  char buffer[16];
  // A null manifest or a null buffer is refused even when its length is nonzero.
  EXPECT_EQ(tumarly_parse_release(nullptr, 9, buffer, sizeof buffer), 0u);
  const unsigned char manifest[] = "42\n1.0\n";
  EXPECT_EQ(tumarly_parse_release(manifest, 7, nullptr, 16), 0u);
}

}  // namespace
