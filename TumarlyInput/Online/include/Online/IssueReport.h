#pragma once
// The problem report as sent: the program version, the major system version, the script in
// use, the category and the description, and nothing that identifies the user or machine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsStore.h"

namespace platform {
class Bundle;
}

namespace tumarly {

struct IssueReport {
  // The form's stored fields that the report is made of.
  static constexpr std::string_view kDraftKey = "issueDraftText";
  static constexpr std::string_view kCategoryKey = "issueDraftCategory";
  static constexpr std::string_view kDefaultCategory = "candidate";
  static constexpr std::string_view kPlatform = "linux";
  static constexpr std::size_t kMessageMaxBytes = 4'000;
  static constexpr std::size_t kBodyMaxBytes = 8'192;

  std::int64_t schema = 1;
  std::string platform{kPlatform};
  std::string version;  // "<short version>-<build number>", each "0" when absent
  std::int64_t os_major = 0;
  std::string script;    // "abc", "arabic", "cyrillic" or "latin"
  std::string category;  // as stored
  std::string message;   // the draft without white space at either end
  bool operator==(const IssueReport&) const = default;

  // Built afresh from the bundle, the system and the stored preferences and form state.
  static IssueReport current(const platform::DefaultsSnapshot& stored,
                             const platform::Bundle* bundle, int osMajor);
  // "<short version>-<build number>" of a bundle; "0-0" without one.
  static std::string versionOf(const platform::Bundle* bundle);

  // Compact JSON with sorted keys: the body of a send.
  std::string body() const;
  // The text the Copy button puts on the clipboard.
  std::string copyText() const;
};

// The draft without white space and line breaks at either end.
std::string TrimmedMessage(std::string_view draft);
// A draft of more than `maxBytes` bytes cut at a character boundary, with one U+FFFD when
// the cut fell inside a character; the result never exceeds `maxBytes`. Nothing when the
// draft fits.
std::optional<std::string> ShortenedDraft(std::string_view draft,
                                          std::size_t maxBytes = IssueReport::kMessageMaxBytes);
// Whether an answer body is a receipt: exactly "TM-", sixteen upper-case hexadecimal
// digits and one line feed. The receipt id is that without the line feed.
std::optional<std::string> ReceiptId(std::string_view body);
// The major version of the running system: os-release's VERSION_ID, leading integer, or 0.
int SystemMajorVersion();
int MajorVersionFromOsRelease(std::string_view osRelease);

}  // namespace tumarly
