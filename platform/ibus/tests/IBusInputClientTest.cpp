#include "platform/ibus/IBusInputClient.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Records what the client sent to IBus.
struct RecordingOutput final : EngineOutput {
  void showPreedit(const std::u16string& text, std::size_t cursor) override {
    preedit = text;
    preeditCursor = cursor;
    preeditShown = true;
  }
  void hidePreedit() override {
    preedit.clear();
    preeditShown = false;
    ++hides;
  }
  void commitText(const std::u16string& text) override { commits.push_back(text); }
  void requestSurroundingText() override { ++requests; }
  void showLookupTable(const std::u16string&, const std::vector<std::u16string>&,
                       std::size_t) override {}
  void hideLookupTable() override {}

  std::u16string preedit;
  std::size_t preeditCursor = 0;
  bool preeditShown = false;
  int hides = 0;
  int requests = 0;
  std::vector<std::u16string> commits;
};

struct IBusInputClientTest : ::testing::Test {
  RecordingOutput output;
  IBusInputClient client{output};
};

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

TEST_F(IBusInputClientTest, SurroundingOffsetsAreCodePoints) {
  client.focusIn(std::nullopt);
  // U+1F600 takes two UTF-16 units but one code point.
  client.setSurroundingText(u"a\U0001F600b", 2, 2);
  EXPECT_EQ(client.selectedRange(), (TextRange{3, 0}));
  client.setMarkedText(u"x\U0001F600", {3, 0}, {});
  EXPECT_EQ(output.preeditCursor, 2u) << "IBus counts the preedit cursor in code points";
}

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
  EXPECT_EQ(client.text({4, 9}), std::nullopt) << "a range past the text";
}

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
  client.setSurroundingText(u"", 0, 0);
  EXPECT_EQ(client.text({0, 4}), std::nullopt) << "older text does not reach the preedit";
  client.setSurroundingText(u"аб ", 3, 3);
  EXPECT_EQ(client.text({0, 4}), u"аб ц");
  client.insertText(u"ц ", {});
  EXPECT_EQ(client.selectedRange(), (TextRange{5, 0})) << "the commit took the preedit's place";
  client.setMarkedText(u"д", {1, 0}, {});
  EXPECT_EQ(client.markedRange(), (TextRange{5, 1})) << "a new preedit starts at the caret";
}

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

TEST_F(IBusInputClientTest, TheCaretIsMappedFromDevicePixels) {
  client.focusIn(std::nullopt);
  EXPECT_EQ(client.lineRect(0), std::nullopt) << "no caret reported yet";
  client.setCursorLocation(Rect{200, 400, 2, 40});
  client.setCaretMapping([](const Rect& r) {
    return Rect{r.x / 2, r.y / 2, r.width / 2, r.height / 2};
  });
  EXPECT_EQ(client.lineRect(0), (Rect{100, 200, 1, 20})) << "a screen scaled twice";
}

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

}  // namespace
}  // namespace platform
