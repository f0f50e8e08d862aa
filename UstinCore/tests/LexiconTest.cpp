/*
 * Checks how Lexicon reads six TAB-separated columns and the limits that make it refuse the whole
 * text. Then checks how suggest ranks entries by a code prefix.
 */
#include "ustin/Lexicon.h"

#include <gtest/gtest.h>

#include <string>

#include "ErrorMessage.h"

namespace ustin {
namespace {

// A valid row for the given code and status, with fixed spellings and provenance.
std::u32string Row(std::u32string code, std::u32string status = U"reviewed") {
  return code + U"\tسالەم\tсәлем\tsälem\t" + status + U"\tfixture";
}

std::string RefusalOf(const std::u32string& text) {
  return testing::MessageOf([&] { Lexicon{text}; }, "accepted");
}

TEST(LexiconReader, ReadsSixColumnsInOrder) {
  // The leading byte-order mark, the comment line and the CR before each LF are dropped before the
  // row is split.
  const Lexicon lexicon(U"\uFEFF# words\r\nsalem\tسالەم\tсәлем\tsälem\tuser\thand typed\r\n");
  ASSERT_EQ(lexicon.entries().size(), 1u);
  const LexiconEntry& entry = lexicon.entries()[0];
  EXPECT_EQ(entry, (LexiconEntry{U"salem", U"سالەم", U"сәлем", U"sälem", U"user", U"hand typed"}));
  EXPECT_EQ(entry.text(Script::arabic), U"سالەم");
  EXPECT_EQ(entry.text(Script::cyrillic), U"сәлем");
  EXPECT_EQ(entry.text(Script::latin), U"sälem");
}

TEST(LexiconReader, TextsWithoutRowsGiveAnEmptyList) {
  for (const std::u32string text : {U"", U"# only a comment\n", U"\uFEFF#a\r\n\r\n#b"}) {
    EXPECT_TRUE(Lexicon(text).entries().empty());
  }
}

TEST(LexiconReader, OneBadRowRefusesTheWholeList) {
  // The good row comes first, so each refusal is caused by a later line yet still rejects the
  // list.
  const std::u32string good = Row(U"sa") + U"\n";
  // 250 scalars above U+FFFF are 500 UTF-16 units, the longest allowed spelling; one more makes
  // 502.
  const std::u32string astral250(250, U'\U0001F600');
  struct Case {
    std::u32string line;
    const char* why;
  };
  // Limits shown: a code of 1 to 64 lower-case letters, and a status of reviewed, user or pending
  // exactly as written. Spellings may run up to 500 UTF-16 units and provenance up to 300. No
  // control character or DEL, and no repeated code.
  const Case cases[] = {
      {U"sal\tسال\tсал\tsal\treviewed", "five fields"},
      {Row(U"sal") + U"\t7", "seven fields"},
      {U"sal\tسال\tсал\tsal\treviewed\t", "empty provenance"},
      {U"\tسال\tсал\tsal\treviewed\tx", "empty code"},
      {Row(std::u32string(65, U'a')), "a code of 65 units"},
      {Row(U"sa-l"), "a hyphen in the code"},
      {Row(U"Sal"), "a capital in the code"},
      {Row(U"sal", U"typed"), "an unknown status"},
      {Row(U"sal", U"Reviewed"), "statuses are case-sensitive"},
      {U"sal", "no TAB at all"},
      {U"sal\tس\u0007\tсал\tsal\treviewed\tx", "a bell character"},
      {U"sal\tس\tсал\tsal\treviewed\tx\u007F", "DEL in the provenance"},
      {U"sal\t" + std::u32string(501, U'ا') + U"\tсал\tsal\treviewed\tx", "501 units"},
      {U"sal\tس\tсал\t" + astral250 + U"\U0001F600\treviewed\tx",
       "lengths count UTF-16 units, not scalars"},
      {U"sal\tس\tсал\tsal\treviewed\t" + std::u32string(301, U'x'), "a long provenance"},
      {Row(U"sa"), "a repeated code"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefusalOf(good + c.line), "Invalid or duplicate lexicon row") << c.why;
  }

  const std::u32string widest = Row(std::u32string(64, U'z')) + U"\n" + U"sal\t" +
                                std::u32string(500, U'ا') + U"\tсал\t" + astral250 +
                                U"\tpending\t" + std::u32string(300, U'x');
  EXPECT_EQ(Lexicon(good + widest).entries().size(), 3u) << "every limit itself is allowed";
}

TEST(LexiconReader, AtMostTwoThousandRows) {
  std::u32string text;
  for (std::size_t i = 0; i < Lexicon::kMaxRows; ++i) {
    std::u32string code;
    // Writes i as three base-26 letters, lowest first; i = 27 gives bba. 26 cubed far exceeds the
    // row limit, so every code is distinct.
    for (std::size_t n = i; code.size() < 3; n /= 26) code += static_cast<char32_t>(U'a' + n % 26);
    text += Row(code) + U"\n";
  }
  EXPECT_EQ(Lexicon(text).entries().size(), 2000u);
  EXPECT_EQ(RefusalOf(text + Row(U"extra")), "Invalid or duplicate lexicon row");
}

TEST(LexiconSuggest, UserWordsThenShorterCodesThenCodeOrder) {
  // Prefix SA matches all but bas. Dropping pending sap, then ranking the user word saq, then sa
  // by length, then sab before sal, gives the first three.
  const Lexicon lexicon(Row(U"sal") + U"\n" + Row(U"sa") + U"\n" + Row(U"saq", U"user") + U"\n" +
                        Row(U"sab") + U"\n" + Row(U"sap", U"pending") + U"\n" + Row(U"bas"));
  std::vector<std::u32string> codes;
  for (const LexiconEntry& entry : lexicon.suggest(U"SA", 3)) codes.push_back(entry.code);
  EXPECT_EQ(codes, (std::vector<std::u32string>{U"saq", U"sa", U"sab"}));

  EXPECT_EQ(lexicon.suggest(U"sa", 10).size(), 4u) << "the pending sap is never offered";
  EXPECT_EQ(lexicon.suggest(U"sap", 10).size(), 0u);
  // A count of zero or below, or an empty prefix, returns nothing.
  EXPECT_TRUE(lexicon.suggest(U"sa", 0).empty());
  EXPECT_TRUE(lexicon.suggest(U"sa", -1).empty());
  EXPECT_TRUE(lexicon.suggest(U"", 5).empty());
}

}  // namespace
}  // namespace ustin
