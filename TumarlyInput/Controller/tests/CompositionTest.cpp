// Whether a client still shows a composition, and which clients learn.
#include <gtest/gtest.h>

#include "Controller/ClientTables.h"
#include "Controller/Composition.h"
#include "platform/input/MemoryInputClient.h"

namespace tumarly {
namespace {

using platform::TextRange;

// Every row starts from the same client: the document "xy" with "ab" set as marked text at 2. The
// row then applies its own change and asks a Composition, whose code is always U"ab", whether the
// client still shows it. For example, the second row moves the caret from 4 to 3, so the stored
// selection {4, 0} no longer agrees and matches returns false.
TEST(CompositionTest, MatchesTable) {
  // The client shows "ab" marked at 2..4 of "xyab" with the caret at its end, unless a row
  // changes that.
  struct Row {
    std::u16string text;                   // the composition's text
    std::optional<TextRange> markedRange;  // the composition's marked range
    TextRange selection;                   // the composition's selection
    // Runs on the client after the shared setup, so a row can move the caret, change the mark or
    // hide the text.
    std::function<void(platform::MemoryInputClient&)> change;
    // Passed to matches as its Chromium flag; the rows show that a Chromium client's caret is not
    // compared and its text is read only when text is required.
    bool chromium;
    // When false, a client that hides its text can still match.
    bool requireText;
    bool expected;
    const char* why;
  };
  // Leaves the client exactly as the shared setup made it.
  const auto none = [](platform::MemoryInputClient&) {};
  const Row rows[] = {
      {u"ab", TextRange{2, 2}, {4, 0}, none, false, true, true, "the client shows it"},
      {u"ab",
       TextRange{2, 2},
       {4, 0},
       [](auto& c) {
         c.setSelection({3, 0});
       },
       false,
       true,
       false,
       "the caret moved"},
      {u"ab",
       TextRange{2, 2},
       {4, 0},
       [](auto& c) {
         c.setSelection({3, 0});
       },
       true,
       true,
       true,
       "a Chromium client's caret is not compared"},
      {u"ab", TextRange{1, 2}, {4, 0}, none, false, true, false, "another marked range"},
      {u"ab", std::nullopt, {4, 0}, none, false, true, false, "the client marks, we do not"},
      {u"ab",
       TextRange{2, 2},
       {4, 0},
       [](auto& c) { c.setMarkedRange({}); },
       false,
       true,
       false,
       "the client marks nothing"},
      {u"ab",
       TextRange{2, 2},
       {4, 0},
       [](auto& c) {
         // A zero-length mark at 2 is treated like no mark at all, so the composition no longer
         // matches.
         c.setMarkedRange({2, 0});
       },
       false,
       true,
       false,
       "an empty marked range counts as none"},
      {u"abc", TextRange{2, 2}, {4, 0}, none, false, true, false, "the length differs"},
      {u"aB", TextRange{2, 2}, {4, 0}, none, false, true, false, "the text differs"},
      {u"ab",
       TextRange{2, 2},
       {4, 0},
       [](auto& c) { c.setHidesText(true); },
       false,
       true,
       false,
       "no text, and text is required"},
      {u"ab",
       TextRange{2, 2},
       {4, 0},
       [](auto& c) { c.setHidesText(true); },
       false,
       false,
       true,
       "no text, and text is not required"},
      {u"aB",
       TextRange{2, 2},
       {4, 0},
       none,
       true,
       false,
       true,
       "a Chromium client is not asked for its text unless required"},
      {u"aB", TextRange{2, 2}, {4, 0}, none, true, true, false, "...and is compared when it is"},
      {u"",
       std::nullopt,
       {2, 0},
       [](auto& c) {
         // With the mark dropped and the caret at 2, the end of "xy", an empty composition with no
         // range and selection {2, 0} matches on the caret alone; the next row keeps the caret at
         // 4 and fails.
         c.setMarkedRange({});
         c.setSelection({2, 0});
       },
       false,
       true,
       true,
       "nothing drawn: the caret tells"},
      {u"",
       std::nullopt,
       {2, 0},
       [](auto& c) { c.setMarkedRange({}); },
       false,
       true,
       false,
       "nothing drawn and the caret moved"},
  };
  for (const Row& row : rows) {
    platform::MemoryInputClient client;
    client.setDocument(u"xy");
    client.setMarkedText(u"ab", {2, 0}, {});
    row.change(client);
    // The first two arguments stay fixed; only the drawn text, marked range and selection come
    // from the row.
    const Composition composition{U"ab", std::nullopt, row.text, row.markedRange, row.selection};
    EXPECT_EQ(composition.matches(client, row.requireText, row.chromium), row.expected) << row.why;
  }
}

// The tables are looked up by the exact client name: "gtk3-im:Gedit" differs from the learning
// "gtk3-im:gedit" only by case, yet it neither learns nor counts as Chromium, while "gtk3-im:code"
// composes the Chromium way without learning.
TEST(ClientTablesTest, EditorsOfficeSuitesAndBrowsersLearnTerminalsDoNot) {
  struct Row {
    const char* name;
    bool learns;
    bool chromium;
  };
  const Row rows[] = {
      {"gtk3-im:gedit", true, false},
      {"gtk4-im:gnome-text-editor", true, false},
      {"gtk3-im:soffice", true, false},
      {"gtk3-im:firefox-esr", true, false},
      {"gtk3-im:chromium", false, true},
      {"gtk4-im:google-chrome", false, true},
      {"gtk3-im:code", false, true},
      {"gtk3-im:gnome-terminal-server", false, false},
      {"gtk4-im:kgx", false, false},
      {"QIBusInputContext", false, false},
      {"xim", false, false},
      {"gtk3-im:Gedit", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(learningClients().contains(row.name), row.learns) << row.name;
    EXPECT_EQ(usesChromiumComposition(std::string(row.name)), row.chromium) << row.name;
  }
  // A client with no name gets no Chromium handling.
  EXPECT_FALSE(usesChromiumComposition(std::nullopt));
  // Each entry of the Chromium client table pairs a name with that same name.
  for (const auto& [client, focused] : chromiumInputClients()) EXPECT_EQ(client, focused);
}

}  // namespace
}  // namespace tumarly
