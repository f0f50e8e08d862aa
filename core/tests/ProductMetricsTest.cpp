/*
 * Tests the C interface for product metrics. tumarly_metrics_add raises one counter in a fixed
 * block chosen by event and script, and tumarly_metrics_report writes the counters and a few
 * labels as one JSON line into a caller buffer. tumarly_word_suggestion writes a suggested word as
 * a JSON line. Report wraps the report call and turns a return of 0, which is how every refusal
 * here shows, into an empty string. The tests pin slot numbering, the counter cap, the exact
 * report bytes, label checks and the need for room for the NUL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/ProductMetrics.h"
#include "tumarly.h"

namespace {

using product_metrics::Counters;

// The buffer is one byte longer than the capacity passed in and is pre-filled with 'x', so
// buffer[length] can be checked for the NUL that must end the line.
std::string Report(const Counters& counters, int osMajor, const char* release,
                   const char* dictionary, const char* voiceModel, size_t capacity = 1024) {
  std::vector<char> buffer(capacity + 1, 'x');
  const size_t length = tumarly_metrics_report(counters.data(), osMajor, release, dictionary,
                                               voiceModel, buffer.data(), capacity);
  if (length == 0) return {};
  EXPECT_EQ(buffer[length], '\0');
  return std::string(buffer.data(), length);
}

TEST(ProductMetrics, EventsRaiseTheirSlotOnly) {
  EXPECT_EQ(tumarly_metrics_size(), 128u);
  struct Case {
    int event;
    int script;
    std::optional<std::size_t> slot;  // nothing: no counter changes
    const char* why;
  };
  // The expected slots fit slot = event + 7 × script for the per-script events 0 to 6 and scripts
  // 0 to 2; for example, event 3 in script 2 gives 17. Events 7 to 17 are counted once, in slots
  // 21 to 31 whatever the script, so event 9 gives 23. Anything outside these ranges changes no
  // counter.
  const Case cases[] = {
      {3, 2, 17, "a per-script event in Latin"},
      {0, 0, 0, "the first slot"},
      {6, 1, 13, "the last per-script event in Cyrillic"},
      {9, 7, 23, "the script of a once-counted event is ignored"},
      {7, -1, 21, "even a negative one"},
      {17, 0, 31, "the last event"},
      {5, 3, {}, "a per-script event with no such script"},
      {5, -1, {}, "a per-script event with a negative script"},
      {18, 0, {}, "no event 18"},
      {-1, 0, {}, "a negative event"},
  };
  for (const Case& c : cases) {
    Counters counters{};
    tumarly_metrics_add(counters.data(), c.event, c.script);
    Counters expected{};
    if (c.slot) expected[*c.slot] = 1;
    EXPECT_EQ(counters, expected) << c.why;
  }
  // A null block must be ignored without touching memory.
  tumarly_metrics_add(nullptr, 0, 0);
}

// 1,000,000 is the cap: adding to a counter already at the cap leaves it there, and the report
// still accepts it. A single counter above the cap marks the whole block as damaged, so a later
// add changes no slot and the report is refused.
TEST(ProductMetrics, CountersStopAtTheCapAndDamagedBlocksStayUntouched) {
  Counters counters{};
  counters[4] = 1'000'000;
  tumarly_metrics_add(counters.data(), 4, 0);
  EXPECT_EQ(counters[4], 1'000'000u);
  EXPECT_NE(Report(counters, 15, "1", "1", "1"), "") << "the cap itself is no damage";

  counters[30] = 1'000'001;
  const Counters damaged = counters;
  tumarly_metrics_add(counters.data(), 0, 0);
  EXPECT_EQ(counters, damaged);
  EXPECT_EQ(Report(counters, 15, "1", "1", "1"), "");
}

TEST(ProductMetrics, ReportLineByteForByte) {
  Counters counters{};
  // Counter i holds 3 × i, so each value shows its own position in counts; the last slot sits at
  // the cap to show it is printed as is.
  for (std::size_t i = 0; i < counters.size(); ++i) counters[i] = static_cast<uint32_t>(i * 3);
  counters[31] = 1'000'000;
  // The 41-character dictionary label comes out cut to 40 characters, and a null voice model is
  // written as unknown.
  const std::string dictionary(41, 'd');
  EXPECT_EQ(Report(counters, 15, "1.2.0-beta", dictionary.c_str(), nullptr),
            "{\"schema\":1,\"platform\":\"linux\",\"os_major\":15,\"release\":\"1.2.0-beta\","
            "\"dictionary\":\"dddddddddddddddddddddddddddddddddddddddd\",\"voice_model\":"
            "\"unknown\",\"counts\":[0,3,6,9,12,15,18,21,24,27,30,33,36,39,42,45,48,51,54,57,"
            "60,63,66,69,72,75,78,81,84,87,90,1000000]}\n");

  struct Case {
    int osMajor;
    std::string release;
    std::string expected;  // the part of the line from "os_major" to the release label
    const char* why;
  };
  // An os_major outside 0 to 100 becomes 0. A release label becomes unknown when it is empty or
  // holds a space, a quotation mark or any byte beyond ASCII. Only the first 40 characters are
  // examined, and whatever follows them is dropped unchecked.
  const Case cases[] = {
      {100, "a_B.9-z", "\"os_major\":100,\"release\":\"a_B.9-z\"", "the highest version"},
      {101, "1.0", "\"os_major\":0,\"release\":\"1.0\"", "no such version"},
      {-1, "1.0", "\"os_major\":0,\"release\":\"1.0\"", "a negative version"},
      {15, "1.2 beta", "\"os_major\":15,\"release\":\"unknown\"", "a space"},
      {15, "", "\"os_major\":15,\"release\":\"unknown\"", "empty"},
      {15, "1.0\"", "\"os_major\":15,\"release\":\"unknown\"", "a quotation mark"},
      {15, "\xC3\xA9", "\"os_major\":15,\"release\":\"unknown\"", "a letter beyond ASCII"},
      {15, "\xC0\xAF", "\"os_major\":15,\"release\":\"unknown\"", "not UTF-8"},
      {15, std::string(40, '1') + " x",
       "\"os_major\":15,\"release\":\"" + std::string(40, '1') + "\"",
       "what follows the 40th character is not examined"},
      {15, std::string(40, '1') + "\xFF",
       "\"os_major\":15,\"release\":\"" + std::string(40, '1') + "\"",
       "not even a byte that is not UTF-8"},
  };
  for (const Case& c : cases) {
    const std::string line = Report(counters, c.osMajor, c.release.c_str(), "d", "v");
    EXPECT_NE(line.find(c.expected), std::string::npos) << c.why << ": " << line;
  }
}

// The capacity must exceed the line length by one for the NUL: exactly the line's size is refused
// with 0, and one more gives the line. Null counters or a null buffer are refused too.
TEST(ProductMetrics, ReportNeedsRoomForItsNul) {
  const Counters counters{};
  const std::string line = Report(counters, 15, "1.0", "d", "v");
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(Report(counters, 15, "1.0", "d", "v", line.size()), "");
  EXPECT_EQ(Report(counters, 15, "1.0", "d", "v", line.size() + 1), line);
  char buffer[8];
  EXPECT_EQ(tumarly_metrics_report(nullptr, 15, "1", "1", "1", buffer, sizeof buffer), 0u);
  EXPECT_EQ(tumarly_metrics_report(counters.data(), 15, "1", "1", "1", nullptr, 512), 0u);
}

// Only quotation marks and backslashes are escaped; everything else passes through as is. The word
// and other spelling may run to 400 bytes and the source to 800. Any of these is refused with 0:
// an empty or null word, a null other spelling or source, a TAB in the word, an LF in the source,
// or a field that is not valid UTF-8.
TEST(WordSuggestion, OneJsonLineWithQuotesAndBackslashesEscaped) {
  struct Case {
    const char* word;
    const char* other;
    const char* source;
    std::string expected;  // empty: refused
    const char* why;
  };
  const std::string word400(400, 'w');
  const std::string word401(401, 'w');
  const std::string source800(800, 's');
  const std::string source801(801, 's');
  const Case cases[] = {
      {"say \"hi\" \\ ok", "", "",
       "{\"schema\":1,\"word\":\"say \\\"hi\\\" \\\\ ok\",\"other_spelling\":\"\","
       "\"public_source\":\"\"}\n",
       "quotation marks and backslashes are escaped"},
      {"қазақ", "qazaq", "</a>\x7F\xE2\x80\xA8",
       "{\"schema\":1,\"word\":\"қазақ\",\"other_spelling\":\"qazaq\",\"public_source\":"
       "\"</a>\x7F\xE2\x80\xA8\"}\n",
       "nothing else is escaped"},
      {word400.c_str(), word400.c_str(), source800.c_str(),
       "{\"schema\":1,\"word\":\"" + word400 + "\",\"other_spelling\":\"" + word400 +
           "\",\"public_source\":\"" + source800 + "\"}\n",
       "the longest word, other spelling and source"},
      {word401.c_str(), "", "", "", "a word of 401 bytes"},
      {"w", word401.c_str(), "", "", "another spelling of 401 bytes"},
      {"w", "", source801.c_str(), "", "a source of 801 bytes"},
      {"", "o", "s", "", "no word"},
      {"a\tb", "", "", "", "a TAB"},
      {"w", "", "line\n", "", "an LF in the source"},
      {"\xC0\xAF", "", "", "", "a word that is not UTF-8"},
      {"w", "\xED\xA0\x80", "", "", "another spelling that is not UTF-8"},
      {"w", "", "\xFF\xFE", "", "a source that is not UTF-8"},
      {nullptr, "", "", "", "no word at all"},
      {"w", nullptr, "", "", "a null other spelling"},
      {"w", "", nullptr, "", "a null source"},
  };
  for (const Case& c : cases) {
    // 2048 bytes holds the longest accepted line of about 1,670 bytes, so every refusal here comes
    // from the input, not from the capacity.
    std::vector<char> buffer(2048, 'x');
    const size_t length =
        tumarly_word_suggestion(c.word, c.other, c.source, buffer.data(), buffer.size());
    EXPECT_EQ(std::string(buffer.data(), length), c.expected) << c.why;
    if (length != 0) {
      EXPECT_EQ(buffer[length], '\0') << c.why;
    }
  }
}

// As with the report, the capacity must leave one byte beyond the line for the NUL, and a null
// buffer is refused.
TEST(WordSuggestion, NeedsRoomForItsNul) {
  const std::string line =
      "{\"schema\":1,\"word\":\"w\",\"other_spelling\":\"\",\"public_source\":\"\"}\n";
  std::vector<char> buffer(line.size() + 1);
  EXPECT_EQ(tumarly_word_suggestion("w", "", "", buffer.data(), line.size()), 0u);
  EXPECT_EQ(tumarly_word_suggestion("w", "", "", buffer.data(), buffer.size()), line.size());
  EXPECT_EQ(tumarly_word_suggestion("w", "", "", nullptr, 512), 0u);
}

}  // namespace
