#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace text_core {

// The writing systems of Kazakh, numbered alike in every component and across the C interface.
enum class Script : std::uint32_t { arabic = 0, cyrillic = 1, latin = 2 };

inline constexpr std::size_t kScriptCount = 3;
inline constexpr std::array<Script, kScriptCount> kAllScripts = {Script::arabic, Script::cyrillic,
                                                                 Script::latin};

// Nothing for a raw value outside 0..2 (negative included).
constexpr std::optional<Script> ScriptFromRaw(long long raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<Script>(raw);
}

constexpr std::uint32_t RawValue(Script script) { return static_cast<std::uint32_t>(script); }

}  // namespace text_core
