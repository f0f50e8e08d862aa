/*
 * Splits a text into lines, and a line into fields separated by blanks. All results are views into
 * the caller's text and stay valid only while that text lives.
 */
#include "TextLines.h"

namespace wordlists {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

}  // namespace

std::vector<std::string_view> TextLines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> lines;
  // An empty text, or a final LF, gives no trailing empty line; "a\n\nb" gives "a", "", "b".
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = line.find_first_not_of(kBlanks);
  while (start != std::string_view::npos) {
    const std::size_t end = line.find_first_of(kBlanks, start);
    // Leading, trailing and repeated blanks give no empty fields, and a blank line gives no fields
    // at all.
    fields.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = line.find_first_not_of(kBlanks, end);
  }
  return fields;
}

}  // namespace wordlists
