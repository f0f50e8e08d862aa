/*
 * Exercises CompositionSession against a fake client document: drafts, commits, per-document
 * parked drafts, candidates, configuration changes, the draft length limit, boundaries, backspace
 * and literal typing. Each test starts from a bundle written to a temporary folder, with the
 * session set to Cyrillic phonetic input and focused on kDoc. Assertions check what reached the
 * client through port.inserted, written() and deletions.
 */
#include "ustin/CompositionSession.h"

#include <gtest/gtest.h>

#include <deque>

#include "FakeDocument.h"
#include "LanguageFixture.h"

namespace ustin {
namespace {

using testing::FakeDocument;
using testing::MakeID;
using tumarly::testing::TempFolder;

const DocumentID kDoc = MakeID(1);
const DocumentID kOther = MakeID(2);

// A client that switches documents between two questions, as a real one can.
class SwitchingDocument : public FakeDocument {
 public:
  // Each documentID call takes the next answer, and an empty queue falls back to id; the queue is
  // mutable because the override is const.
  mutable std::deque<std::optional<DocumentID>> answers;
  std::optional<DocumentID> documentID() const override {
    if (answers.empty()) return id;
    const std::optional<DocumentID> next = answers.front();
    answers.pop_front();
    return next;
  }
};

class CompositionSessionTest : public ::testing::Test {
 protected:
  CompositionSessionTest() {
    testing::WriteBundle(temp.path(), testing::kMapping, testing::kPairs, testing::kSessionWords);
    data.emplace(temp.path());
    session.emplace(*data, editor);
    port.id = kDoc;
    session->configure(Script::cyrillic, InputMode::phonetic);
    session->focus(kDoc);
  }

  void type(std::u32string_view units) {
    // Each scalar is sent as a separate unit.
    for (char32_t unit : units) session->typeUnit(std::u32string(1, unit));
  }

  // Declaration order matters: editor wraps port, and session uses data and editor, so each is
  // built after and destroyed before what it uses. data and session are optional so they are
  // created only after the bundle is written.
  TempFolder temp;
  std::optional<LanguageData> data;
  SwitchingDocument port;
  GuardedEditor editor{port};
  std::optional<CompositionSession> session;
};

TEST_F(CompositionSessionTest, DraftsRenderAndCommitIntoTheFocusedDocument) {
  type(U"saelem");
  EXPECT_EQ(session->rendered(), U"сәлем") << "the units are cut into codes as a whole";
  EXPECT_TRUE(session->active());
  EXPECT_TRUE(port.inserted.empty());
  session->commitDraft();
  EXPECT_EQ(port.written(), U"сәлем");
  EXPECT_FALSE(session->active());
}

TEST_F(CompositionSessionTest, TheNinthDocumentDropsTheLeastRecentlyStoredDraft) {
  for (std::uint8_t n = 1; n <= 8; ++n) {
    session->focus(MakeID(n));
    type(U"s");
  }
  session->focus(MakeID(1));
  type(U"a");  // storing again makes document 1 the most recent
  session->focus(MakeID(9));
  type(U"t");

  // Focusing document 10 parks document 9's draft. The list then holds eight drafts, newest first.
  session->focus(MakeID(10));
  std::vector<DocumentID> parked;
  for (const auto& draft : session->parkedDrafts()) parked.push_back(draft.id);
  const std::vector<DocumentID> expected = {MakeID(9), MakeID(1), MakeID(8), MakeID(7),
                                            MakeID(6), MakeID(5), MakeID(4), MakeID(3)};
  EXPECT_EQ(parked, expected) << "document 2 lost its draft";
  session->focus(MakeID(2));
  EXPECT_FALSE(session->active());
}

TEST_F(CompositionSessionTest, ParkedDraftsAreListedNewestFirstAndCanMove) {
  using Parked = std::vector<CompositionSession::ParkedDraft>;
  const DocumentID a = MakeID(5), b = MakeID(6), target = MakeID(7);
  session->focus(a);
  type(U"sa");
  session->focus(b);
  type(U"ta");
  session->focus(target);
  EXPECT_EQ(session->parkedDrafts(), (Parked{{b, U"та"}, {a, U"са"}}));

  session->restoreDraft(a, target);
  EXPECT_FALSE(session->active()) << "the port still shows another document";
  // Once the port shows target, the draft from a moves there and becomes the focused draft, so it
  // leaves the parked list.
  port.id = target;
  session->restoreDraft(a, target);
  EXPECT_EQ(session->rendered(), U"са");
  EXPECT_TRUE(session->parkedDrafts().empty()) << "nothing is parked while a draft is focused";

  session->focus(MakeID(8));
  EXPECT_EQ(session->parkedDrafts(), (Parked{{target, U"са"}, {b, U"та"}}));
  session->literalOnly = true;
  EXPECT_TRUE(session->parkedDrafts().empty());
}

TEST_F(CompositionSessionTest, CandidatesAreGoodOnlyForTheStateTheyWereOfferedIn) {
  type(U"sa");
  EXPECT_TRUE(session->candidates().empty()) << "suggestions are off by default";
  session->suggestionsEnabled = true;
  const std::vector<Candidate> offered = session->candidates();
  std::vector<std::u32string> codes;
  for (const Candidate& candidate : offered) codes.push_back(candidate.entry.code);
  EXPECT_EQ(codes, (std::vector<std::u32string>{U"sau", U"sa", U"salem"}));

  session->focus(kDoc);
  EXPECT_EQ(session->candidates(), offered) << "focusing the focused document changes nothing";
  // Leaving and returning makes the earlier candidates stale, unlike refocusing the document that
  // already has focus.
  session->focus(kOther);
  session->focus(kDoc);
  EXPECT_FALSE(session->select(offered[0])) << "offered before a change of focus";
  EXPECT_TRUE(port.inserted.empty());

  ASSERT_EQ(session->candidates().size(), 3u) << "the draft stays after a refusal";
  // Index 1 is code sa, which is written as са.
  const Candidate fresh = session->candidates()[1];
  EXPECT_TRUE(session->select(fresh));
  EXPECT_EQ(port.written(), U"са");
  EXPECT_FALSE(session->active());
}

TEST_F(CompositionSessionTest, SelectReportsARefusedInsertion) {
  session->suggestionsEnabled = true;
  type(U"sa");
  const Candidate candidate = session->candidates()[0];
  port.answers = {kDoc, kOther};  // the client switches after the session's own check
  // select must report false even though its own document check passed.
  EXPECT_FALSE(session->select(candidate));
  EXPECT_TRUE(port.inserted.empty());
  EXPECT_EQ(session->rendered(), U"са") << "the draft stays";
}

TEST_F(CompositionSessionTest, AChangedScriptOrModeCommitsTheOldDraftFirst) {
  struct Case {
    Script script;
    InputMode mode;
    std::u32string expectedDraft;
  };
  const Case cases[] = {
      {Script::latin, InputMode::phonetic, U"a"},
      {Script::cyrillic, InputMode::direct, U"а"},
  };
  // Each case resets to Cyrillic phonetic with no drafts, types s, changes the configuration, then
  // types a. The old draft is written as с, and a starts a draft in the new configuration.
  for (const Case& c : cases) {
    session->configure(Script::cyrillic, InputMode::phonetic);
    session->clearDrafts();
    session->focus(kDoc);
    port.inserted.clear();
    type(U"s");
    session->configure(c.script, c.mode);
    type(U"a");
    EXPECT_EQ(port.written(), U"с");
    EXPECT_EQ(session->rendered(), c.expectedDraft);
  }
}

TEST_F(CompositionSessionTest, TheHundredAndTwentyNinthUnitStartsANewDraft) {
  // Fills the draft to kMaxDraftUnits; one more unit writes the full draft and starts a new draft
  // with that unit.
  for (std::size_t i = 0; i < CompositionSession::kMaxDraftUnits; ++i) session->typeUnit(U"a");
  EXPECT_TRUE(port.inserted.empty());
  session->typeUnit(U"s");
  EXPECT_EQ(port.written(), std::u32string(CompositionSession::kMaxDraftUnits, U'а'));
  EXPECT_EQ(session->rendered(), U"с");
}

TEST_F(CompositionSessionTest, ARefusedAutomaticCommitKeepsTheDraftAndDropsTheUnit) {
  type(U"s");
  // The port now shows another document, so the commit forced by the configuration change is
  // refused.
  port.id = kOther;
  session->configure(Script::latin, InputMode::phonetic);
  type(U"a");
  EXPECT_TRUE(port.inserted.empty());
  EXPECT_EQ(session->rendered(), U"с");
}

TEST_F(CompositionSessionTest, BoundariesWriteTheDraftWithTheSeparator) {
  session->configure(Script::arabic, InputMode::phonetic);
  type(U"sa");
  session->boundary(U",");
  EXPECT_EQ(port.inserted, (std::vector<std::u32string>{U"سا،"})) << "one piece, localised";
  EXPECT_FALSE(session->active());

  session->boundary(U"?");
  EXPECT_EQ(port.inserted.back(), U"؟") << "the session's script without a draft";
  session->configure(Script::cyrillic, InputMode::phonetic);
  session->boundary(U",");
  EXPECT_EQ(port.inserted.back(), U",");
}

TEST_F(CompositionSessionTest, BackspaceShortensTheDraftThenDeletesInTheDocument) {
  type(U"sa");
  // Backspace removes the last draft unit first; only when no draft is left does it reach the
  // document.
  session->backspace(false);
  EXPECT_EQ(session->rendered(), U"с");
  session->backspace(false);
  EXPECT_FALSE(session->active()) << "a draft with no units is gone";
  EXPECT_EQ(port.deletions, 0);
  session->backspace(false);
  EXPECT_EQ(port.deletions, 1);
}

TEST_F(CompositionSessionTest, ALiteralSessionWritesAnOldDraftBeforeNewText) {
  // Both ways of turning literal: the literalOnly flag and the literal input mode.
  const std::function<void()> turnLiteral[] = {
      [&] { session->literalOnly = true; },
      [&] { session->configure(Script::cyrillic, InputMode::literal); },
  };
  for (const auto& literal : turnLiteral) {
    session->literalOnly = false;
    session->configure(Script::cyrillic, InputMode::phonetic);
    port.inserted.clear();
    type(U"sa");
    literal();
    // The first literal unit writes the old draft са before x; the boundary and t then go straight
    // to the document, and no draft is kept.
    session->typeUnit(U"x");
    session->boundary(U" ");
    type(U"t");
    EXPECT_EQ(port.written(), U"саx t");
    EXPECT_FALSE(session->active());
  }
}

}  // namespace
}  // namespace ustin
