/*
 * Tests the dictation_transcript helpers that turn a recognised transcript into text the
 * conversion core accepts. cleaned maps each run of line breaks and tabs to one space, and drops
 * C0 and C1 controls and bidirectional marks, embeddings and isolates, while keeping the
 * zero-width joiner. pieces splits UTF-16 text into chunks no longer than a limit: it cuts after
 * the last space that fits, or at the limit when there is none, and never inside a surrogate pair.
 * voicePreview runs a UTF-8 transcript through a DesktopCandidates service and returns per-script
 * text, or nothing when the input is not UTF-8 or cleans to empty.
 */
#include "DictationControl/DictationTranscript.h"

#include <gtest/gtest.h>

#include <numeric>

#include "Candidates/DesktopCandidates.h"
#include "CandidatesTesting/ShippedWordLists.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

namespace transcript = dictation_transcript;
using testing::freshShippedWordLists;

TEST(DictationTranscript, CleaningKeepsTheWordsAndDropsWhatTheCoreRefuses) {
  const struct {
    std::u16string input;
    std::u16string expected;
    const char* why;
  } rows[] = {
      {u"сәлем әлем", u"сәлем әлем", "plain text is unchanged"},
      {u"сәлем\nәлем", u"сәлем әлем", "a line break is a space"},
      {u"сәлем\r\n\r\n\tәлем", u"сәлем әлем", "a run of breaks and tabs is one space"},
      {u"сәлем \n әлем", u"сәлем   әлем", "spaces around a break stay"},
      {u"\nсәлем\n", u" сәлем ", "breaks at the ends become spaces too"},
      {u"сә\u0085лем", u"сәлем", "a C1 control (NEL) is dropped"},
      {u"сә\u009Bлем", u"сәлем", "the C1 control sequence introducer is dropped"},
      {u"\u202Bсәлем\u202C \u2067әлем\u2069", u"сәлем әлем", "embeddings and isolates go"},
      {u"\u200Fсәлем\u200E\u061C", u"сәлем", "the marks go"},
      {u"сә\u0007лем\u001B", u"сәлем", "other C0 controls go as well"},
      {u"a\u200Db", u"a\u200Db", "the zero-width joiner is a letter's business, kept"},
      {u"\U0001F600 ok", u"\U0001F600 ok", "surrogate pairs pass"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(transcript::cleaned(row.input), row.expected) << row.why;
  }
}

TEST(DictationTranscript, PiecesCutAfterSpacesAndJoinBackWhole) {
  const std::u16string words = u"aaa bbb ccc";
  const std::u16string unbroken(10, u'x');
  const std::u16string pair = u"xxx\U0001F600";  // the pair sits across the 4th and 5th unit
  const struct {
    std::u16string text;
    std::size_t limit;
    std::vector<std::u16string> expected;
    const char* why;
  } rows[] = {
      {words, 100, {words}, "a short text is one piece"},
      {words, 8, {u"aaa bbb ", u"ccc"}, "the cut falls after the last space that fits"},
      {words, 4, {u"aaa ", u"bbb ", u"ccc"}, "one word a piece"},
      {unbroken, 4, {u"xxxx", u"xxxx", u"xx"}, "without a space the piece is cut at the limit"},
      {pair, 4, {u"xxx", u"\U0001F600"}, "never inside a surrogate pair"},
      {u"", 4, {}, "nothing gives no pieces"},
  };
  for (const auto& row : rows) {
    const auto pieces = transcript::pieces(row.text, row.limit);
    std::vector<std::u16string> got(pieces.begin(), pieces.end());
    EXPECT_EQ(got, row.expected) << row.why;
    // Every piece must respect the limit, including the cut made without a space.
    for (const auto& piece : got) EXPECT_LE(piece.size(), row.limit) << row.why;
  }
}

class TranscriptPreview : public ::testing::Test {
 protected:
  // Each test gets fresh shipped word lists; the pointer may be null, hence the ASSERT at the
  // start of each test.
  DesktopCandidates* service = freshShippedWordLists();
};

TEST_F(TranscriptPreview, SixMinutesOfMultiLineSpeechConvertWhole) {
  ASSERT_TRUE(service);
  // About 11,000 units over many lines: beyond what the core converts at once.
  std::string text;
  // Each line is 12 UTF-16 units, and cleaning turns "\r\n" into one space, leaving 11 × 1000 =
  // 11,000 units.
  for (int line = 0; line < 1000; ++line) text += "сәлем әлем\r\n";
  const auto preview = transcript::voicePreview(*service, text);
  ASSERT_TRUE(preview) << "the transcript is converted, not lost";
  std::string expected;
  for (int line = 0; line < 1000; ++line) expected += line == 0 ? "сәлем әлем" : " сәлем әлем";
  // The final line break also becomes a space, hence the trailing one.
  expected += " ";
  EXPECT_EQ(preview->at(Script::cyrillic), expected);
  // The Cyrillic result is required to be longer than 8,192 UTF-16 units.
  EXPECT_GT(text_core::Utf8ToUtf16(preview->at(Script::cyrillic))->size(), 8'192u);
  const std::string latin = preview->at(Script::latin);
  EXPECT_EQ(latin.substr(0, std::string("sälem älem ").size()), "sälem älem ");
  // 1000 spaces inside the lines, plus 999 between them, plus the trailing one, make 2000.
  EXPECT_EQ(std::count(latin.begin(), latin.end(), ' '), 2000) << "no word lost at a cut";
}

TEST_F(TranscriptPreview, NothingLeftAfterCleaningGivesNothing) {
  ASSERT_TRUE(service);
  // Only a right-to-left mark and an embedding: cleaning leaves nothing.
  EXPECT_FALSE(transcript::voicePreview(*service, "\u200F\u202A"));
  // The byte 0xFF can never occur in UTF-8, so the input is refused before any conversion.
  EXPECT_FALSE(transcript::voicePreview(*service, "\xff not UTF-8"));
}

}  // namespace
}  // namespace tumarly
