#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The release manifest of the update check: two lines, the build number and the version.
namespace desktop_release {

inline constexpr std::size_t kMaxManifestBytes = 96;
inline constexpr std::size_t kMaxBuildDigits = 9;
inline constexpr std::size_t kMaxVersionBytes = 40;

struct Release {
  std::uint32_t build = 0;  // never 0
  std::string version;
};

std::optional<Release> Parse(std::string_view manifest);

}  // namespace desktop_release
