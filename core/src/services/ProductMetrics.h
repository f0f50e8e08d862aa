#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text_helpers/Script.h"

// Usage counters kept by the caller, the one-line report made from them and the public word
// suggestion. Texts here are UTF-8 bytes.
namespace product_metrics {

inline constexpr std::size_t kCounterCount = 32;
inline constexpr std::size_t kCounterBytes = kCounterCount * sizeof(std::uint32_t);
inline constexpr std::uint32_t kMaxCount = 1'000'000;  // above it a block is damaged
inline constexpr std::uint32_t kEventCount = 18;
inline constexpr std::uint32_t kPerScriptEvents = 7;  // events 0..6 are counted per script
inline constexpr std::uint32_t kOnceEventSlotShift = 14;
inline constexpr int kMaxOsMajor = 100;
inline constexpr std::size_t kMaxLabelLength = 40;
inline constexpr std::string_view kUnknownLabel = "unknown";
inline constexpr std::string_view kPlatform = "linux";
inline constexpr std::size_t kMaxSuggestedWordBytes = 400;
inline constexpr std::size_t kMaxPublicSourceBytes = 800;

using Counters = std::array<std::uint32_t, kCounterCount>;
using CountersView = std::span<const std::uint32_t, kCounterCount>;

bool Damaged(CountersView counters);

// The slot of an event; nothing for an event past the last or a per-script event without a
// script in range.
std::optional<std::size_t> Slot(std::uint32_t event, std::optional<desktop_core::Script> script);

// Counts one event; a damaged block is left as it is.
void Add(std::span<std::uint32_t, kCounterCount> counters, std::uint32_t event,
         std::optional<desktop_core::Script> script);

std::string Label(std::string_view text);

// One JSON line ended by LF; empty for a damaged block.
std::string Report(CountersView counters, int osMajor, std::string_view release,
                   std::string_view dictionary, std::string_view voiceModel);

// One JSON line ended by LF; empty when refused.
std::string WordSuggestion(std::string_view word, std::string_view otherSpelling,
                           std::string_view publicSource);

}  // namespace product_metrics
