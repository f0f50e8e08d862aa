/*
 * Reads and writes a tab-separated dictionary, one word per line: code, three spellings, status,
 * source, then an optional priority and pinned flag. parse splits valid UTF-8 at every line-break
 * scalar and skips lines that begin with "#". It refuses the whole text on any malformed line, or
 * when two codes share an NFC form. serialize writes kHeader and then all eight columns of each
 * word. canSave checks that a word's columns would come back intact through parse. Equality
 * compares the text fields by canonical equivalence.
 */
#include "Settings/DictionaryWord.h"

#include <algorithm>
#include <set>

#include "Settings/CanonicalText.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

// The priority column holds at most this many bytes ("100").
constexpr std::size_t kMaxPriorityBytes = 3;

// Covers LF, VT, FF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR, the same set Lines splits
// at.
constexpr bool IsLineBreak(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Every line-break scalar, TAB and NUL is a control character that stands as a grapheme of
// its own (or begins CR LF), so testing scalars equals testing each character's first one.
bool HoldsForbiddenCharacter(std::string_view field) {
  const std::optional<std::u32string> scalars = text_core::Utf8ToScalars(field);
  // A column that is not valid UTF-8 counts as forbidden, so canSave refuses the word.
  if (!scalars) return true;
  return std::any_of(scalars->begin(), scalars->end(),
                     [](char32_t c) { return IsLineBreak(c) || c == 0x09 || c == 0x00; });
}

// Byte offsets of the lines of a text, split at every line-break scalar; empty lines dropped.
std::vector<std::string_view> Lines(std::string_view text, const std::u32string& scalars) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t at = 0;
  for (const char32_t c : scalars) {
    // The UTF-8 length of the scalar is recomputed from its value so byte offsets into text stay
    // aligned with the scalars; U+00E9 counts 2 bytes and U+2028 counts 3.
    const std::size_t width = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (IsLineBreak(c)) {
      // For "a\r\nb", the CR ends "a" and the LF would start an empty line, which is dropped; the
      // result is "a" and "b".
      if (at > start) lines.push_back(text.substr(start, at - start));
      start = at + width;
    }
    at += width;
  }
  if (at > start) lines.push_back(text.substr(start, at - start));
  return lines;
}

std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // A trailing tab yields an empty last field: "a\tb\t" gives "a", "b", "".
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<std::int64_t> ParsePriority(std::string_view text) {
  // At most three digits keeps the value at or below 999, so it cannot overflow; leading zeros
  // pass, and "007" reads as 7.
  if (text.empty() || text.size() > kMaxPriorityBytes) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > DictionaryWord::kMaxPriority) return std::nullopt;
  return value;
}

}  // namespace

std::array<std::string, DictionaryWord::kFieldCount> DictionaryWord::fields() const {
  return {
      code, arabic, cyrillic, latin, status, source, std::to_string(priority), pinned ? "1" : "0"};
}

bool DictionaryWord::canSave() const {
  if (code.empty()) return false;
  // A missing spelling is allowed only for the statuses pending, cyrillic or attested, each
  // compared by canonical equivalence.
  const bool spelled = !arabic.empty() && !cyrillic.empty() && !latin.empty();
  if (!spelled) {
    const bool allowsMissing = canonical_text::equivalent(status, "pending") ||
                               canonical_text::equivalent(status, "cyrillic") ||
                               canonical_text::equivalent(status, "attested");
    if (!allowsMissing) return false;
  }
  const auto columns = fields();
  // A tab, line break or NUL in any of the eight columns would split the line or the column when
  // read back.
  return std::none_of(columns.begin(), columns.end(), HoldsForbiddenCharacter);
}

std::optional<std::vector<DictionaryWord>> DictionaryWord::parse(std::string_view text) {
  const std::optional<std::u32string> scalars = text_core::Utf8ToScalars(text);
  if (!scalars) return std::nullopt;
  std::vector<DictionaryWord> words;
  std::set<std::string> codes;  // NFC forms, so equivalent spellings of one code collide
  for (const std::string_view line : Lines(text, *scalars)) {
    if (canonical_text::beginsWithCharacter(line, "#")) continue;
    const std::vector<std::string_view> columns = SplitAtTabs(line);
    // Six columns are required; a seventh is the priority (absent reads as 0) and an eighth the
    // pinned flag (absent reads as "0").
    if (columns.size() < 6 || columns.size() > 8) return std::nullopt;
    const std::optional<std::string> key = canonical_text::nfc(columns[0]);
    // A code with no NFC form or a repeated NFC key rejects the entire text, not just the line.
    if (!key || !codes.insert(*key).second) return std::nullopt;
    const std::optional<std::int64_t> priority =
        ParsePriority(columns.size() >= 7 ? columns[6] : std::string_view("0"));
    if (!priority) return std::nullopt;
    const std::string_view pinned = columns.size() == 8 ? columns[7] : std::string_view("0");
    if (pinned != "0" && pinned != "1") return std::nullopt;
    // The code is stored as written, not in its NFC form; the NFC key only guards against
    // duplicates.
    words.push_back({std::string(columns[0]), std::string(columns[1]), std::string(columns[2]),
                     std::string(columns[3]), std::string(columns[4]), std::string(columns[5]),
                     *priority, pinned == "1"});
  }
  // Text that is empty or holds only comment lines gives an empty vector, not nullopt.
  return words;
}

std::string DictionaryWord::serialize(const std::vector<DictionaryWord>& words) {
  std::string text(kHeader);
  for (const DictionaryWord& word : words) {
    const auto columns = word.fields();
    for (int i = 0; i < kFieldCount; ++i) {
      if (i > 0) text.push_back('\t');
      text += columns[i];
    }
    text.push_back('\n');
  }
  return text;
}

bool DictionaryWord::operator==(const DictionaryWord& other) const {
  // Priority and pinned must match exactly, while text fields that differ only as NFC versus NFD
  // spellings compare equal.
  return priority == other.priority && pinned == other.pinned &&
         canonical_text::equivalent(code, other.code) &&
         canonical_text::equivalent(arabic, other.arabic) &&
         canonical_text::equivalent(cyrillic, other.cyrillic) &&
         canonical_text::equivalent(latin, other.latin) &&
         canonical_text::equivalent(status, other.status) &&
         canonical_text::equivalent(source, other.source);
}

}  // namespace tumarly
