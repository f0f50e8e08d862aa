/*
 * Drives IBusInputClient directly, with a RecordingOutput standing in for IBus. Each test calls
 * the client in the order IBus would: focusIn, then setSurroundingText, setMarkedText and
 * insertText. It then checks what reached the output and the client's own view of the marked
 * range, the selection and the text. The client's ranges are in UTF-16 units, while IBus offsets
 * and the preedit cursor are in code points. The tests on fresh text give the client a
 * ManualScheduler so a wait can be ended on demand with advance().
 */
#include "platform/ibus/IBusInputClient.h"

#include <gtest/gtest.h>

#include "platform/input/ManualScheduler.h"

namespace platform {
namespace {

// Records what the client sent to IBus.
struct RecordingOutput final : EngineOutput {
  // Keeps only the latest preedit and its cursor; preeditShown tells a shown empty preedit from a
  // hidden one.
  void showPreedit(const std::u16string& text, std::size_t cursor) override {
    preedit = text;
    preeditCursor = cursor;
    preeditShown = true;
  }
  // Counts each hide so a test can prove that a call sent none.
  void hidePreedit() override {
    preedit.clear();
    preeditShown = false;
    ++hides;
  }
  void commitText(const std::u16string& text) override { commits.push_back(text); }
  // Counts surrounding-text requests; tests compare the count before and after a read.
  void requestSurroundingText() override { ++requests; }
  // Lookup tables are not recorded here; InputMethodServerTest checks them against a real daemon.
  void showLookupTable(const std::u16string&, const std::vector<std::u16string>&,
                       std::size_t) override {}
  void hideLookupTable() override {}
  void showAuxiliaryText(const std::u16string& text) override { auxiliary = text; }
  void hideAuxiliaryText() override { auxiliary.clear(); }

  std::u16string preedit;
  std::size_t preeditCursor = 0;
  bool preeditShown = false;
  int hides = 0;
  int requests = 0;
  std::vector<std::u16string> commits;
  std::u16string auxiliary;
};

// output is declared before client, so it is built first and outlives the client that holds a
// reference to it.
struct IBusInputClientTest : ::testing::Test {
  RecordingOutput output;
  IBusInputClient client{output};
};

// "сәлем " is 6 units with the caret at 6, so the preedit "қаз" starts there: the marked range is
// {6,3}. The caret at 3 inside the preedit becomes 6+3=9 in the field, and the output sees the
// relative cursor 3.
TEST_F(IBusInputClientTest, MarkedTextSitsAtTheCaretOfTheSurroundingText) {
  client.focusIn("gtk3-im:gedit");
  client.setSurroundingText(u"сәлем ", 6, 6);
  client.setMarkedText(u"қаз", {3, 0}, {});
  EXPECT_TRUE(output.preeditShown);
  EXPECT_EQ(output.preeditCursor, 3u);
  EXPECT_EQ(client.markedRange(), (TextRange{6, 3}));
  EXPECT_EQ(client.selectedRange(), (TextRange{9, 0}));
  EXPECT_EQ(client.text({6, 3}), u"қаз") << "the preedit is ours: always readable";
  EXPECT_EQ(client.text({0, 9}), u"сәлем қаз");
}

// The caret at code point 2 lies after the emoji, which is UTF-16 index 3. Going the other way,
// the preedit "x" plus the emoji with its caret at unit 3 is sent as code point 2.
TEST_F(IBusInputClientTest, SurroundingOffsetsAreCodePoints) {
  client.focusIn(std::nullopt);
  // U+1F600 takes two UTF-16 units but one code point.
  client.setSurroundingText(u"a\U0001F600b", 2, 2);
  EXPECT_EQ(client.selectedRange(), (TextRange{3, 0}));
  client.setMarkedText(u"x\U0001F600", {3, 0}, {});
  EXPECT_EQ(output.preeditCursor, 2u) << "IBus counts the preedit cursor in code points";
}

// After the commit the client only knows its caret, 6, the length of "қазақ ". The text it kept
// from before the commit is stale, so a read gives nullopt and asks the field again.
TEST_F(IBusInputClientTest, TextReadBackIsOnlyWhatArrivedAfterTheInsertion) {
  client.focusIn("gtk3-im:gedit");
  client.setSurroundingText(u"", 0, 0);
  client.setMarkedText(u"қазақ", {5, 0}, {});
  client.insertText(u"қазақ ", {});
  EXPECT_FALSE(output.preeditShown) << "the preedit goes down with the commit";
  ASSERT_EQ(output.commits.size(), 1u);
  EXPECT_EQ(client.markedRange(), TextRange{});
  EXPECT_EQ(client.selectedRange(), (TextRange{6, 0}));
  const int asked = output.requests;
  EXPECT_EQ(client.text({0, 6}), std::nullopt) << "nothing came from the client yet";
  EXPECT_GT(output.requests, asked) << "reading the client's text asks for it again";

  // The client rewrote the word (an autocorrecting field): the read-back shows the rewrite.
  client.setSurroundingText(u"қазаќ ", 6, 6);
  EXPECT_EQ(client.text({0, 6}), u"қазаќ ");
  // {4,9} ends at 13, past the 6 units the field reported.
  EXPECT_EQ(client.text({4, 9}), std::nullopt) << "a range past the text";
}

// After "аб " is committed the caret is at 3, and the preedit "ц" sits at {3,1} with the selection
// at 4. None of the three late reports may move these, whether the report is older, matches, or
// has its caret elsewhere.
TEST_F(IBusInputClientTest, SurroundingTextThatArrivesLateDoesNotMoveThePreedit) {
  // Toolkits send keys without waiting: the text a client sends may be from before the commit.
  client.focusIn("gtk3-im:mousepad");
  client.setSurroundingText(u"", 0, 0);
  client.setMarkedText(u"аб", {2, 0}, {});
  client.insertText(u"аб ", {});
  client.setMarkedText(u"ц", {1, 0}, {});
  const TextRange marked = client.markedRange();
  EXPECT_EQ(marked, (TextRange{3, 1}));
  const struct {
    std::u16string text;
    std::size_t cursor;
    const char* why;
  } late[] = {
      {u"", 0, "the text before the commit"},
      {u"аб ", 3, "the text after it"},
      {u"x", 1, "text with the caret elsewhere"},
  };
  for (const auto& row : late) {
    client.setSurroundingText(row.text, row.cursor, row.cursor);
    EXPECT_EQ(client.markedRange(), marked) << row.why;
    EXPECT_EQ(client.selectedRange(), (TextRange{4, 0})) << row.why;
    EXPECT_EQ(client.text(marked), u"ц") << row.why;
  }
  // Reading {0,4} needs field text up to the preedit's start at 3. The empty report falls short of
  // it, while "аб " with caret 3 reaches it, so the read gives "аб " followed by the preedit.
  client.setSurroundingText(u"", 0, 0);
  EXPECT_EQ(client.text({0, 4}), std::nullopt) << "older text does not reach the preedit";
  client.setSurroundingText(u"аб ", 3, 3);
  EXPECT_EQ(client.text({0, 4}), u"аб ц");
  // "ц " (2 units) replaces the preedit at {3,1}, so the caret lands at 3+2=5.
  client.insertText(u"ц ", {});
  EXPECT_EQ(client.selectedRange(), (TextRange{5, 0})) << "the commit took the preedit's place";
  client.setMarkedText(u"д", {1, 0}, {});
  EXPECT_EQ(client.markedRange(), (TextRange{5, 1})) << "a new preedit starts at the caret";
}

// forgetMarkedText sends a hide only when a preedit is on show, and it never commits the preedit.
TEST_F(IBusInputClientTest, ForgettingHidesTheEnginesPreedit) {
  client.focusIn("QIBusInputContext");
  client.forgetMarkedText();
  EXPECT_EQ(output.hides, 0) << "nothing on show, nothing to hide";
  client.setMarkedText(u"қа", {2, 0}, {});
  client.forgetMarkedText();
  EXPECT_FALSE(output.preeditShown);
  EXPECT_EQ(output.hides, 1);
  EXPECT_EQ(client.markedRange(), TextRange{});
  EXPECT_TRUE(output.commits.empty()) << "forgetting commits nothing";
}

// Focusing again, even with the same name, drops the text and the selection. The caret rectangle
// from setCursorLocation stays.
TEST_F(IBusInputClientTest, FocusForgetsThePreviousContextsText) {
  client.focusIn("gtk3-im:gedit");
  client.setSurroundingText(u"old text", 8, 8);
  client.setCursorLocation(Rect{10, 20, 1, 18});
  client.focusIn("gtk3-im:gedit");
  EXPECT_EQ(client.selectedRange(), (TextRange{0, 0}));
  EXPECT_EQ(client.text({0, 3}), std::nullopt);
  EXPECT_EQ(client.lineRect(0), (Rect{10, 20, 1, 18}));
  EXPECT_EQ(client.bundleIdentifier(), "gtk3-im:gedit");
}

// Turning secure drops the text already kept, and reports that come while secure leave no text and
// no selection. Text is kept again once secure input is off.
TEST_F(IBusInputClientTest, APasswordFieldsTextIsNeverKept) {
  client.focusIn("gtk3-im:login");
  client.setSurroundingText(u"before", 6, 6);
  client.setSecureInput(true);
  EXPECT_EQ(client.text({0, 6}), std::nullopt) << "what was kept goes when the field turns secure";
  client.setSurroundingText(u"hunter2", 7, 7);
  EXPECT_EQ(client.text({0, 7}), std::nullopt) << "and nothing the field sends is kept";
  EXPECT_EQ(client.selectedRange(), (TextRange{0, 0}));
  client.setSecureInput(false);
  client.setSurroundingText(u"open", 4, 4);
  EXPECT_EQ(client.text({0, 4}), u"open");
}

// The mapping applies when lineRect is read, so it also covers a location set before it:
// 200/2=100, 400/2=200, 2/2=1, 40/2=20.
TEST_F(IBusInputClientTest, TheCaretIsMappedFromDevicePixels) {
  client.focusIn(std::nullopt);
  EXPECT_EQ(client.lineRect(0), std::nullopt) << "no caret reported yet";
  client.setCursorLocation(Rect{200, 400, 2, 40});
  client.setCaretMapping([](const Rect& r) {
    return Rect{r.x / 2, r.y / 2, r.width / 2, r.height / 2};
  });
  EXPECT_EQ(client.lineRect(0), (Rect{100, 200, 1, 20})) << "a screen scaled twice";
}

// The cursor 4 with the anchor 1 gives the range {1,3}. The preedit "x" replaces "bcd", so the
// text reads "a", "x", "ef". Committing "Z" at 1 leaves the caret at 2.
TEST_F(IBusInputClientTest, InsertionReplacesTheSelection) {
  client.focusIn(std::nullopt);
  client.setSurroundingText(u"abcdef", 4, 1);  // "bcd" selected, caret before the 'e'
  EXPECT_EQ(client.selectedRange(), (TextRange{1, 3}));
  client.setMarkedText(u"x", {1, 0}, {});
  EXPECT_EQ(client.markedRange(), (TextRange{1, 1}));
  EXPECT_EQ(client.text({0, 3}), u"axe");
  client.insertText(u"Z", {});
  EXPECT_EQ(client.selectedRange(), (TextRange{2, 0}));
}

// Each row uses a fresh client and scheduler. A copy is set, then `before` runs, then refreshText
// asks once, then `meanwhile` runs, and finally the wait of kFreshTextWait ends. The callback gets
// true when an answer arrived, or when nothing made the copy doubtful; it must be called exactly
// once.
TEST_F(IBusInputClientTest, FreshTextIsTheAnswerToARequestOrAnUndoubtedCopy) {
  using namespace std::chrono_literals;
  const struct {
    const char* name;
    std::function<void(IBusInputClient&)> before;     // between the copy and the request
    std::function<void(IBusInputClient&)> meanwhile;  // while the request waits
    bool expected;
  } rows[] = {
      {"the client answers", nullptr,
       [](IBusInputClient& c) { c.setSurroundingText(u"сәлем ", 6, 6); }, true},
      {"silence: IBus sends no unchanged text", nullptr, nullptr, true},
      {"silence after a reset (a click)", [](IBusInputClient& c) { c.preeditDropped(); }, nullptr,
       false},
      {"an answer after a reset", [](IBusInputClient& c) { c.preeditDropped(); },
       [](IBusInputClient& c) { c.setSurroundingText(u"сәлем ", 2, 2); }, true},
      {"silence after the caret rectangle moved",
       [](IBusInputClient& c) {
         c.setCursorLocation(Rect{50, 20, 1, 18});
       },
       nullptr, false},
      {"silence after our own insertion", [](IBusInputClient& c) { c.insertText(u"x", {}); },
       nullptr, false},
      {"focus lost while waiting", nullptr, [](IBusInputClient& c) { c.focusOut(); }, false},
      {"the field turned into a password field", nullptr,
       [](IBusInputClient& c) { c.setSecureInput(true); }, false},
  };
  // Every row's client shares the fixture's output, so the request count is taken relative to the
  // start of the row.
  for (const auto& row : rows) {
    ManualScheduler scheduler;
    IBusInputClient c(output);
    c.setScheduler(&scheduler);
    c.focusIn("gtk3-im:gedit");
    c.setCursorLocation(Rect{10, 20, 1, 18});
    c.setSurroundingText(u"сәлем ", 6, 6);
    if (row.before) row.before(c);
    std::vector<bool> answers;
    const int requests = output.requests;
    c.refreshText([&answers](bool current) { answers.push_back(current); });
    EXPECT_EQ(output.requests, requests + 1) << row.name << ": the text is asked for";
    if (row.meanwhile) row.meanwhile(c);
    scheduler.advance(IBusInputClient::kFreshTextWait);
    EXPECT_EQ(answers, std::vector<bool>{row.expected}) << row.name;
  }
}

// With nothing reported since the focus, the client reports no text but its copy counts as
// current. Our own insertion or a reset makes the copy doubtful, and a new report makes it current
// again.
TEST_F(IBusInputClientTest, TheCopyIsKnownCurrentUntilSomethingMakesItDoubtful) {
  client.focusIn("gtk3-im:gedit");
  EXPECT_FALSE(client.reportsText()) << "nothing came since the focus: known by its caret alone";
  EXPECT_TRUE(client.textKnownCurrent()) << "... which is current";
  client.insertText(u"x", {});
  EXPECT_FALSE(client.textKnownCurrent()) << "until we change its text";
  client.setSurroundingText(u"сәлем ", 6, 6);
  EXPECT_TRUE(client.reportsText());
  EXPECT_TRUE(client.textKnownCurrent());
  client.preeditDropped();
  EXPECT_FALSE(client.textKnownCurrent()) << "a reset: the caret may have moved";
  client.setSurroundingText(u"сәлем ", 6, 6);
  client.insertText(u"x", {});
  EXPECT_FALSE(client.textKnownCurrent()) << "our own insertion";
}

// The client is destroyed while its wait is still pending on a scheduler that outlives it. Ending
// the wait afterwards must not call the callback.
TEST_F(IBusInputClientTest, AWaitThatEndsAfterTheClientIsGoneEndsNothing) {
  ManualScheduler scheduler;
  bool answered = false;
  {
    IBusInputClient c(output);
    c.setScheduler(&scheduler);
    c.refreshText([&answered](bool) { answered = true; });
  }
  scheduler.advance(IBusInputClient::kFreshTextWait);
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace platform
