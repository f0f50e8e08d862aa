/*
 * Counts usage events in a fixed block of 32 counters and turns the block into one JSON report
 * line; it also builds a JSON word-suggestion line. Add, Report and Damaged share one rule: a
 * block with any counter above kMaxCount is damaged, left unchanged and reported as empty. Slot
 * maps events 0..6 to per-script slots and events 7..17 to slots 21..31.
 */
#include "services/ProductMetrics.h"

#include <algorithm>

namespace product_metrics {
namespace {

bool LabelCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '_' || c == '-';
}

void AppendMember(std::string& out, std::string_view name, std::string_view value) {
  out += ",\"";
  out += name;
  out += "\":\"";
  out += value;
  out += '"';
}

// Only a quote and a backslash are escaped. Control bytes are refused before this runs, so these
// are the only characters JSON needs escaped here, and UTF-8 bytes pass through as they are.
void AppendEscaped(std::string& out, std::string_view name, std::string_view value) {
  out += ",\"";
  out += name;
  out += "\":\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

bool Damaged(CountersView counters) {
  return std::any_of(counters.begin(), counters.end(),
                     [](std::uint32_t count) { return count > kMaxCount; });
}

std::optional<std::size_t> Slot(std::uint32_t event, std::optional<desktop_core::Script> script) {
  if (event >= kEventCount) return std::nullopt;
  if (event >= kPerScriptEvents) return event + kOnceEventSlotShift;
  if (!script) return std::nullopt;
  // Per-script events take seven slots per script: event 3 with a script whose raw value is 2 goes
  // to slot 17.
  return event + kPerScriptEvents * text_core::RawValue(*script);
}

void Add(std::span<std::uint32_t, kCounterCount> counters, std::uint32_t event,
         std::optional<desktop_core::Script> script) {
  if (Damaged(counters)) return;
  const std::optional<std::size_t> slot = Slot(event, script);
  // Counting stops at kMaxCount, so Add alone never makes a block damaged.
  if (slot && counters[*slot] < kMaxCount) ++counters[*slot];
}

std::string Label(std::string_view text) {
  // What lies past the kept length is dropped unread.
  const std::string_view kept = text.substr(0, kMaxLabelLength);
  // An empty text, or any disallowed byte within the first 40, yields "unknown"; a non-ASCII UTF-8
  // byte is such a byte.
  if (kept.empty() || !std::all_of(kept.begin(), kept.end(), LabelCharacter)) {
    return std::string(kUnknownLabel);
  }
  return std::string(kept);
}

std::string Report(CountersView counters, int osMajor, std::string_view release,
                   std::string_view dictionary, std::string_view voiceModel) {
  if (Damaged(counters)) return {};
  // A version outside 0..100 is no real one; 0 tells the service it is unknown.
  const int os = osMajor >= 0 && osMajor <= kMaxOsMajor ? osMajor : 0;
  std::string out = "{\"schema\":1";
  AppendMember(out, "platform", kPlatform);
  out += ",\"os_major\":" + std::to_string(os);
  // Labels hold only letters, digits, ".", "_" and "-": nothing to escape.
  AppendMember(out, "release", Label(release));
  AppendMember(out, "dictionary", Label(dictionary));
  AppendMember(out, "voice_model", Label(voiceModel));
  out += ",\"counts\":[";
  // Every counter is written in slot order, so an array index in the report is the slot.
  for (std::size_t i = 0; i < counters.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(counters[i]);
  }
  out += "]}\n";
  return out;
}

std::string WordSuggestion(std::string_view word, std::string_view otherSpelling,
                           std::string_view publicSource) {
  if (word.empty() || word.size() > kMaxSuggestedWordBytes ||
      otherSpelling.size() > kMaxSuggestedWordBytes ||
      publicSource.size() > kMaxPublicSourceBytes || HasControlByte(word) ||
      HasControlByte(otherSpelling) || HasControlByte(publicSource)) {
    return {};
  }
  std::string out = "{\"schema\":1";
  AppendEscaped(out, "word", word);
  AppendEscaped(out, "other_spelling", otherSpelling);
  AppendEscaped(out, "public_source", publicSource);
  out += "}\n";
  return out;
}

}  // namespace product_metrics
