// Release manifest: a refusal writes nothing; an accepted manifest gives a non-zero build and
// a version that fits, and the same manifest written plainly reads the same.
#include <cstring>
#include <string>

#include "CandidateBridge/DesktopRelease.h"
#include "FuzzCheck.h"
#include "tumarly.h"

using fuzz_check::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char version[64];
  std::memset(version, '#', sizeof version);
  const std::uint32_t build = tumarly_parse_release(data, size, version, sizeof version);
  const auto parsed = desktop_release::Parse(fuzz_check::Bytes(data, size));
  Check((build != 0) == parsed.has_value(), "the flat reader agrees with the parser");
  if (build == 0) {
    for (char c : version) Check(c == '#', "a refusal writes nothing");
    return 0;
  }
  Check(std::memchr(version, '\0', sizeof version) != nullptr, "the version is terminated");
  Check(parsed->build == build && parsed->version == version, "the same release");
  Check(parsed->version.size() <= desktop_release::kMaxVersionBytes, "the version fits");
  const std::string plain = std::to_string(build) + "\n" + parsed->version + "\n";
  const auto again = desktop_release::Parse(plain);
  Check(again && again->build == build && again->version == parsed->version,
        "written plainly it reads the same");
  return 0;
}
