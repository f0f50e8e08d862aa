/*
 * Checks MemoryInputClient's editing rules: the next mark or insertion replaces the marked text,
 * insertion without marked text replaces the selection, empty marked text unmarks, reads are
 * clamped, and an after-insert hook may rewrite the document.
 */
#include "platform/input/MemoryInputClient.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr TextRange kAutomatic{};

TEST(MemoryInputClientTest, MarkedTextReplacesItselfAndInsertionReplacesIt) {
  MemoryInputClient client;
  client.setDocument(u"ab");
  // The first mark lands at the end of "ab" as {2,1}; the second replaces that range, giving
  // "abxy" with marked range {2,2} and the caret at 2+2.
  client.setMarkedText(u"x", {1, 0}, kAutomatic);
  client.setMarkedText(u"xy", {2, 0}, kAutomatic);
  EXPECT_EQ(client.document(), u"abxy");
  EXPECT_EQ(client.markedRange(), (TextRange{2, 2}));
  EXPECT_EQ(client.selectedRange(), (TextRange{4, 0}));
  client.insertText(u"Z ", kAutomatic);
  EXPECT_EQ(client.document(), u"abZ ");
  EXPECT_FALSE(client.markedRange().found());
  EXPECT_EQ(client.selectedRange(), (TextRange{4, 0}));
}

TEST(MemoryInputClientTest, WithoutMarkedTextInsertionReplacesTheSelection) {
  MemoryInputClient client;
  client.setDocument(u"hello");
  client.setSelection({1, 3});
  // Selection {1,3} covers "ell", so "E" gives "hEo" and the caret lands at 1+1.
  client.insertText(u"E", kAutomatic);
  EXPECT_EQ(client.document(), u"hEo");
  EXPECT_EQ(client.selectedRange(), (TextRange{2, 0}));
}

TEST(MemoryInputClientTest, EmptyMarkedTextUnmarks) {
  MemoryInputClient client;
  client.setMarkedText(u"abc", {3, 0}, kAutomatic);
  client.setMarkedText(u"", {0, 0}, kAutomatic);
  EXPECT_EQ(client.document(), u"");
  EXPECT_FALSE(client.markedRange().found());
  EXPECT_EQ(client.selectedRange(), (TextRange{0, 0}));
}

TEST(MemoryInputClientTest, TextIsClampedToTheDocumentAndForgettingKeepsMarkedText) {
  MemoryInputClient client;
  client.setMarkedText(u"abc", {3, 0}, kAutomatic);
  // {1,10} is clamped to the two remaining characters, while location 4 lies past the size of 3.
  EXPECT_EQ(client.text({1, 10}), u"bc");
  EXPECT_EQ(client.text({4, 1}), std::nullopt);
  EXPECT_EQ(client.text({}), std::nullopt);
  client.forgetMarkedText();
  EXPECT_EQ(client.markedText(), u"abc") << "a client that owns its marked text keeps it";
  EXPECT_EQ(client.forgetCount(), 1u);
  client.setHidesText(true);
  EXPECT_EQ(client.text({0, 1}), std::nullopt);
}

TEST(MemoryInputClientTest, AnAfterInsertHookCanRewriteTheCommittedWord) {
  MemoryInputClient client;
  client.setAfterInsert([](MemoryInputClient& c) { c.setDocument(u"rewritten"); });
  client.insertText(u"word ", kAutomatic);
  EXPECT_EQ(client.document(), u"rewritten");
}

}  // namespace
}  // namespace platform
