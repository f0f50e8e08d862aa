/*
 * Drives the feedback settings page through its public widgets, with a real ProductMetrics over an
 * in-memory store, a DesktopOnline client aimed at the local test HTTPS service, and a fake file
 * chooser that the test answers. Each test builds a FeedbackPage and sets the metrics state first.
 * It then calls make(), so the view and the online client start from that state. The tests check
 * several behaviours: turning participation or sharing on waits for a confirming alert, while
 * turning either off acts at once. The preview and the export show the exact pending or current
 * report. The send row follows a held upload to its end.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Feedback/ProductFeedbackView.h"
#include "FeedbackFixture.h"
#include "Online/DesktopOnline.h"
#include "Online/ProductMetrics.h"
#include "SettingsWindowTesting/FakeFileChooser.h"

namespace tumarly {
namespace {

using online_test::Response;
using testing::press;
using testing::waitFor;

// Gives fixed report labels so that reports come out the same in every run. The build defaults to
// "7", which matches the currentBuild that make() gives DesktopOnline, and the worker and uptime
// callbacks return constants.
ProductMetrics::ReportLabels labels(std::string build = "7") {
  ProductMetrics::ReportLabels labels;
  labels.buildVersion = std::move(build);
  labels.osMajor = 12;
  labels.dictationWorkerInstalled = [] { return false; };
  labels.uptime = [] { return 100.0; };
  return labels;
}

// The page over a store of its own, the local HTTPS service and a chooser the test answers.
struct FeedbackPage {
  // Scratch folder for export targets. The unwritable case aims at a "missing" subfolder of it,
  // which is never created.
  QTemporaryDir folder;
  // Kept in memory, so tests read it back with snapshot() to see whether the metrics record
  // exists.
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  // Built in the constructor, before make(), so a test can enable, share and count before the view
  // exists.
  std::unique_ptr<ProductMetrics> metrics;
  online_test::TestService service;
  std::unique_ptr<DesktopOnline> online;
  testing::FakeFileChooser files;
  int reportsOpened = 0;
  // Declared last, so it is destroyed first, before the online client, metrics and chooser that
  // its services point at.
  std::unique_ptr<ProductFeedbackView> view;

  explicit FeedbackPage(std::string build = "7") {
    metrics = std::make_unique<ProductMetrics>(&store, labels(std::move(build)));
  }
  // Builds the online client before the view, because the view's services hold pointers to both.
  // Call it once per page, after any metrics setup that the view should start from.
  ProductFeedbackView& make() {
    DesktopOnline::Options options;
    options.service = service.base();
    options.extraAuthorities = online_test::TestCertificates::get().authority();
    options.currentBuild = 7;
    online = std::make_unique<DesktopOnline>(*metrics, &store, options);
    ProductFeedbackView::Services services;
    services.metrics = metrics.get();
    services.online = online.get();
    services.fileChooser = &files;
    // Captures the page; the view is a member of the page, so the callback never outlives it.
    services.openReport = [this] { ++reportsOpened; };
    // The sharing note must name this host (checked in the first test).
    services.host = "service.tumarly.example";
    view = std::make_unique<ProductFeedbackView>(std::move(services));
    return *view;
  }
  // Records one dictationInserted and one noSpeech event. Each call raises the counts, so the
  // current report changes.
  void count() {
    metrics->record({ProductMetrics::Event::dictationInserted, ProductMetrics::Event::noSpeech},
                    std::nullopt);
  }
};

TEST(ProductFeedbackView, TakingPartIsConfirmedFirstAndCancelWritesNothing) {
  qputenv("LANGUAGE", "en");
  FeedbackPage page;
  ProductFeedbackView& view = page.make();
  // Before taking part, sharing and preview are disabled and the send row is hidden.
  EXPECT_FALSE(view.sharingSwitch()->isEnabled()) << "no sharing without taking part";
  EXPECT_FALSE(view.previewButton()->isEnabled());
  EXPECT_TRUE(view.sendRow()->isHidden());

  view.participationSwitch()->click();
  ASSERT_NE(view.alert(), nullptr);
  EXPECT_EQ(view.alert()->windowTitle(), "Participate in this test?");
  EXPECT_FALSE(view.participationSwitch()->isChecked()) << "off until the alert is answered";
  ASSERT_TRUE(press(view.alert(), "Cancel"));
  EXPECT_FALSE(view.enabled());
  // Cancel writes no record: the store has no ProductMetrics::kKey entry at all.
  EXPECT_FALSE(page.store.snapshot().contains(ProductMetrics::kKey));

  // The answered alert may go only once the event loop runs, so this polls before clicking again.
  ASSERT_TRUE(waitFor([&] { return view.alert() == nullptr; })) << "the answered alert goes";
  view.participationSwitch()->click();
  ASSERT_NE(view.alert(), nullptr);
  ASSERT_TRUE(press(view.alert(), "Participate"));
  EXPECT_TRUE(view.participationSwitch()->isChecked());
  EXPECT_TRUE(page.metrics->isEnabled());
  // Confirming participation does not also turn sharing on.
  EXPECT_FALSE(page.metrics->isSharing());
  EXPECT_TRUE(view.sharingSwitch()->isEnabled());
  EXPECT_TRUE(view.previewButton()->isEnabled());
  EXPECT_TRUE(view.sharingNote()->text().contains("service.tumarly.example"));
}

TEST(ProductFeedbackView, SharingIsConfirmedStartsFromZeroAndStopsAtOnce) {
  qputenv("LANGUAGE", "en");
  FeedbackPage page;
  page.metrics->setEnabled(true);
  // Counting before make() means the report captured next holds non-zero counts from before
  // sharing.
  page.count();
  ProductFeedbackView& view = page.make();
  const auto counted = page.metrics->currentReport();
  ASSERT_TRUE(counted.has_value());

  view.sharingSwitch()->click();
  ASSERT_NE(view.alert(), nullptr);
  EXPECT_EQ(view.alert()->windowTitle(), "Share numeric summaries with Tumarly?");
  EXPECT_FALSE(view.sharingSwitch()->isChecked());
  ASSERT_TRUE(press(view.alert(), "Enable Sharing"));
  EXPECT_TRUE(view.sharing());
  EXPECT_FALSE(view.sendRow()->isHidden());

  // Preview shows the zeros that sharing started from.
  view.previewButton()->click();
  ASSERT_NE(view.reportSheet(), nullptr);
  auto* text = view.reportSheet()->findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText().toStdString(), page.metrics->currentReport().value_or(""));
  // Differs from the earlier counts, which shows that enabling sharing restarted them from zero.
  EXPECT_NE(text->toPlainText().toStdString(), *counted);
  view.reportSheet()->close();

  // Counts after sharing began, so that turning sharing off has something to keep (checked at the
  // end).
  page.count();
  // Turning off raises no alert: sharing() is already false right after the click.
  view.sharingSwitch()->click();
  EXPECT_FALSE(view.sharing());
  EXPECT_TRUE(page.metrics->isEnabled()) << "participation stays";
  EXPECT_TRUE(view.sendRow()->isHidden());
  EXPECT_TRUE(page.metrics->currentReport().has_value()) << "the counts stay";
}

TEST(ProductFeedbackView, ThePreviewShowsThePendingBatchNotTheCountsSince) {
  qputenv("LANGUAGE", "en");
  FeedbackPage page;
  page.metrics->setEnabled(true);
  page.metrics->setSharing(true);
  page.count();
  // The prepared batch is what would be sent. The two count() calls after it change only the
  // current counts, and the preview must still show this batch.
  const auto batch = page.metrics->prepareBatch(std::chrono::system_clock::now(), true);
  ASSERT_TRUE(batch.has_value());
  page.count();
  page.count();
  ProductFeedbackView& view = page.make();
  view.previewButton()->click();
  ASSERT_NE(view.reportSheet(), nullptr);
  EXPECT_EQ(view.reportSheet()->size(),
            QSize(ProductFeedbackView::kSheetWidth, ProductFeedbackView::kSheetHeight));
  auto* text = view.reportSheet()->findChild<QPlainTextEdit*>();
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText().toStdString(), batch->report);
  auto* done = view.reportSheet()->findChild<QPushButton*>();
  ASSERT_NE(done, nullptr);
  // The Done button is the default, so Return closes the sheet.
  EXPECT_TRUE(done->isDefault()) << "Return closes the sheet";
  done->click();
  EXPECT_TRUE(waitFor([&] { return view.reportSheet() == nullptr; }));
}

// One export scenario: writable picks a path in the scratch folder or in its missing subfolder,
// written is whether the file must exist afterwards, alert is whether the failure alert must show,
// and why labels the failures.
struct ExportCase {
  // Participation ends while the chooser is open: no report exists when the place is confirmed.
  bool leaveWhileChoosing;
  bool writable;
  bool written;
  bool alert;
  const char* why;
};

TEST(ProductFeedbackView, AnExportEitherWritesTheExactReportOrSaysItCouldNot) {
  qputenv("LANGUAGE", "en");
  // Three cases: a normal export writes the file with no alert; an unwritable folder writes
  // nothing and alerts; ending participation while the chooser is open writes nothing and alerts.
  const ExportCase cases[] = {
      {false, true, true, false, "the report, as it would be sent"},
      {false, false, false, true, "a folder that cannot be written"},
      {true, true, false, true, "a location was confirmed but no report can be made"},
  };
  for (const ExportCase& c : cases) {
    FeedbackPage page;
    page.metrics->setEnabled(true);
    page.count();
    ProductFeedbackView& view = page.make();
    const QString path = c.writable ? page.folder.filePath("Tumarly-Product-Report.json")
                                    : page.folder.filePath("missing/Tumarly-Product-Report.json");
    // A queued answer lets the chooser reply as soon as it is asked. In the leave case nothing is
    // queued, so the chooser waits and is answered only after participation is switched off.
    if (!c.leaveWhileChoosing) page.files.answers.push_back(path);
    view.exportButton()->click();
    if (c.leaveWhileChoosing) {
      page.metrics->setEnabled(false);
      ASSERT_TRUE(page.files.answer(path));
    }
    // Exactly one save dialog is asked for, with the suggested name and a single JSON filter.
    ASSERT_EQ(page.files.asked.size(), 1u);
    EXPECT_EQ(page.files.asked[0].kind, testing::FakeFileChooser::Kind::save);
    EXPECT_EQ(page.files.asked[0].request.suggestedName, "Tumarly-Product-Report.json");
    EXPECT_EQ(page.files.asked[0].request.nameFilters, QStringList{"JSON (*.json)"});
    EXPECT_EQ(QFile::exists(path), c.written) << c.why;
    if (c.written) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // The file holds the current report byte for byte.
      EXPECT_EQ(file.readAll().toStdString(), page.metrics->currentReport().value_or("")) << c.why;
    }
    ASSERT_EQ(view.alert() != nullptr, c.alert) << c.why;
    if (c.alert) {
      EXPECT_EQ(view.alert()->windowTitle(), "Could not export the report") << c.why;
      EXPECT_TRUE(press(view.alert(), "OK")) << c.why;
    }
  }
  // Cancelled: nothing at all.
  FeedbackPage page;
  page.metrics->setEnabled(true);
  ProductFeedbackView& view = page.make();
  // A nullopt answer stands for a cancelled chooser: there is no file and no alert.
  page.files.answers.push_back(std::nullopt);
  view.exportButton()->click();
  EXPECT_EQ(view.alert(), nullptr);
}

// Wraps a response as deferred: the service keeps it until answerDeferred() releases it, so the
// test can inspect the view while the request is in flight.
Response held(Response later) {
  Response response;
  response.mode = Response::Mode::deferred;
  response.later = std::make_shared<Response>(std::move(later));
  return response;
}
// A response with the given status and an empty body.
Response status(int code) {
  Response response;
  response.status = code;
  response.body.clear();
  return response;
}

TEST(ProductFeedbackView, SendNowShowsHowTheUploadGoes) {
  qputenv("LANGUAGE", "en");
  FeedbackPage page;
  page.metrics->setEnabled(true);
  page.metrics->setSharing(true);
  ProductFeedbackView& view = page.make();
  view.sendButton()->click();
  // With sharing on but nothing counted yet, sending reports that there is nothing new.
  EXPECT_EQ(view.deliveryStatus()->text(), "No new statistics");

  struct Step {
    Response answer;
    const char* text;
    const char* why;
  } steps[] = {
      {status(500), "Could not send. Will retry.", "a server error"},
      {status(200), "Could not send. Will retry.", "only 204 means delivered"},
      {status(204), "Sent", "delivered"},
  };
  for (const Step& step : steps) {
    // Counts before each step, so that every send has a new batch to carry.
    page.count();
    // The handler captures the step by reference; the step stays alive for the whole iteration in
    // which its request is answered.
    page.service.setHandler([&](const online_test::Request&) { return held(step.answer); });
    // The number of requests so far, so the wait below sees exactly this step's request arrive.
    const std::size_t before = page.service.requests().size();
    view.sendButton()->click();
    EXPECT_EQ(view.deliveryStatus()->text(), "Sending…") << step.why;
    // While the upload is held, the button is disabled, so a second send cannot start.
    EXPECT_FALSE(view.sendButton()->isEnabled()) << step.why;
    ASSERT_TRUE(waitFor([&] { return page.service.requests().size() == before + 1; }));
    ASSERT_TRUE(page.service.answerDeferred());
    // The text is checked only after delivery has stopped running, once the held answer has been
    // handled.
    ASSERT_TRUE(waitFor([&] { return !page.online->deliveryRunning(); })) << step.why;
    EXPECT_EQ(view.deliveryStatus()->text(), QString::fromUtf8(step.text)) << step.why;
    EXPECT_TRUE(view.sendButton()->isEnabled()) << step.why;
  }
}

TEST(ProductFeedbackView, SwitchingOffDuringAHeldUploadStopsItAtOnce) {
  qputenv("LANGUAGE", "en");
  // Runs once switching participation off and once switching sharing off.
  for (bool participation : {true, false}) {
    const char* why = participation ? "participation off" : "sharing off";
    FeedbackPage page;
    page.metrics->setEnabled(true);
    page.metrics->setSharing(true);
    page.count();
    ProductFeedbackView& view = page.make();
    page.service.setHandler([](const online_test::Request&) { return held(status(204)); });
    view.sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return page.service.requests().size() == 1; })) << why;
    (participation ? view.participationSwitch() : view.sharingSwitch())->click();
    EXPECT_EQ(view.alert(), nullptr) << "off needs no confirmation: " << why;
    EXPECT_FALSE(page.online->deliveryRunning()) << why;
    EXPECT_EQ(page.online->metricStatus(), DesktopOnline::Status::idle) << why;
    EXPECT_TRUE(view.sendRow()->isHidden()) << why;
    // Participation off removes the metrics record from the store, while sharing off keeps it;
    // hence contains() equals !participation.
    EXPECT_EQ(page.store.snapshot().contains(ProductMetrics::kKey), !participation) << why;
    // The service's late answer is ignored: nothing is marked sent.
    page.service.answerDeferred();
    QTest::qWait(200);
    EXPECT_EQ(page.online->metricStatus(), DesktopOnline::Status::idle) << why;
    EXPECT_FALSE(page.metrics->isSharing()) << why;
  }
}

TEST(ProductFeedbackView, TheProblemButtonOpensTheReportWindow) {
  FeedbackPage page;
  ProductFeedbackView& view = page.make();
  view.problemButton()->click();
  EXPECT_EQ(page.reportsOpened, 1);
  // No button on the page may be auto-default, so Return pressed on the page triggers none of
  // them.
  for (QPushButton* button : view.findChildren<QPushButton*>())
    EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
}

}  // namespace
}  // namespace tumarly
