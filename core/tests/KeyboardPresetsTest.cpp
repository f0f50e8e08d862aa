/*
 * Checks the keyboard presets exposed by the C API: the order of key positions, each position's
 * mac key number, six layers of tokens, and preset names in three languages. SplitAt and
 * FixtureRows read a tab-separated fixture, and LayersMatchTheLayoutTable compares every layer
 * token and key column with it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tumarly.h"

namespace {

// Starts with one empty piece and keeps empty pieces, so "" gives one piece and "a  b" split at a
// space gives "a", "" and "b".
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

// Rows of position, key, mac key and the six layers' tokens, copied from the layout table.
std::vector<std::vector<std::string>> FixtureRows() {
  // The directory macro is a string literal joined to the file name; if the file cannot be read
  // the row count assertion fails.
  std::ifstream file(TUMARLY_TESTDATA_DIR "/keyboard-presets.tsv");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(file, line);) {
    // Blank lines and lines starting with # are skipped.
    if (!line.empty() && line[0] != '#') rows.push_back(SplitAt(line, '\t'));
  }
  return rows;
}

TEST(KeyboardPresets, KeyPositionsAndMacKeys) {
  // 47 positions, one character per key, in the order the layers use.
  EXPECT_STREQ(tumarly_keyboard_keys(), "`1234567890-=QWERTYUIOP[]\\ASDFGHJKL;'ZXCVBNM,./");
  struct Case {
    size_t position;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {0, 50, "grave accent"},
      {46, 44, "slash, the last position"},
      {47, -1, "one past the last"},
      {static_cast<size_t>(-1), -1, "a negative position seen as a size"},
  };
  for (const Case& c : cases) EXPECT_EQ(tumarly_keyboard_mac_key(c.position), c.expected) << c.why;
}

TEST(KeyboardPresets, LayersMatchTheLayoutTable) {
  const std::vector<std::vector<std::string>> rows = FixtureRows();
  // One fixture row for each of the 47 positions.
  ASSERT_EQ(rows.size(), 47u);
  const std::string keys = tumarly_keyboard_keys();
  // The layer number is script times two plus shifted. Fixture columns 3 to 8 hold the layers in
  // that order; for example, layer 3 is script 1 shifted, at row[6].
  for (int layer = 0; layer < 6; ++layer) {
    const int script = layer / 2;
    const int shifted = layer % 2;
    const char* text = tumarly_keyboard_layer(script, shifted);
    ASSERT_NE(text, nullptr) << "script " << script;
    const std::vector<std::string> tokens = SplitAt(text, ' ');
    // Tokens are space-separated, one per position.
    ASSERT_EQ(tokens.size(), 47u) << "script " << script << " shifted " << shifted;
    for (std::size_t position = 0; position < rows.size(); ++position) {
      const std::vector<std::string>& row = rows[position];
      ASSERT_EQ(row.size(), 9u) << "fixture row " << position;
      EXPECT_EQ(tokens[position], row[3 + layer])
          << "script " << script << " shifted " << shifted << " position " << position;
      // The key and mac key columns do not vary by layer, so they are checked once.
      if (layer == 0) {
        EXPECT_EQ(std::string(1, keys[position]), row[1]) << "position " << position;
        EXPECT_EQ(tumarly_keyboard_mac_key(position), std::stoi(row[2])) << "position " << position;
      }
    }
  }
}

TEST(KeyboardPresets, NamesInThreeLanguagesAndScriptRange) {
  struct Case {
    int script;
    int language;
    const char* expected;  // null: refused
    const char* why;
  };
  // Languages 0 to 2 are English, Chinese and Kazakh; any other language falls back to English,
  // while scripts outside 0 to 2 give null.
  const Case cases[] = {
      {0, 0, "Xinjiang Kazakh", "English"},
      {0, 1, "新疆习惯键位", "Chinese"},
      {0, 2, "Шыңжаң төте пернетақтасы", "Kazakh"},
      {1, 0, "Kazakhstan Cyrillic (Windows)", "English"},
      {1, 1, "哈萨克斯坦西里尔文（Windows）", "Chinese"},
      {1, 2, "Қазақстанның Windows кирилл пернетақтасы", "Kazakh"},
      {2, 3, "Kazakhstan Latin (2021 draft)", "any other language is English"},
      {2, 1, "哈萨克斯坦拉丁文（2021 草案）", "Chinese"},
      {2, 2, "Қазақстанның латын пернетақтасы (2021 жоба)", "Kazakh"},
      {2, -1, "Kazakhstan Latin (2021 draft)", "a negative language is English"},
      {3, 0, nullptr, "no fourth script"},
      {-1, 0, nullptr, "a negative script"},
  };
  for (const Case& c : cases) {
    const char* name = tumarly_keyboard_name(c.script, c.language);
    // A refused script also has no layers, shifted or not.
    if (c.expected == nullptr) {
      EXPECT_EQ(name, nullptr) << c.why;
      EXPECT_EQ(tumarly_keyboard_layer(c.script, 0), nullptr) << c.why;
      EXPECT_EQ(tumarly_keyboard_layer(c.script, 1), nullptr) << c.why;
    } else {
      EXPECT_STREQ(name, c.expected) << c.why;
    }
  }
}

}  // namespace
