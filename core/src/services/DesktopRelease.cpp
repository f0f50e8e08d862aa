/*
 * Parses a two-line release manifest into a build number and a version, refusing anything else.
 */
#include "services/DesktopRelease.h"

#include <algorithm>

namespace desktop_release {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool VersionCharacter(char c) { return Digit(c) || (c >= 'a' && c <= 'z') || c == '.' || c == '-'; }

}  // namespace

std::optional<Release> Parse(std::string_view manifest) {
  // A manifest must end with LF: "1203\n1.4.0\n" gives build 1203 and version "1.4.0".
  if (manifest.empty() || manifest.size() > kMaxManifestBytes || manifest.back() != '\n') {
    return std::nullopt;
  }
  const std::size_t end = manifest.find('\n');
  const std::string_view build = manifest.substr(0, end);
  if (build.empty() || build.size() > kMaxBuildDigits ||
      !std::all_of(build.begin(), build.end(), Digit)) {
    return std::nullopt;
  }
  std::uint32_t number = 0;
  // At most nine digits keep the value below 10^9, so it fits in 32 bits without overflow.
  for (char c : build) number = number * 10 + static_cast<std::uint32_t>(c - '0');
  if (number == 0) return std::nullopt;

  // Line 2 runs to the final LF, so a further LF inside it fails the character test.
  const std::string_view version =
      end + 1 < manifest.size() ? manifest.substr(end + 1, manifest.size() - end - 2) : "";
  // A manifest holding only the build line leaves the version empty, which is refused.
  if (version.empty() || version.size() > kMaxVersionBytes || !Digit(version.front()) ||
      !std::all_of(version.begin(), version.end(), VersionCharacter)) {
    return std::nullopt;
  }
  return Release{number, std::string(version)};
}

}  // namespace desktop_release
