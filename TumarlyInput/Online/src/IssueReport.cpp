/*
 * Builds the issue report that the form sends or copies. IssueReport::current reads the stored
 * draft, category and script choice, the app version and the OS major version; body() writes them
 * as JSON and copyText() as plain text. Free helpers trim drafts, shorten them on UTF-8
 * boundaries, recognise the service's receipt reply and read the OS major version from os-release.
 */
#include "Online/IssueReport.h"

#include <QString>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Settings/Preferences.h"
#include "platform/bundle/Bundle.h"

namespace tumarly {
namespace {

constexpr std::string_view kReceiptPrefix = "TM-";
constexpr std::size_t kReceiptDigits = 16;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
// os-release's VERSION_ID counts only this many leading digits.
constexpr std::size_t kVersionDigitsMax = 9;

// A JSON string as the platform encoder writes it: quotation mark, backslash and solidus
// escaped, control characters as short escapes or \u00XX, everything else as it is.
void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Each byte is handled alone, so multibyte UTF-8 passes through unchanged: once cast to
        // unsigned char its bytes are 0x80 or above, which keeps them out of this branch even
        // where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

std::string ScriptLabel(const Preferences& preferences) {
  // The literal setting overrides the chosen script; the return after the switch covers a script
  // value outside the three listed cases.
  if (preferences.literal) return "abc";
  switch (preferences.script) {
    case Script::arabic:
      return "arabic";
    case Script::cyrillic:
      return "cyrillic";
    case Script::latin:
      return "latin";
  }
  return "cyrillic";
}

}  // namespace

// A missing bundle or field becomes "0": short version "2.1" with no build number gives "2.1-0",
// and no bundle gives "0-0".
std::string IssueReport::versionOf(const platform::Bundle* bundle) {
  const std::optional<std::string> shortVersion = bundle ? bundle->shortVersion() : std::nullopt;
  const std::optional<std::string> build = bundle ? bundle->buildNumber() : std::nullopt;
  return shortVersion.value_or("0") + "-" + build.value_or("0");
}

IssueReport IssueReport::current(const platform::DefaultsSnapshot& stored,
                                 const platform::Bundle* bundle, int osMajor) {
  IssueReport report;
  report.version = versionOf(bundle);
  report.os_major = osMajor;
  report.script = ScriptLabel(Preferences::load(stored));
  report.category = stored.string(kCategoryKey).value_or(std::string(kDefaultCategory));
  // The message is the stored draft trimmed, so a whitespace-only draft gives an empty message,
  // which send and copy refuse.
  report.message = TrimmedMessage(stored.string(kDraftKey).value_or(""));
  return report;
}

// send compares this exact string with the stored pending body to decide whether to keep the
// delivery key, so any change to key order or escaping changes that result.
std::string IssueReport::body() const {
  // Keys in sorted order.
  std::string out = "{\"category\":";
  AppendJsonString(out, category);
  out += ",\"message\":";
  AppendJsonString(out, message);
  out += ",\"os_major\":" + std::to_string(os_major);
  out += ",\"platform\":";
  AppendJsonString(out, platform);
  out += ",\"schema\":" + std::to_string(schema);
  out += ",\"script\":";
  AppendJsonString(out, script);
  out += ",\"version\":";
  AppendJsonString(out, version);
  out += "}";
  return out;
}

std::string IssueReport::copyText() const {
  return "Tumarly " + version + " \xC2\xB7 Linux " + std::to_string(os_major) + " \xC2\xB7 " +
         script + " \xC2\xB7 " + category + "\n\n" + message;
}

// Trimming goes through QString, so whitespace is judged by Unicode rather than ASCII, and invalid
// UTF-8 in the draft comes back as replacement characters.
std::string TrimmedMessage(std::string_view draft) {
  return QString::fromUtf8(draft.data(), static_cast<qsizetype>(draft.size()))
      .trimmed()
      .toStdString();
}

// Returns nothing when the draft fits; otherwise the result is at most maxBytes. With maxBytes 5
// and a 7-byte draft of "a", a two-byte character and four "a"s, cut is 2, byte 2 is a
// continuation byte, boundary drops to 1 and the result is "a" plus the replacement character, 4
// bytes. When the cut falls on a boundary nothing is appended.
std::optional<std::string> ShortenedDraft(std::string_view draft, std::size_t maxBytes) {
  if (draft.size() <= maxBytes) return std::nullopt;
  const std::size_t cut =
      maxBytes >= kReplacementCharacter.size() ? maxBytes - kReplacementCharacter.size() : 0;
  // A cut before a lead byte (or ASCII) falls on a character boundary.
  std::size_t boundary = cut;
  while (boundary > 0 && (static_cast<unsigned char>(draft[boundary]) & 0xC0) == 0x80) --boundary;
  std::string shortened(draft.substr(0, boundary));
  if (boundary != cut) shortened += kReplacementCharacter;
  return shortened;
}

// Accepts only "TM-", sixteen uppercase hex digits and one newline, 20 bytes in all, and returns
// it without the newline; lowercase hex or extra whitespace gives nothing.
std::optional<std::string> ReceiptId(std::string_view body) {
  if (body.size() != kReceiptPrefix.size() + kReceiptDigits + 1) return std::nullopt;
  if (body.substr(0, kReceiptPrefix.size()) != kReceiptPrefix || body.back() != '\n')
    return std::nullopt;
  for (const char c : body.substr(kReceiptPrefix.size(), kReceiptDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return std::nullopt;
  }
  return std::string(body.substr(0, body.size() - 1));
}

// The first line that starts with VERSION_ID= decides: one leading quote is skipped and leading
// digits are read, so VERSION_ID="22.04" gives 22; no leading digit, or no such line, gives 0.
int MajorVersionFromOsRelease(std::string_view osRelease) {
  constexpr std::string_view kKey = "VERSION_ID=";
  std::size_t start = 0;
  // Running while start <= size still reads a last line without a newline; after it start is size
  // + 1 and the loop ends.
  while (start <= osRelease.size()) {
    std::size_t end = osRelease.find('\n', start);
    if (end == std::string_view::npos) end = osRelease.size();
    std::string_view line = osRelease.substr(start, end - start);
    if (line.substr(0, kKey.size()) == kKey) {
      std::string_view value = line.substr(kKey.size());
      if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
      int major = 0;
      std::size_t digits = 0;
      // Nine digits keep major at most 999999999, within int.
      while (digits < value.size() && digits < kVersionDigitsMax && value[digits] >= '0' &&
             value[digits] <= '9') {
        major = major * 10 + (value[digits] - '0');
        ++digits;
      }
      return major;
    }
    start = end + 1;
  }
  return 0;
}

int SystemMajorVersion() {
  // The first file that opens decides, even without VERSION_ID; the second is read only when the
  // first cannot be opened.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return MajorVersionFromOsRelease(text);
  }
  return 0;
}

}  // namespace tumarly
