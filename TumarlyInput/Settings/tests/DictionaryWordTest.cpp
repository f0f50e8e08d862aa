/*
 * Checks the tab-separated word-list format of `DictionaryWord`: `parse` reads a whole text and
 * either returns every word or refuses the text with `nullopt`, `serialize` writes the header and
 * one eight-field line per word, `canSave` decides whether a record may be written, and equality
 * compares records. The serialize tests feed written text back through `parse`, so the reader and
 * the writer are checked against each other. The `canSave` and equality tests build records with
 * the `Word` helper, which varies only the code and the status.
 */
#include "Settings/DictionaryWord.h"

#include <gtest/gtest.h>

namespace tumarly {
namespace {

// The brace order is code, Arabic, Cyrillic, Latin, status, source, priority, pinned. Every
// spelling is non-empty, so a record made here passes `canSave`, and a case that changes one field
// tests only that field's rule.
DictionaryWord Word(std::string code, std::string status = "user") {
  return {std::move(code), "ئا", "а", "a", std::move(status), "Personal", 0, false};
}

// Taken together, the rows give the accepted shape of a text. Each line holds six to eight
// TAB-separated fields. The priority is one to three digits with a value of at most 100, so "007"
// is read but "0100" is not. The pinned field is only 0 or 1. No code may appear twice, even in
// two canonically equivalent spellings. Lines may end in LF, CR LF, U+2028 or U+0085. A line
// starting with # is skipped, unless a combining mark follows the #.
TEST(DictionaryWordParse, AcceptsAndRefusesWholeTexts) {
  const struct {
    std::string text;
    std::optional<std::size_t> count;  // words read, or nothing when refused
    const char* why;
  } cases[] = {
      {"", 0, "an empty text is an empty list"},
      {std::string(DictionaryWord::kHeader), 0, "the header alone"},
      {"# comment\n# another", 0, "comments only"},
      {"a\tb\tc\td\te\tf\n", 1, "six fields"},
      {"a\tb\tc\td\te\tf\t42\n", 1, "seven fields"},
      {"a\tb\tc\td\te\tf\t42\t1", 1, "eight fields, no final line feed"},
      {"a\tb\tc\td\te\n", std::nullopt, "five fields"},
      {"a\tb\tc\td\te\tf\t1\t0\tx\n", std::nullopt, "nine fields"},
      {"a\tb\tc\td\te\tf\t1\t0\t\n", std::nullopt, "eight fields and a trailing TAB"},
      {"a\tb\tc\td\te\tf\t100\n", 1, "priority 100"},
      {"a\tb\tc\td\te\tf\t007\n", 1, "leading zeros"},
      {"a\tb\tc\td\te\tf\t101\n", std::nullopt, "priority above 100"},
      {"a\tb\tc\td\te\tf\t0100\n", std::nullopt, "four bytes"},
      {"a\tb\tc\td\te\tf\t\n", std::nullopt, "empty priority"},
      {"a\tb\tc\td\te\tf\t 7\n", std::nullopt, "leading space"},
      {"a\tb\tc\td\te\tf\t+7\n", std::nullopt, "plus sign"},
      {"a\tb\tc\td\te\tf\t7a\n", std::nullopt, "digit then letter"},
      {"a\tb\tc\td\te\tf\t7\ttrue\n", std::nullopt, "pinned as a word"},
      {"a\tb\tc\td\te\tf\t7\t2\n", std::nullopt, "pinned 2"},
      {"a\tb\tc\td\te\tf\t7\t\n", std::nullopt, "empty pinned field"},
      {"a\tb\tc\td\te\tf\na\tx\ty\tz\tw\tv\n", std::nullopt, "one code twice"},
      {"\xC3\xA9\tb\tc\td\te\tf\ne\xCC\x81\tb\tc\td\te\tf\n", std::nullopt,
       "one code in two canonically equivalent spellings"},
      {"a\tb\tc\td\te\tf\r\nb\tb\tc\td\te\tf\r\n", 2, "CR LF line ends"},
      {"a\tb\tc\td\te\tf\n\n\n\nb\tb\tc\td\te\tf\n", 2, "blank lines between words"},
      {"a\tb\tc\td\te\tf\n# note\nb\tb\tc\td\te\tf\n", 2, "a comment between words"},
      {"a\tb\tc\td\te\tf\xE2\x80\xA8"
       "b\tb\tc\td\te\tf",
       2, "U+2028 breaks lines"},
      {"a\tb\tc\td\te\tf\xC2\x85"
       "b\tb\tc\td\te\tf",
       2, "U+0085 breaks lines"},
      {"#\xCC\x81\tb\tc\td\te\tf\n", 1, "# joined by a combining mark is not a comment"},
      {"\t\t\t\t\t\n", 1, "empty fields are accepted"},
      {"a\tb\tc\td\te\t\xFF\n", std::nullopt, "invalid UTF-8"},
  };
  // `ASSERT` stops the test at the first row whose accept or refuse result is wrong. The size
  // check therefore runs only on accepted texts, where `*c.count` holds a value.
  for (const auto& c : cases) {
    const auto words = DictionaryWord::parse(c.text);
    ASSERT_EQ(words.has_value(), c.count.has_value()) << c.why;
    if (words) {
      EXPECT_EQ(words->size(), *c.count) << c.why;
    }
  }
}

// The first line has six fields, so its priority and pinned take their defaults of 0 and false.
// "007" reads as 7. The empty sixth field of the last line stays an empty source instead of
// shifting the later fields.
TEST(DictionaryWordParse, ReadsFieldsExactlyAndDefaultsTheLastTwo) {
  const auto words = DictionaryWord::parse(
      " sh \tشا\tша\tsha\tuser\tPersonal\n"
      "kitap\tكىتاپ\tкітап\tkitap\tattested\tSource\t42\n"
      "jol\tجول\tжол\tjol\tuser\t\t007\t1\n");
  ASSERT_TRUE(words.has_value());
  ASSERT_EQ(words->size(), 3u);
  EXPECT_EQ((*words)[0].code, " sh ") << "no trimming";
  EXPECT_EQ((*words)[0].priority, 0);
  EXPECT_FALSE((*words)[0].pinned);
  EXPECT_EQ((*words)[1].priority, 42);
  EXPECT_FALSE((*words)[1].pinned);
  EXPECT_EQ((*words)[2].priority, 7);
  EXPECT_TRUE((*words)[2].pinned);
  EXPECT_EQ((*words)[2].source, "");
}

// `serialize` of an empty list is exactly the 82-byte header. A word read with its last two fields
// missing is written with all eight, as "0" and "0".
TEST(DictionaryWordSerialize, WritesTheHeaderAndEightFieldsPerLine) {
  EXPECT_EQ(DictionaryWord::kHeader.size(), 82u);
  EXPECT_EQ(DictionaryWord::serialize({}), DictionaryWord::kHeader);
  const auto words = DictionaryWord::parse("a\tb\tc\td\te\tf\n");
  ASSERT_TRUE(words.has_value());
  EXPECT_EQ(DictionaryWord::serialize(*words),
            std::string(DictionaryWord::kHeader) + "a\tb\tc\td\te\tf\t0\t0\n");

  // The second record tests the edges: status "pending" lets its spellings be empty, it has the
  // highest priority `parse` accepts, and it is pinned. All of these must read back unchanged.
  const std::vector<DictionaryWord> list = {Word("q"), {"r", "", "", "", "pending", "", 100, true}};
  const auto again = DictionaryWord::parse(DictionaryWord::serialize(list));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, list) << "written text reads back as the same records";
}

// `canSave` needs a non-empty code, and a space counts. A "user" word needs its spellings, of
// which the Latin one is shown here. The exact, case-sensitive statuses "pending", "cyrillic" and
// "attested" allow missing spellings. No field may hold TAB, CR, LF, NUL, vertical tab, U+0085 or
// U+2028. Unlike `parse`, `canSave` does not check the priority against 100.
TEST(DictionaryWordCanSave, FollowsTheStorabilityRules) {
  // Each `with` case starts from a record that passes and changes a single field, so a refusal can
  // come only from that field.
  auto with = [](auto change) {
    DictionaryWord word = Word("sh");
    change(word);
    return word;
  };
  const struct {
    DictionaryWord word;
    bool expected;
    const char* why;
  } cases[] = {
      {Word("sh"), true, "a complete user word"},
      {Word(""), false, "no code"},
      {Word(" "), true, "a space is a code"},
      {with([](DictionaryWord& w) { w.latin.clear(); }), false, "user word without Latin"},
      {{"sh", "", "", "", "pending", "", 0, false}, true, "pending allows missing spellings"},
      {{"sh", "", "", "", "cyrillic", "", 0, false}, true, "cyrillic allows them"},
      {{"sh", "", "", "", "attested", "", 0, false}, true, "attested allows them"},
      {{"sh", "", "", "", "Pending", "", 0, false}, false, "status words are case-sensitive"},
      {with([](DictionaryWord& w) { w.source = "a\tb"; }), false, "TAB in the source"},
      {with([](DictionaryWord& w) { w.arabic = "ا\u2028"; }), false, "U+2028 in Arabic"},
      {with([](DictionaryWord& w) { w.cyrillic = "а\r\nб"; }), false, "CR LF"},
      {with([](DictionaryWord& w) { w.status = std::string("us\0er", 5); }), false, "NUL"},
      {with([](DictionaryWord& w) { w.latin = "a\u0085"; }), false, "NEL"},
      {with([](DictionaryWord& w) { w.code = "\x0B"; }), false, "vertical tab"},
      {with([](DictionaryWord& w) { w.priority = 250; }), true, "priority is not range-checked"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.word.canSave(), c.expected) << c.why;
}

// The first check shows that codes are compared up to canonical equivalence, not byte for byte.
// The others show that the pinned flag and the priority also take part in equality.
TEST(DictionaryWordEquality, ComparesAllFieldsCanonically) {
  EXPECT_EQ(Word("\xC3\xA9"), Word("e\xCC\x81")) << "canonically equivalent codes";
  EXPECT_NE(Word("a"), Word("b"));
  DictionaryWord pinned = Word("a");
  pinned.pinned = true;
  EXPECT_NE(Word("a"), pinned);
  DictionaryWord weighted = Word("a");
  weighted.priority = 1;
  EXPECT_NE(Word("a"), weighted);
}

}  // namespace
}  // namespace tumarly
