/*
 * Table-driven checks of AppendTranscript and HasRepeatedWordRun. Each AppendTranscript row starts
 * from its own transcript, appends one text with or without a forced cut, and compares both the
 * result and the returned flag. Each HasRepeatedWordRun row pairs a text with whether it holds a
 * run. Every row's reason is printed when it fails.
 */
#include "Transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dictation::AppendTranscript;

// joined marks a forced cut, where overlapping words are removed. fits is the expected return. It
// is false both for a text with no words and for a transcript over the limit, and in the second
// case the text is still appended.
struct AppendRow {
  std::string transcript;
  std::string text;
  bool joined;
  std::string expected;
  bool fits;
  const char* why;
};

TEST(AppendTranscript, JoinsPartTexts) {
  // 65,529 bytes, plus one space, plus "абв" (three two-byte letters) make 65,536. "абвг" makes
  // 65,538, two bytes over.
  const std::string nearlyFull(65'529, 'x');
  // The overlap rows show that only a forced cut removes anything, that a single repeated word is
  // not enough, and that at most eight words are compared.
  const std::vector<AppendRow> rows = {
      {"", "сәлем әлем", false, "сәлем әлем", true, "the first text as it stands"},
      {"", " \tсәлем   әлем \n", false, "сәлем   әлем", true,
       "outer white space dropped, the text's own spacing kept"},
      {"бір", "екі", false, "бір екі", true, "one space between part texts"},
      {"бір", " \t\r\n ", true, "бір", false, "a text without words appends nothing"},
      {"", "", false, "", false, "an empty text has no words"},
      {"a b c d", "c d e f", true, "a b c d e f", true, "two repeated words across a cut go"},
      {"a b c d", "c d e f", false, "a b c d c d e f", true, "without a forced cut nothing goes"},
      {"", "c d e", true, "c d e", true, "a joined part on an empty transcript keeps all"},
      {"a b c", "c e f", true, "a b c c e f", true, "one repeated word is no overlap"},
      {"x a b a b", "a b a b y", true, "x a b a b y", true, "the longest overlap is tried first"},
      {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10", "w3 w4 w5 w6 w7 w8 w9 w10 x y", true,
       "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 x y", true, "eight words is the longest overlap"},
      {"a b c d e f g h i", "a b c d e f g h i j", true, "a b c d e f g h i a b c d e f g h i j",
       true, "a nine-word repeat is beyond the eight-word reach"},
      {"бүгін күн.", "бүгін, күн жылы", true, "бүгін күн. жылы", true,
       "words compare without their punctuation"},
      {"Бүгін күн", "бүгін күн жылы", true, "Бүгін күн бүгін күн жылы", true,
       "words compare byte for byte, case included"},
      {"a - -", "- - b", true, "a - - - - b", true, "punctuation alone never matches"},
      {"a b c", " b c ", true, "a b c", true, "a text wholly repeated appends nothing"},
      {nearlyFull, "абв", false, nearlyFull + " абв", true, "exactly 65,536 bytes fit"},
      {nearlyFull, "абвг", false, nearlyFull + " абвг", false, "65,538 bytes do not"},
  };
  for (const AppendRow& row : rows) {
    // Each row works on a copy, so one row's result does not carry into the next.
    std::string transcript = row.transcript;
    EXPECT_EQ(AppendTranscript(transcript, row.text, row.joined), row.fits) << row.why;
    EXPECT_EQ(transcript, row.expected) << row.why;
  }
}

struct RunRow {
  std::string text;
  bool run;
  const char* why;
};

// A run needs five equal words in a row. Surrounding punctuation is stripped before words are
// compared. Words match only byte for byte, and either a different word or a word made only of
// punctuation starts the count again.
TEST(HasRepeatedWordRun, FindsFiveEqualWordsInARow) {
  const std::vector<RunRow> rows = {
      {"", false, "an empty text holds no run"},
      {"иә иә иә иә иә", true, "five equal words"},
      {"иә иә иә иә", false, "four are not a run"},
      {"иә, иә, иә, иә, иә", true, "commas between the words"},
      {"(иә) \"иә\" иә. иә? иә!", true, "punctuation at both ends is stripped"},
      {"иә\tиә\nиә\rиә  иә", true, "every separator splits words"},
      {"жоқ иә иә иә иә иә", true, "a run after another word"},
      {"иә иә иә иә жоқ иә", false, "another word restarts the count"},
      {"иә иә - иә иә иә", false, "a word of punctuation only resets the count"},
      {"иә иә иә иә — иә", false, "an em dash is a word of its own"},
      {"Иә иә иә иә иә", false, "words compare byte for byte"},
      {"- - - - -", false, "punctuation alone is never a run"},
  };
  for (const RunRow& row : rows) EXPECT_EQ(HasRepeatedWordRun(row.text), row.run) << row.why;
}

}  // namespace
