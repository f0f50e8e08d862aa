/*
 * Exercises MappingEngine: loading a tab-separated table from text or a stream, the messages a bad
 * load gives, tokenizing typed input into codes, and finding the code that spells a Cyrillic word.
 * Each table row holds a code plus its Cyrillic, Latin and Arabic-based spellings. kRows is the
 * shared table. A failed load must leave the table loaded before it in place, which is checked
 * after three different kinds of failure.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "MappingCore/MappingEngine.h"

namespace {

using desktop_core::MappingEngine;
using desktop_core::Script;
using desktop_core::WideText;

// Both c and ts map to ц, and sh, ch and shch overlap; these overlaps give the tokenizer and
// CodeFor their hard cases.
constexpr std::string_view kRows =
    "a\tа\ta\tا\nae\tә\tä\tا\ne\tе\te\tە\ni\tі\tı\tى\nh\tһ\th\tھ\nk\tк\tk\tك\n"
    "q\tқ\tq\tق\ns\tс\ts\tس\nsh\tш\tş\tش\nch\tч\tch\tچ\nc\tц\tts\tتس\nts\tц\tts\tتس\n"
    "y\tы\ty\tى\nya\tя\tia\tيا\nshch\tщ\tşş\tشش\n";

// Returns u"loaded" on success and the engine's error text otherwise, so one comparison covers
// both outcomes.
WideText LoadMessage(std::string_view text) {
  MappingEngine engine;
  WideText error;
  return engine.LoadText(text, &error) ? u"loaded" : error;
}

TEST(CoreMappingEngineLoad, MessagesNameThePhysicalLine) {
  struct Case {
    std::string_view text;
    std::u16string_view expected;
    const char* why;
  };
  // Row numbers count physical lines, comments and blank lines included, so an empty code after a
  // comment and a blank line is row 3. A byte-order mark and a single CR before LF are accepted,
  // and an empty Arabic-based field still loads. A file holding only comments is reported as
  // empty, not as a bad row.
  const Case cases[] = {
      {"a\tа\ta\tا\tx\n", u"Invalid or duplicate mapping row 1", "five fields"},
      {"# c\n\n\tа\ta\tا\n", u"Invalid or duplicate mapping row 3", "empty code, after a comment"},
      {"abcdefghi\tа\ta\tا\n", u"Invalid or duplicate mapping row 1", "nine-character code"},
      {"a\tа\ta\tا\nA\tа\ta\tا\n", u"Invalid or duplicate mapping row 2", "capital in a code"},
      {"a'\tа\ta\tا\n", u"Invalid or duplicate mapping row 1", "apostrophe in a code"},
      {"a\tа\ta\tا\na\tә\tä\tا\n", u"Invalid or duplicate mapping row 2", "repeated code"},
      {"a\t\xFF\ta\tا\n", u"Invalid or duplicate mapping row 1", "invalid UTF-8"},
      {"a\tа\ta\t\xFF\n", u"Invalid or duplicate mapping row 1", "Arabic field lost"},
      {"a\tа\ta\tا\r\r\n", u"Invalid or duplicate mapping row 1", "a second trailing CR"},
      {"a\tа\ta\tا\x01\n", u"Invalid or duplicate mapping row 1", "a control character"},
      {"a\tа\ta\t\n", u"loaded", "empty Arabic-based spelling"},
      {"\xEF\xBB\xBF"
       "a\tа\ta\tا\r\n",
       u"loaded", "byte-order mark and CR LF"},
      {"# one\n# two\n\n", u"Mapping file is empty", "comments only"},
      {"", u"Mapping file is empty", "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadMessage(c.text), c.expected) << c.why;
}

// Gives its text, then fails as a broken device would.
class FailingBuffer : public std::streambuf {
 public:
  // setg exposes the whole text as the get area, so reads succeed until it is used up and the next
  // refill calls underflow.
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Throwing instead of returning eof makes the istream set badbit, so the engine sees a read
  // error after the buffered row rather than a clean end.
  int_type underflow() override { throw std::runtime_error("read failed"); }

 private:
  std::string text_;
};

// After kRows loads, three loads fail: a row with too few fields, a comments-only file and a
// stream that breaks part-way. The kRows mapping must still render and list its codes afterwards,
// and x, which only the broken stream held, must not become a code.
TEST(CoreMappingEngineLoad, AFailedLoadKeepsTheTableItHad) {
  MappingEngine engine;
  EXPECT_FALSE(engine.HasTable());
  EXPECT_EQ(engine.Render(u"sha", Script::cyrillic), u"sha") << "empty: every token literal";
  ASSERT_TRUE(engine.LoadText(kRows, nullptr));

  EXPECT_FALSE(engine.LoadText("a\tа\ta\tا\nb\n", nullptr));
  EXPECT_FALSE(engine.LoadText("# nothing\n", nullptr));
  FailingBuffer buffer("x\tх\th\tح\n");
  std::istream broken(&buffer);
  WideText error;
  EXPECT_FALSE(engine.LoadStream(broken, &error)) << "a read error part-way";
  EXPECT_EQ(error, u"Mapping file could not be read");

  EXPECT_EQ(engine.Render(u"sha", Script::cyrillic), u"ша");
  EXPECT_FALSE(engine.IsCode(u"x"));
  // IsCode ignores case: SH matches the code sh.
  EXPECT_TRUE(engine.IsCode(u"SH"));
  EXPECT_EQ(engine.Codes().front(), u"a");
  EXPECT_EQ(engine.Codes().back(), u"ya") << "ascending by units";
}

TEST(CoreMappingEngine, Tokenize) {
  MappingEngine engine;
  ASSERT_TRUE(engine.LoadText(kRows, nullptr));
  struct Case {
    std::u16string_view text;
    std::vector<WideText> expected;
    const char* why;
  };
  // At each point the tokenizer takes the longest code. An apostrophe cuts a code short and is
  // dropped, but two apostrophes in a row form their own token. A character that is no code, such
  // as 5, becomes a one-character token, and tokens keep the case they were typed in.
  const Case cases[] = {
      {u"sh", {u"sh"}, "the longest code"},
      {u"s'h", {u"s", u"h"}, "an apostrophe forces one character"},
      {u"a''b", {u"a", u"''", u"b"}, "two apostrophes are one token"},
      {u"'", {}, "a lone apostrophe"},
      {u"'sh", {u"s", u"h"}, "the forced character stands alone"},
      {u"ShA5", {u"Sh", u"A", u"5"}, "tokens keep the case they were typed in"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine.Tokenize(c.text), c.expected) << c.why;
}

TEST(CoreMappingEngine, CodeForACyrillicWord) {
  MappingEngine engine;
  ASSERT_TRUE(engine.LoadText(kRows, nullptr));
  struct Case {
    std::u16string_view word;
    std::optional<WideText> expected;
    const char* why;
  };
  // CodeFor writes the code in lower case and inserts an apostrophe where two codes would
  // otherwise read back as a longer one. For example, с then һ gives s'h because sh is itself a
  // code. ц comes out as c. It returns nothing for шч, whose sh and ch run together, and for a
  // letter with no code, an empty word, two words or a leading digit.
  const Case cases[] = {
      {u"қасақ", u"qasaq", "plain letters"},
      {u"Шек", u"shek", "codes are lower case"},
      {u"сһа", u"s'ha", "s and h would read as sh"},
      {u"ае", u"a'e", "a and e would read as ae"},
      {u"ця", u"cya", "ц reads as c, spelled alike by ts"},
      {u"ыя", u"yya", "y then ya needs no apostrophe"},
      {u"шч", std::nullopt, "sh + ch reads as no code and cannot be kept apart"},
      {u"сх", std::nullopt, "х is in no spelling"},
      {u"қасақ қасақ", std::nullopt, "two words"},
      {u"", std::nullopt, "nothing"},
      {u"1қ", std::nullopt, "not a word"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine.CodeFor(c.word), c.expected) << c.why;
}

}  // namespace
