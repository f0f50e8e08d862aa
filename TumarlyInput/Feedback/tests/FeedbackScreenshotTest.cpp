/*
 * Screenshot tests that render the feedback page, its report sheet and alerts, and the
 * problem-report form in several languages with light and dark palettes. Each shot is saved as a
 * PNG in the configured folder and fails on any problem testing::textProblems finds with text
 * fitting. The first test drives a ProductFeedbackView over an in-memory store and metrics with
 * sharing on. The second builds the report window from ReportWindowParts with a stored form
 * language and draft.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Appearance/DesktopAppearance.h"
#include "Feedback/IssueEditorWindow.h"
#include "Feedback/ProductFeedbackView.h"
#include "Feedback/ReportIssueView.h"
#include "FeedbackFixture.h"
#include "Online/DesktopOnline.h"
#include "Online/ProductMetrics.h"
#include "SettingsWindow/WindowPalette.h"
#include "SettingsWindowTesting/FakeFileChooser.h"
#include "SettingsWindowTesting/ScreenshotCheck.h"

namespace tumarly {
namespace {

// The folder comes from TUMARLY_SCREENSHOT_DIR, which must be defined when this test is built.
const QString kFolder = QStringLiteral(TUMARLY_SCREENSHOT_DIR);

struct Language {
  const char* locale;
  const char* name;
};
// locale goes into LANGUAGE; name only appears in the screenshot file names.
constexpr Language kLanguages[] = {{"en", "en"}, {"zh_CN", "zh"}, {"kk_KZ", "kk"}};

QPalette paletteFor(bool dark) {
  return windowPalette(dark ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light);
}

void expectTextsFit(QWidget* root, const QString& name) {
  for (const std::string& problem : testing::textProblems(root))
    ADD_FAILURE() << name.toStdString() << ": " << problem;
}

// The widget is shown, sized and given a pass of events before capture, so the layout has settled
// when the shot and the fit check run.
void shoot(QWidget* widget, const QString& name) {
  widget->show();
  widget->adjustSize();
  QCoreApplication::processEvents();
  EXPECT_TRUE(testing::saveScreenshot(widget, kFolder, name + ".png")) << name.toStdString();
  expectTextsFit(widget, name);
}

// Fixed labels, with installed always true and uptime always 100, keep the shots the same from run
// to run.
ProductMetrics::ReportLabels labels() {
  ProductMetrics::ReportLabels labels;
  labels.buildVersion = "7";
  labels.osMajor = 12;
  labels.dictationWorkerInstalled = [] { return true; };
  labels.uptime = [] { return 100.0; };
  return labels;
}

TEST(FeedbackScreenshots, ThePageItsAlertsAndTheReportSheetInEveryLanguageLightAndDark) {
  for (const Language& language : kLanguages) {
    qputenv("LANGUAGE", language.locale);
    for (bool dark : {false, true}) {
      const QString suffix = QStringLiteral("%1-%2").arg(language.name, dark ? "dark" : "light");
      // A new in-memory store for each language and palette, so no choice made in one pass carries
      // into the next.
      platform::DefaultsStore store = platform::DefaultsStore::inMemory();
      ProductMetrics metrics(&store, labels());
      metrics.setEnabled(true);
      metrics.setSharing(true);
      // One recorded event gives the page some collected data to show.
      metrics.record({ProductMetrics::Event::dictationInserted}, std::nullopt);
      DesktopOnline online(metrics, nullptr);
      online.setMetricStatus(DesktopOnline::Status::unavailable);
      testing::FakeFileChooser files;
      QWidget host;
      host.setPalette(paletteFor(dark));
      host.setAutoFillBackground(true);
      host.setFixedWidth(706);
      auto* layout = new QVBoxLayout(&host);
      layout->setContentsMargins(22, 22, 22, 22);
      ProductFeedbackView::Services services;
      services.metrics = &metrics;
      services.online = &online;
      services.fileChooser = &files;
      services.openReport = [] {};
      auto* view = new ProductFeedbackView(services, &host);
      layout->addWidget(view);
      shoot(&host, "feedback-page-" + suffix);

      view->showReport();
      ASSERT_NE(view->reportSheet(), nullptr);
      shoot(view->reportSheet(), "feedback-report-" + suffix);
      view->reportSheet()->close();

      // The two confirmations, asked of a page that has neither yet.
      view->changeSharing(false);
      // Participation is turned off and on again so the confirmation alert asserted next appears.
      view->changeParticipation(false);
      view->changeParticipation(true);
      ASSERT_NE(view->alert(), nullptr);
      shoot(view->alert(), "feedback-alert-participate-" + suffix);
      // The button is found by its translated text, so the press fails when the confirmation text
      // does not match the shown alert.
      ASSERT_TRUE(testing::press(
          view->alert(),
          ProductFeedbackCopy::of(DictationCopy::userLanguage()).participationConfirm));
      // waitFor polls for up to kWaitMs before failing.
      ASSERT_TRUE(testing::waitFor([&] { return view->alert() == nullptr; }));
      view->changeSharing(true);
      ASSERT_NE(view->alert(), nullptr);
      shoot(view->alert(), "feedback-alert-share-" + suffix);
      view->alert()->close();
      ASSERT_TRUE(testing::waitFor([&] { return view->alert() == nullptr; }));

      // The chooser answers with a path in a folder that does not exist, and the test then asserts
      // that an alert appears.
      files.answers.push_back(QStringLiteral("/nonexistent/folder/Tumarly-Product-Report.json"));
      view->exportReport();
      ASSERT_NE(view->alert(), nullptr);
      shoot(view->alert(), "feedback-alert-export-" + suffix);
      view->alert()->close();
    }
  }
  // Put back to English so later tests do not run in the last locale.
  qputenv("LANGUAGE", "en");
}

struct FormSample {
  const char* code;
  const char* draft;
};
constexpr FormSample kForms[] = {
    {"en", "The second candidate for \"qazaq\" is spelt wrong."},
    {"zh", "输入 qazaq 时第二个候选写错了。"},
    {"kk", "«qazaq» үшін екінші нұсқа қате жазылған."},
    {"ar", "«qazaq» ٴۇشىن ەكىنشى نۇسقا قاتە جازىلعان."},
};

// The environment stays English, so only the stored form language changes between shots.
TEST(FeedbackScreenshots, TheFormInItsFourLanguagesLightAndDark) {
  qputenv("LANGUAGE", "en");
  for (const FormSample& sample : kForms) {
    for (bool dark : {false, true}) {
      const QString name =
          QStringLiteral("report-form-%1-%2").arg(sample.code, dark ? "dark" : "light");
      testing::ReportWindowParts parts;
      // Set before show, because show builds the window with the holder's palette.
      parts.holder->palette = [dark] { return paletteFor(dark); };
      // Stored before show, since the new form reads its language and draft when show creates it.
      parts.store->setString(IssueReportForm::kLanguageKey, sample.code);
      parts.store->setString("issueDraftText", sample.draft);
      parts.holder->show();
      IssueEditorWindow* window = parts.holder->window();
      ReportIssueView* view = window->view();
      // Only the "ar" sample is expected to be laid out right to left.
      EXPECT_EQ(view->layoutDirection(),
                std::string(sample.code) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
      // The copied notice shows what a line under the form looks like.
      view->copyButton()->click();
      shoot(window, name);
      // The view's width is fixed at kWidth, so a longer translation has to wrap rather than widen
      // the form.
      EXPECT_EQ(view->width(), ReportIssueView::kWidth) << name.toStdString();
    }
  }
}

}  // namespace
}  // namespace tumarly
