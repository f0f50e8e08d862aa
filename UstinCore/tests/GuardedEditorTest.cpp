/*
 * Checks GuardedEditor, which writes into a document only when the port's current id matches the
 * id it is given. It also tracks a backward delete, so a held key may repeat only while the client
 * shows the expected result. FakeDocument stands for the port: id is the document it holds, shown
 * is the context the client reports, and inserted and deletions record what reached it. FakeClock
 * drives the repeat deadline. Tests change port.id or call show between editor calls, then read
 * repeatAvailability, which is judged against the current context on every call.
 */
#include "ustin/GuardedEditor.h"

#include <gtest/gtest.h>

#include "FakeDocument.h"

namespace ustin {
namespace {

using testing::FakeClock;
using testing::FakeDocument;
using testing::MakeID;
using Availability = GuardedEditor::RepeatAvailability;

const DocumentID kDoc = MakeID(1);
const DocumentID kOther = MakeID(2);

class GuardedEditorTest : public ::testing::Test {
 protected:
  // The port starts on kDoc; tests reset or reassign id to simulate a port holding no document or
  // another one.
  GuardedEditorTest() { port.id = kDoc; }

  // Sets the client's view of kDoc: text before the caret, text after it (an empty string by
  // default, not an absent one) and the selection, absent by default.
  void show(std::optional<std::u16string> before, std::optional<std::u16string> after = u"",
            std::optional<std::u16string> selection = std::nullopt) {
    port.shown = DocumentContext{kDoc, std::move(before), std::move(after), std::move(selection)};
  }

  FakeDocument port;
  FakeClock time;
  // Declared after port and time, so both are built before the editor that is given them.
  GuardedEditor editor{port, time.clock()};
};

TEST_F(GuardedEditorTest, InsertWritesOnlyIntoTheNamedDocument) {
  EXPECT_FALSE(editor.insert(U"сөз", kOther));
  port.id.reset();
  EXPECT_FALSE(editor.insert(U"сөз", kDoc)) << "a port without a document refuses every id";
  EXPECT_TRUE(port.inserted.empty());

  port.id = kDoc;
  EXPECT_TRUE(editor.insert(U"", kDoc)) << "empty text succeeds";
  EXPECT_TRUE(port.inserted.empty()) << "and reaches nothing";
  EXPECT_TRUE(editor.insert(U"сөз", kDoc));
  EXPECT_EQ(port.written(), U"сөз");
}

TEST_F(GuardedEditorTest, TrackedDeleteWaitsForTheClientThenStopsAtTheDeadline) {
  show(u"abc");
  // A tracked delete reaches the port at once. Tracking then waits until the client shows the text
  // before the caret without its last character.
  editor.deleteBackward(kDoc, true);
  EXPECT_EQ(port.deletions, 1);
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::waiting) << "client still shows abc";
  EXPECT_EQ(editor.repeatAvailability(kOther), Availability::stopped);

  show(u"ab");
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::ready);
  // Repeat stays ready up to one millisecond before kRepeatWindow has passed. At exactly the
  // window it stops.
  time.now += GuardedEditor::kRepeatWindow - std::chrono::milliseconds(1);
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::ready);
  time.now += std::chrono::milliseconds(1);
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped)
      << "the deadline itself ends it";
}

TEST_F(GuardedEditorTest, ExpectedTextBeforeTheCaret) {
  struct Case {
    std::optional<std::u16string> before;
    std::optional<std::u16string> selection;
    std::u16string shownAfter;
    Availability expected;
    const char* why;
  };
  // Each case shows a context, deletes with tracking, then shows what the client might report
  // next. With a non-empty selection the delete removes only the selection, so the text before the
  // caret is expected unchanged. Otherwise one user-perceived character goes: a base letter with
  // its combining marks, or an emoji with its skin-tone modifier.
  const Case cases[] = {
      {u"abc", u"", u"ab", Availability::ready, "an empty selection counts as none"},
      {u"ab", u"xy", u"ab", Availability::ready, "removing a selection keeps the text before it"},
      {u"ab", u"xy", u"a", Availability::stopped, "a selection is not a character"},
      {std::nullopt, u"xy", u"", Availability::stopped, "nothing is left to delete"},
      {u"a", std::nullopt, u"", Availability::stopped, "the last character ends the repeat"},
      {u"ae\u0301", std::nullopt, u"a", Availability::ready, "a mark goes with its base"},
      {u"ae\u0301", std::nullopt, u"ae", Availability::stopped, "a mark alone is not a character"},
      {u"x\U0001F44D\U0001F3FD", std::nullopt, u"x", Availability::ready,
       "an emoji with its skin tone is one character"},
      {u"x\U0001F44D\U0001F3FD", std::nullopt, u"x\U0001F44D", Availability::stopped,
       "the skin tone never goes alone"},
  };
  for (const Case& c : cases) {
    // The text after the caret is the same on both sides of the delete, so only the text before it
    // decides each case.
    show(c.before, u"tail", c.selection);
    editor.deleteBackward(kDoc, true);
    show(c.shownAfter, u"tail");
    EXPECT_EQ(editor.repeatAvailability(kDoc), c.expected) << c.why;
  }
}

TEST_F(GuardedEditorTest, ClientChangesOtherThanTheDeletionStopTheRepeat) {
  show(u"abc", u"de");
  editor.deleteBackward(kDoc, true);
  show(u"ab", u"d");
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped) << "text after the caret moved";
  show(u"ab", u"de", u"b");
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped) << "a selection appeared";
  // Restoring de makes the repeat ready again, since nothing is latched by the earlier stopped
  // answers.
  show(u"ab", u"de");
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::ready);

  port.shown.reset();
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped) << "no context to compare";
}

TEST_F(GuardedEditorTest, WhatEndsOrSkipsTracking) {
  editor.deleteBackward(kDoc, true);
  EXPECT_EQ(port.deletions, 0) << "without a context nothing is deleted";

  port.shown = DocumentContext{kOther, u"abc", u"", std::nullopt};
  editor.deleteBackward(kDoc, true);
  EXPECT_EQ(port.deletions, 0) << "a context of another document deletes nothing";

  show(std::nullopt, std::nullopt);
  editor.deleteBackward(kDoc, true);
  EXPECT_EQ(port.deletions, 1) << "no text before the caret still deletes";
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped) << "but tracks nothing";

  show(u"abc");
  // The port holds kDoc, so a delete for kOther is skipped and the count stays 1.
  editor.deleteBackward(kOther, true);
  EXPECT_EQ(port.deletions, 1) << "another document behind the port";

  editor.deleteBackward(kDoc, false);
  EXPECT_EQ(port.deletions, 2);
  show(u"ab");
  EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped) << "an untracked delete";

  // Each of these ends a started tracking: an insert into the tracked document, endRepeat, and
  // even an insert that the port refuses because its id differs.
  const std::function<void()> enders[] = {
      [&] { editor.insert(U"x", kDoc); },
      [&] { editor.endRepeat(); },
      [&] { editor.insert(U"x", kOther); },
  };
  for (const auto& end : enders) {
    show(u"abc");
    editor.deleteBackward(kDoc, true);
    end();
    show(u"ab");
    EXPECT_EQ(editor.repeatAvailability(kDoc), Availability::stopped);
  }
}

}  // namespace
}  // namespace ustin
