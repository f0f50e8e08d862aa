/*
 * Checks MappingEngine: how it refuses a bad phonetic table, the codes it exposes, and how
 * renderUnits cuts typed text into codes by longest match.
 */
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ustin/MappingEngine.h"

namespace {

using ustin::Script;

constexpr std::u32string_view kPairs = U"LATIN\t61\t308\tE4\n";
// Rows are out of code order, and sh begins like s and h, to show sorting and longest-match
// cutting.
constexpr std::u32string_view kRows = U"a\tа\ta\tا\nsh\tш\tş\tش\ns\tс\ts\tس\nh\tһ\th\tھ\n";

std::string Refusal(std::u32string_view mapping, std::u32string_view pairs = kPairs) {
  return ustin::testing::MessageOf([&] { ustin::MappingEngine{mapping, pairs}; }, "accepted");
}

TEST(MappingEngineLoad, RefusesBadRowsWithoutALineNumber) {
  const std::string bad = "Invalid or duplicate mapping row";
  struct Case {
    std::u32string_view mapping;
    std::string expected;
    const char* why;
  };
  // A code holds one to eight lower-case letters. Cyrillic and Latin spellings are required, while
  // the Arabic-based one may be empty.
  const Case cases[] = {
      {U"a\tа\ta\tا\tx\n", bad, "five fields"},
      {U"a\tа\ta\n", bad, "three fields"},
      {U"\tа\ta\tا\n", bad, "empty code"},
      {U"abcdefghi\tа\ta\tا\n", bad, "nine-character code"},
      {U"abcdefgh\tа\ta\tا\n", "accepted", "eight characters"},
      {U"A\tа\ta\tا\n", bad, "capital in a code"},
      {U"a'\tа\ta\tا\n", bad, "apostrophe in a code"},
      {U"a\tа\ta\tا\na\tә\tä\tا\n", bad, "repeated code"},
      {U"a\t\ta\tا\n", bad, "empty Cyrillic"},
      {U"a\tа\t\tا\n", bad, "empty Latin"},
      {U"a\tа\ta\t\n", "accepted", "empty Arabic-based spelling"},
      {U"a\tа\ta\tا\r", bad, "a CR at the very end stays in the Arabic field"},
      {U"a\tа\ta\tا\u0007\n", bad, "a control character in the Arabic field"},
      {U"a\tа\rб\ta\tا\n", bad, "a lone CR inside a spelling"},
      {U"\uFEFFa\tа\ta\tا\r\n", "accepted", "byte-order mark and CR LF"},
      {U"# only comments\n\n", "Empty mapping", "no row"},
      {U"a\tа\ta\tا\n", "Empty canonical pair resource", "the pairs are read after the rows"},
  };
  for (const Case& c : cases) {
    // Only the last case, picked by its why text, passes empty pairs; all others pass kPairs.
    const bool emptyPairs = std::string_view(c.why).starts_with("the pairs");
    EXPECT_EQ(Refusal(c.mapping, emptyPairs ? U"" : kPairs), c.expected) << c.why;
  }
}

TEST(MappingEngine, CodesAndLongestCode) {
  const ustin::MappingEngine engine(kRows, kPairs);
  const std::vector<std::u32string> codes = {U"a", U"h", U"s", U"sh"};
  EXPECT_EQ(engine.codes(), codes);
  EXPECT_EQ(engine.maxCodeLength(), 2u);
  EXPECT_EQ(engine.sourceText().pairs().size(), 1u);
  // A copy renders like the original: sha cuts into sh, then a.
  const ustin::MappingEngine copy = engine;
  EXPECT_EQ(copy.render(U"sha", Script::cyrillic), U"ша");
}

TEST(MappingEngine, DirectUnitsAreTokensAsTheyStand) {
  const ustin::MappingEngine engine(kRows, kPairs);
  const std::vector<std::u32string> units = {U"s", U"h", U"A", U"5"};
  // Joined, shA5 cuts into sh, A and 5. A and 5 are not codes, so they pass through unchanged.
  EXPECT_EQ(engine.renderUnits(units, Script::latin, false), U"şA5") << "joined, then cut";
  EXPECT_EQ(engine.renderUnits(units, Script::latin, true), U"shA5") << "one token a unit";
  EXPECT_EQ(engine.renderUnits({U"sh", U"x"}, Script::cyrillic, true), U"шx");
  EXPECT_EQ(engine.renderUnits({}, Script::cyrillic, true), U"");
}

}  // namespace
