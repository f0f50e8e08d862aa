/*
 * Checks SourceText. It reads canonical pair rows of script, base, mark and composed scalar. Its
 * view composes those pairs within one script and records where each output scalar began in the
 * input.
 */
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ustin/SourceText.h"

namespace {

using ustin::Script;

std::string Refusal(std::u32string_view resource) {
  return ustin::testing::MessageOf([&] { ustin::SourceText{resource}; }, "accepted");
}

TEST(SourceText, RefusesEveryBadResourceWhole) {
  const std::string invalid = "Invalid canonical pair resource";
  struct Case {
    std::u32string_view resource;
    std::string expected;
    const char* why;
  };
  // Numbers are hex, with leading zeros and lower-case digits allowed, and at most one leading
  // plus sign. Each value must be a scalar, and 100000061 cut to 32 bits would read as 61, so
  // overflow is refused. A pair is keyed by script, base and mark.
  const Case cases[] = {
      {U"", "Empty canonical pair resource", "nothing"},
      {U"\uFEFF# only a comment\r\n\r\n", "Empty canonical pair resource", "no line left"},
      {U"LATIN\t61\t308", invalid, "three fields"},
      {U"LATIN\t61\t308\tE4\t", invalid, "five fields"},
      {U"ARABIC\t627\t654\t623", invalid, "no Arabic-script rows"},
      {U"latin\t61\t308\tE4", invalid, "the script is written in capitals"},
      {U"LATIN\tD800\t308\tE4", invalid, "a surrogate"},
      {U"LATIN\t61\t308\t110000", invalid, "above U+10FFFF"},
      {U"LATIN\t61\t308\t100000061", invalid, "past 32 bits"},
      {U"LATIN\t++61\t308\tE4", invalid, "two plus signs"},
      {U"LATIN\t+\t308\tE4", invalid, "a plus sign without digits"},
      {U"LATIN\t+0x61\t308\tE4", invalid, "a prefix after the plus sign"},
      {U"LATIN\t+ 61\t308\tE4", invalid, "a space after the plus sign"},
      {U"LATIN\t61+\t308\tE4", invalid, "a plus sign after the digits"},
      {U"LATIN\t+100000061\t308\tE4", invalid, "past 32 bits after a plus sign"},
      {U"LATIN\t-61\t308\tE4", invalid, "a minus sign"},
      {U"LATIN\t0x61\t308\tE4", invalid, "a prefix"},
      {U"LATIN\tU+61\t308\tE4", invalid, "a U+ prefix"},
      {U"LATIN\t 61\t308\tE4", invalid, "a space"},
      {U"LATIN\t61\t308\tE4\r", invalid, "a lone CR at the end"},
      {U"LATIN\t\t308\tE4", invalid, "an empty field"},
      {U"LATIN\t61\t308\tE4\nLATIN\t61\t308\tE5", invalid, "the same script, base and mark"},
      {U"LATIN\t61\t308\tE4\nCYRILLIC\t61\t308\tE4", "accepted", "another script is a new pair"},
      {U"LATIN\t0061\t0308\t00e4\r\n", "accepted", "leading zeros, lower-case digits, CR LF"},
      {U"LATIN\t+61\t+308\t+E4", "accepted", "one plus sign before each number"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.resource), c.expected) << c.why;
}

TEST(SourceText, ViewKeepsBoundaries) {
  const ustin::SourceText text(U"LATIN\t61\t308\tE4\nCYRILLIC\t438\t306\t439\n");
  EXPECT_EQ(text.pairs().size(), 2u);
  // pairs() maps script, base and mark to the composed scalar.
  EXPECT_EQ(text.pairs().at({Script::latin, U'a', U'\u0308'}), U'ä');
  struct Case {
    std::u32string_view input;
    Script script;
    ustin::SourceView expected;
    const char* why;
  };
  // Offsets hold each output scalar's input start, plus the end. In бйр, й starts at 1 and spans и
  // with its mark, so р starts at 3 and the end is 4. A pair followed by another mark stays
  // uncomposed.
  const Case cases[] = {
      {U"a\u0308", Script::latin, {U"ä", {0, 2}}, "a pair composes"},
      {U"a\u0308\u0301", Script::latin, {U"a\u0308\u0301", {0, 1, 2, 3}}, "a second mark"},
      {U"a\u0308", Script::cyrillic, {U"a\u0308", {0, 1, 2}}, "the pair is Latin only"},
      {U"би\u0306р", Script::cyrillic, {U"бйр", {0, 1, 3, 4}}, "boundaries after the pair"},
      {U"", Script::latin, {U"", {0}}, "empty text"},
  };
  for (const Case& c : cases) EXPECT_EQ(text.view(c.input, c.script), c.expected) << c.why;
}

}  // namespace
