// The README's table of phonetic codes is the shipped mapping table, row for row, and its
// examples type what it says they type.
#include <fstream>
#include <sstream>

#include "ControllerHarness.h"

namespace tumarly::testing {
namespace {

// Reads the whole file in binary mode, so line endings reach the parsers unchanged. A file that
// cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// getline drops a trailing empty field, so one is added back: "a\tb\t" gives {"a","b",""} and
// "a\t\tb" gives {"a","","b"}. An empty line gives no fields.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// The README's line for one row of the mapping table: code, Cyrillic, Latin, Tote.
std::string tableLine(const std::vector<std::string>& row) {
  // A row with no fourth field, or an empty one, shows an em dash: {"q","қ","q"} becomes "| `q` |
  // қ | q | — |".
  const std::string tote = row.size() > 3 && !row[3].empty() ? row[3] : "—";
  return "| `" + row[0] + "` | " + row[1] + " | " + row[2] + " | " + tote + " |";
}

TEST(ReadmeCodeTable, ListsEveryCodeOfTheMappingTableInItsOrder) {
  std::vector<std::string> expected;
  std::istringstream table(fileText(TUMARLY_SOURCE_DIR "/resources/Dictionary/phonetic.tsv"));
  for (std::string line; std::getline(table, line);) {
    // Blank lines and lines starting with # have no README row.
    if (line.empty() || line.starts_with("#")) continue;
    const std::vector<std::string> row = split(line, '\t');
    // tableLine reads row[0] to row[2], so a shorter row stops the test.
    ASSERT_GE(row.size(), 3u) << line;
    expected.push_back(tableLine(row));
  }
  // Without this, an unreadable TSV and a README with no table rows would compare equal.
  ASSERT_FALSE(expected.empty());

  std::vector<std::string> documented;
  std::istringstream readme(fileText(TUMARLY_SOURCE_DIR "/README.md"));
  for (std::string line; std::getline(readme, line);) {
    // Every README line that starts with "| `" counts as a row, wherever it stands, so the
    // comparison checks count and order as well as content.
    if (line.starts_with("| `")) documented.push_back(line);
  }
  EXPECT_EQ(documented, expected) << "README.md's table must be phonetic.tsv's rows";
}

class ReadmeExamples : public ControllerHarness {};

// Each example must render to its Cyrillic word through the language's engine and must appear in
// the README as the backquoted code, then a space, then the word.
TEST_F(ReadmeExamples, TypeWhatTheReadmeSays) {
  const struct {
    const char32_t* code;
    const char* cyrillic;
  } rows[] = {
      {U"qazaq", "қазақ"}, {U"saelem", "сәлем"}, {U"jaqsy", "жақсы"}, {U"rahhmet", "рахмет"}};
  const ustin::MappingEngine& engine = language().data()->engine;
  const std::string readme = fileText(TUMARLY_SOURCE_DIR "/README.md");
  for (const auto& row : rows) {
    const std::string code = text_core::ScalarsToUtf8(row.code);
    EXPECT_EQ(text_core::ScalarsToUtf8(engine.render(row.code, Script::cyrillic)), row.cyrillic)
        << code;
    EXPECT_NE(readme.find("`" + code + "` " + row.cyrillic), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace tumarly::testing
