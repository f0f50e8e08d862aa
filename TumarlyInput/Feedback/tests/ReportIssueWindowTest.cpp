/*
 * Exercises the report-a-problem window through ReportWindowParts. It supplies a holder that shows
 * the window, a store, a fake clipboard, preferred languages and a local test service, plus
 * restart() to begin a new run over the same store. The tests cover choosing the form's language
 * and storing that choice, and a reopened window reading back the stored draft, category and
 * language. They also cover the editor's keys with draft saving, the limits on the description,
 * copying, and sending with its receipt, failure notice and idempotency key. Held responses let a
 * test close the window or restart while a send is still under way, then release the answer with
 * answerDeferred().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include "Feedback/IssueEditorWindow.h"
#include "Feedback/ReportIssueView.h"
#include "FeedbackFixture.h"
#include "Online/IssueReport.h"
#include "Online/PendingIssue.h"

namespace tumarly {
namespace {

using online_test::Response;
using testing::ReportWindowParts;
using testing::waitFor;

// Shows the window through the holder and returns its view. While a window is open, showing again
// returns the same one (checked in the reopen test).
ReportIssueView& openView(ReportWindowParts& parts) {
  parts.holder->show();
  return *parts.holder->window()->view();
}

// Appends at the end of the editor, so each call extends whatever text is already there.
void type(ReportIssueView& view, const QString& text) {
  view.editor()->setFocus();
  view.editor()->moveCursor(QTextCursor::End);
  view.editor()->insertPlainText(text);
}

// Reads the undelivered-report record under its key. A missing entry gives nullopt; otherwise the
// bytes are read as characters and decoded.
std::optional<PendingIssue> storedPending(platform::DefaultsStore& store) {
  const auto bytes = store.data(PendingIssue::kKey);
  if (!bytes) return std::nullopt;
  return PendingIssue::decode(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// A service that answers every report with a receipt, or holds each answer until told.
Response receipt(int n) {
  // A 201 whose body is the fixture's receipt for n. The sent-report test expects the receipt line
  // to show that body trimmed.
  Response response;
  response.status = 201;
  response.body = testing::receiptBody(n);
  return response;
}
// Deferred response: the service keeps it until answerDeferred() releases it.
Response held(Response later) {
  Response response;
  response.mode = Response::Mode::deferred;
  response.later = std::make_shared<Response>(std::move(later));
  return response;
}
// A server error with the default body.
Response failure() {
  Response response;
  response.status = 500;
  return response;
}

// Each row maps one preferred language to the heading, layout direction and picker label the form
// must show. Only the first row is right to left, and "de" gets the English texts.
TEST(ReportIssueWindow, TheFormLanguageFollowsTheFirstPreferredLanguageUntilOneIsPicked) {
  qputenv("LANGUAGE", "en");
  struct Row {
    const char* preferred;
    const char* heading;
    Qt::LayoutDirection direction;
    const char* picker;
  } rows[] = {
      {"kk-Arab-CN", "ماسەلەنى حابارلاۋ", Qt::RightToLeft, "توتە جازۋ"},
      {"kk-KZ", "Мәселені хабарлау", Qt::LeftToRight, "Қазақша"},
      {"zh-Hans", "反馈问题", Qt::LeftToRight, "简体中文"},
      {"de", "Report a Problem", Qt::LeftToRight, "English"},
  };
  for (const Row& row : rows) {
    ReportWindowParts parts;
    // Fresh parts for each row: a single preferred language and no stored choice.
    parts.languages = {row.preferred};
    ReportIssueView& view = openView(parts);
    EXPECT_EQ(view.heading()->text(), QString::fromUtf8(row.heading)) << row.preferred;
    EXPECT_EQ(view.layoutDirection(), row.direction) << row.preferred;
    EXPECT_EQ(view.languagePicker()->currentText(), QString::fromUtf8(row.picker)) << row.preferred;
    // Only the window's title keeps the system's language.
    EXPECT_EQ(parts.holder->window()->windowTitle(), QStringLiteral("Report a Problem…"))
        << row.preferred;
  }
}

TEST(ReportIssueWindow, PickingALanguageSwitchesEveryLabelAtOnceAndIsStored) {
  qputenv("LANGUAGE", "en");
  ReportWindowParts parts;
  ReportIssueView& view = openView(parts);
  const int arabic = view.languagePicker()->findData("ar");
  ASSERT_GE(arabic, 0);
  view.languagePicker()->setCurrentIndex(arabic);
  // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the handler
  // the way a user's pick would.
  Q_EMIT view.languagePicker()->activated(arabic);
  // The stored value is the item's data, not its shown text.
  EXPECT_EQ(parts.store->string(IssueReportForm::kLanguageKey).value_or(""), "ar");
  EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
  // The "ar" choice shows the same heading as the first language row above, laid out right to
  // left.
  EXPECT_EQ(view.heading()->text(), QString::fromUtf8("ماسەلەنى حابارلاۋ"));
  EXPECT_EQ(view.categoryLabel()->text(), QString::fromUtf8("سانات"));
  EXPECT_EQ(view.question()->text(), QString::fromUtf8("نە بولدى؟ قانداي ناتيجە كۇتتىڭىز؟"));
  EXPECT_EQ(view.categoryPicker()->itemText(0), QString::fromUtf8("نۇسقا نە ەملە"));
  EXPECT_EQ(view.copyButton()->text(), QString::fromUtf8("پىكىردى كوشىرۋ"));
  EXPECT_EQ(view.sendButton()->text(), QString::fromUtf8("پىكىر جىبەرۋ"));
  // The editor's accessible name follows the question label in the chosen language.
  EXPECT_EQ(view.editor()->accessibleName(), view.question()->text());
  EXPECT_EQ(parts.holder->window()->windowTitle(), QStringLiteral("Report a Problem…"));
  // No choice goes back to following the system.
  for (int i = 0; i < view.languagePicker()->count(); ++i)
    EXPECT_FALSE(view.languagePicker()->itemData(i).toString().isEmpty());
}

TEST(ReportIssueWindow, ShowingAgainBringsTheSameWindowAndAReopenedOneReadsTheStoredForm) {
  ReportWindowParts parts;
  ReportIssueView& view = openView(parts);
  IssueEditorWindow* first = parts.holder->window();
  type(view, "the candidate is wrong");
  const int layout = view.categoryPicker()->findData("layout");
  view.categoryPicker()->setCurrentIndex(layout);
  Q_EMIT view.categoryPicker()->activated(layout);
  // The kk choice is stored here and read back by the reopened window below.
  Q_EMIT view.languagePicker()->activated(view.languagePicker()->findData("kk"));

  // Showing while the window is open keeps the same window and its draft.
  parts.holder->show();
  EXPECT_EQ(parts.holder->window(), first);
  EXPECT_EQ(first->view()->editor()->toPlainText(), "the candidate is wrong");

  // Closing clears the holder's window only later, hence the wait.
  first->close();
  EXPECT_TRUE(waitFor([&] { return parts.holder->window() == nullptr; }));
  ReportIssueView& again = openView(parts);
  EXPECT_NE(parts.holder->window(), nullptr);
  EXPECT_EQ(again.editor()->toPlainText(), "the candidate is wrong");
  EXPECT_EQ(again.categoryPicker()->currentData().toString(), "layout");
  EXPECT_EQ(again.languagePicker()->currentData().toString(), "kk");
  // A reopened form starts with no notice and no receipt.
  EXPECT_TRUE(again.notice()->isHidden());
  EXPECT_TRUE(again.receiptLine()->isHidden());
}

TEST(ReportIssueWindow, TheEditorTakesTheStandardEditingKeys) {
  ReportWindowParts parts;
  ReportIssueView& view = openView(parts);
  // Activates the window so the key events reach the focused editor. The clipboard is cleared so
  // the last check sees only what these keys put there.
  parts.holder->window()->activateWindow();
  QPlainTextEdit* editor = view.editor();
  editor->setFocus();
  QApplication::clipboard()->clear();
  // The steps run in order and build on each other: "salem"; select all, copy, End, paste gives
  // "salemsalem"; select all and cut gives ""; undo gives "salemsalem" back.
  struct Step {
    std::function<void()> keys;
    const char* text;
    const char* why;
  } steps[] = {
      {[&] { QTest::keyClicks(editor, "salem"); }, "salem", "typing"},
      {[&] {
         QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
         QTest::keyClick(editor, Qt::Key_End);
         QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
       },
       "salemsalem", "Ctrl+A, Ctrl+C, then Ctrl+V at the end"},
      {[&] {
         QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
       },
       "", "Ctrl+X cuts the selection"},
      {[&] { QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); }, "salemsalem",
       "Ctrl+Z undoes the cut"},
  };
  for (const Step& step : steps) {
    step.keys();
    EXPECT_EQ(editor->toPlainText(), QString::fromUtf8(step.text)) << step.why;
    // The default "?" makes a missing key fail, even for the step that expects an empty draft.
    EXPECT_EQ(parts.store->string(IssueReport::kDraftKey).value_or("?"), step.text)
        << "the stored draft follows: " << step.why;
  }
  // Holds the cut text, which replaced the earlier copy of the same text.
  EXPECT_EQ(QApplication::clipboard()->text(), "salemsalem");
}

TEST(ReportIssueWindow, ADescriptionOfOnlySpaceCannotBeSentOrCopiedAndALongOneIsCut) {
  ReportWindowParts parts;
  ReportIssueView& view = openView(parts);
  // Only spaces, newlines and a tab: neither send nor copy is enabled.
  type(view, " \n\t \n");
  EXPECT_FALSE(view.sendButton()->isEnabled());
  EXPECT_FALSE(view.copyButton()->isEnabled());

  // Two one-byte letters, then three-byte ones: the cut at 3,997 bytes falls inside one.
  view.editor()->clear();
  // 2 + 1400 × 3 = 4,202 UTF-8 bytes. A cut at 3,997 keeps 2 + 1,331 whole characters (3,995
  // bytes) plus two bytes of the next. Those two bytes end the text as U+FFFD, which takes three
  // bytes, giving 3,998 in all, within the 4,000 checked.
  const QString pasted = "ab" + QString(1400, QChar(0x4E2D));
  type(view, pasted);
  const QByteArray kept = view.editor()->toPlainText().toUtf8();
  EXPECT_LE(kept.size(), 4000);
  EXPECT_TRUE(view.editor()->toPlainText().endsWith(QChar(0xFFFD)));
  // The stored draft is the cut text, not what was pasted.
  EXPECT_EQ(parts.store->string(IssueReport::kDraftKey).value_or(""), kept.toStdString());
  EXPECT_FALSE(view.notice()->isHidden());
  EXPECT_EQ(view.notice()->text(), "The description is too long.");
}

TEST(ReportIssueWindow, CopyPutsTheReportOnTheClipboardOnlyWhenItTakesIt) {
  ReportWindowParts parts;
  ReportIssueView& view = openView(parts);
  // Surrounding spaces are typed on purpose: the copied text ends with the trimmed description
  // after a blank line.
  type(view, "  the layout  ");
  view.copyButton()->click();
  EXPECT_EQ(parts.clipboard.contents.toStdString(), view.form().report().copyText());
  EXPECT_TRUE(parts.clipboard.contents.endsWith("\n\nthe layout"));
  EXPECT_EQ(view.notice()->text(), "Feedback copied.");

  ReportWindowParts refused;
  // A clipboard that refuses the text: the view must show no notice.
  refused.clipboard.accepts = false;
  ReportIssueView& other = openView(refused);
  type(other, "the layout");
  other.copyButton()->click();
  EXPECT_TRUE(other.notice()->isHidden()) << "a refused copy shows nothing";
}

TEST(ReportIssueWindow, ASentReportShowsItsReceiptUntilTheUserTypesAgain) {
  ReportWindowParts parts;
  parts.service.setHandler([](const online_test::Request&) { return receipt(1); });
  ReportIssueView& view = openView(parts);
  type(view, "dictation stops");
  // Built by versionText from the form's version and the fixture's values.
  EXPECT_EQ(view.versionLine()->text(),
            ReportIssueView::versionText(view.form().report().version, 12, "cyrillic"));
  view.sendButton()->click();
  // While sending, both the description and the button are locked.
  EXPECT_FALSE(view.editor()->isEnabled()) << "the description is locked while it goes";
  EXPECT_FALSE(view.sendButton()->isEnabled());
  EXPECT_EQ(view.sendButton()->text(), "Sending…");
  ASSERT_TRUE(waitFor([&] { return !view.form().sending(); }));
  ASSERT_EQ(parts.service.requests().size(), 1u);
  EXPECT_EQ(parts.service.requests()[0].path, "/desktop/v1/issues");
  EXPECT_FALSE(view.receiptLine()->isHidden());
  // The receipt line reads "Receipt", two spaces, then the trimmed receipt body.
  EXPECT_EQ(view.receiptLine()->text(), "Receipt  " + QString(testing::receiptBody(1)).trimmed());
  // Success empties the editor and leaves no undelivered record in the store.
  EXPECT_EQ(view.editor()->toPlainText(), "");
  EXPECT_FALSE(storedPending(*parts.store).has_value());
  // Any typing hides the receipt again.
  type(view, "x");
  EXPECT_TRUE(view.receiptLine()->isHidden());
}

TEST(ReportIssueWindow, AFailedSendKeepsTheDraftAndIsRetriedUnderTheSameKeyAfterARestart) {
  ReportWindowParts parts;
  // The first answer is held, as if the program were killed before it came.
  parts.service.setHandler([n = 0](const online_test::Request&) mutable {
    // n counts requests: the first gets a held failure, the second a plain failure, and any later
    // one receipt(3).
    return ++n == 1 ? held(failure()) : n == 2 ? failure() : receipt(3);
  });
  {
    // This first view is used only within the block; after restart() the window is opened anew.
    ReportIssueView& view = openView(parts);
    type(view, "the panel flickers");
    view.sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return parts.service.requests().size() == 1; }));
  }
  const QByteArray firstKey = parts.service.requests()[0].header("Idempotency-Key");
  // 36 characters, the length of a UUID in its text form.
  ASSERT_EQ(firstKey.size(), 36);
  // Restarts while the first request is still held. The draft and its key must come back from the
  // store.
  parts.restart();

  ReportIssueView& view = openView(parts);
  EXPECT_EQ(view.editor()->toPlainText(), "the panel flickers");
  // The second request fails at once: the same key is reused, and the draft and the failure notice
  // stay.
  view.sendButton()->click();
  ASSERT_TRUE(waitFor([&] { return !view.form().sending(); }));
  ASSERT_EQ(parts.service.requests().size(), 2u);
  EXPECT_EQ(parts.service.requests()[1].header("Idempotency-Key"), firstKey);
  EXPECT_EQ(view.notice()->text(), "Could not send. Your draft is saved. Retry or copy it.");
  EXPECT_EQ(view.editor()->toPlainText(), "the panel flickers");

  // The third request gets the receipt, still under the first run's key.
  view.sendButton()->click();
  ASSERT_TRUE(waitFor([&] { return !view.form().sending(); }));
  ASSERT_EQ(parts.service.requests().size(), 3u);
  EXPECT_EQ(parts.service.requests()[2].header("Idempotency-Key"), firstKey);
  EXPECT_FALSE(view.receiptLine()->isHidden());
  // The first run's answer, still held, is a failure: it changes nothing when it comes.
  parts.service.answerDeferred();
}

TEST(ReportIssueWindow, ASendThatEndsAfterItsWindowClosedStillEmptiesTheDraftAndThePending) {
  ReportWindowParts parts;
  parts.service.setHandler([](const online_test::Request&) { return held(receipt(1)); });
  ReportIssueView& view = openView(parts);
  type(view, "words are missing");
  view.sendButton()->click();
  ASSERT_TRUE(waitFor([&] { return parts.service.requests().size() == 1; }));
  parts.holder->window()->close();
  ASSERT_TRUE(waitFor([&] { return parts.holder->window() == nullptr; }));
  // After the window is gone, the holder still tracks the one send under way.
  EXPECT_EQ(parts.holder->sendsUnderWay(), 1);
  ASSERT_TRUE(parts.service.answerDeferred());
  ASSERT_TRUE(waitFor([&] { return parts.holder->sendsUnderWay() == 0; }));
  // The key must exist and be empty; a missing key would read "?".
  EXPECT_EQ(parts.store->string(IssueReport::kDraftKey).value_or("?"), "");
  EXPECT_FALSE(storedPending(*parts.store).has_value());
}

TEST(ReportIssueWindow, TwoOverlappingSendsKeepTheNewerPendingReport) {
  ReportWindowParts parts;
  // The first request gets a held receipt, the second a held failure, and any later one
  // receipt(3).
  parts.service.setHandler([n = 0](const online_test::Request&) mutable {
    ++n;
    return n == 1 ? held(receipt(1)) : n == 2 ? held(failure()) : receipt(3);
  });
  ReportIssueView& first = openView(parts);
  type(first, "report A");
  first.sendButton()->click();
  ASSERT_TRUE(waitFor([&] { return parts.service.requests().size() == 1; }));
  parts.holder->window()->close();
  ASSERT_TRUE(waitFor([&] { return parts.holder->window() == nullptr; }));

  ReportIssueView& second = openView(parts);
  EXPECT_FALSE(second.form().sending()) << "a new form starts without a send";
  // The same report still going out cannot go again from here.
  EXPECT_FALSE(second.sendButton()->isEnabled());
  // Adding text makes this a different report from A, which enables sending.
  type(second, " and B");
  EXPECT_TRUE(second.sendButton()->isEnabled());
  second.sendButton()->click();
  ASSERT_TRUE(waitFor([&] { return parts.service.requests().size() == 2; }));
  const QByteArray keyA = parts.service.requests()[0].header("Idempotency-Key");
  const QByteArray keyB = parts.service.requests()[1].header("Idempotency-Key");
  // Each distinct report gets its own idempotency key.
  EXPECT_NE(keyA, keyB);

  // A is confirmed first: B's record must stay.
  ASSERT_TRUE(parts.service.answerDeferred());
  ASSERT_TRUE(waitFor([&] { return parts.holder->sendsUnderWay() == 0; }));
  // A's success must not clear the record, which now belongs to B.
  const auto pending = storedPending(*parts.store);
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(QByteArray::fromStdString(pending->id), keyB);
  EXPECT_EQ(second.editor()->toPlainText(), "report A and B") << "B's edited draft stays";
  EXPECT_EQ(second.notice()->text(), "Could not send. Your draft is saved. Retry or copy it.");

  // B again: the same key.
  second.sendButton()->click();
  ASSERT_TRUE(
      waitFor([&] { return parts.service.requests().size() == 3 && !second.form().sending(); }));
  EXPECT_EQ(parts.service.requests()[2].header("Idempotency-Key"), keyB);
}

}  // namespace
}  // namespace tumarly
