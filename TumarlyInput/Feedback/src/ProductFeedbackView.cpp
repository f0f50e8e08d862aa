/*
 * Builds the Product Improvement page and keeps it in step with the metrics store and the online
 * client. The constructor reads participation and sharing from ProductMetrics once into enabled_
 * and sharing_, lays out the widgets and wires them. From then on refresh() derives every switch,
 * row and status label from those two flags and from DesktopOnline's metric status, and it reruns
 * whenever that status changes. Turning a switch on opens a question alert and writes the store
 * only on confirmation. Turning it off writes the store and stops delivery at once. The report
 * sheet and the export both read ProductMetrics::currentReport().
 */
#include "Feedback/ProductFeedbackView.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "Feedback/ReportIssueWindow.h"
#include "FeedbackStyle.h"
#include "Online/DesktopOnline.h"
#include "Online/ProductMetrics.h"
#include "SettingsWindow/Alert.h"
#include "SettingsWindow/FileChooser.h"
#include "SettingsWindow/PlainButton.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/TextStyle.h"

namespace tumarly {
namespace {

// A word-wrapped label in the muted colour, used for the explanatory text under the switches.
QLabel* note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  secondary(label);
  return label;
}

// Writes the text as UTF-8 through a temporary file moved into place.
bool writeAtomically(const QString& path, const std::string& text) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, so any failure before commit leaves whatever already
  // lies at path untouched.
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto size = static_cast<qint64>(text.size());
  // A short write counts as a failure. cancelWriting makes sure the partial temporary is dropped
  // rather than moved into place.
  if (file.write(text.data(), size) != size) {
    file.cancelWriting();
    return false;
  }
  // commit() moves the temporary into place and also reports whether the earlier writes succeeded.
  return file.commit();
}

}  // namespace

QWidget* ProductFeedbackView::page(SettingsModel& model, QWidget* parent) {
  // Without metrics or an online client the page is left blank, so the view is never built with
  // those services null. openReport and host are left unset here and get their defaults in the
  // constructor.
  if (!model.metrics() || !model.online()) return new QWidget(parent);
  Services services;
  services.metrics = model.metrics();
  services.online = model.online();
  services.fileChooser = &model.fileChooser();
  return new ProductFeedbackView(std::move(services), parent);
}

ProductFeedbackView::ProductFeedbackView(Services services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      copy_(ProductFeedbackCopy::of(DictationCopy::userLanguage())) {
  // Fills the defaults for unset services: the shared report window, and the host from
  // DesktopOnline::serviceHost().
  if (!services_.openReport) services_.openReport = [] { ReportIssueWindow::shared().show(); };
  if (services_.host.isEmpty()) services_.host = DesktopOnline::serviceHost();
  // Read from the store once.
  enabled_ = services_.metrics->isEnabled();
  sharing_ = services_.metrics->isSharing();

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kSpacing);
  stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);

  // 1. The problem report button.
  problemButton_ = plainButton(copy_.problemButton, this);
  stack->addWidget(problemButton_, 0, Qt::AlignLeading);

  // 2. The participation group.
  auto* group = new QGroupBox(this);
  auto* inner = new QVBoxLayout(group);
  inner->setContentsMargins(kGroupPadding, kGroupPadding, kGroupPadding, kGroupPadding);
  inner->setSpacing(kGroupSpacing);
  participation_ = new QCheckBox(copy_.participationSwitch, group);
  inner->addWidget(participation_);
  participationNote_ = note(copy_.participationNote, group);
  inner->addWidget(participationNote_);
  sharingSwitch_ = new QCheckBox(copy_.sharingSwitch, group);
  inner->addWidget(sharingSwitch_);
  // The note takes services_.host after the defaulting above, so it must be built after those
  // lines.
  sharingNote_ =
      note(ProductFeedbackCopy::sharingNote(DictationCopy::userLanguage(), services_.host), group);
  inner->addWidget(sharingNote_);

  // The preview/export row and the send row are separate widgets, so refresh() can disable or hide
  // each one as a whole.
  reportRow_ = new QWidget(group);
  auto* reportLayout = new QHBoxLayout(reportRow_);
  reportLayout->setContentsMargins(0, 0, 0, 0);
  previewButton_ = plainButton(copy_.previewButton, reportRow_);
  exportButton_ = plainButton(copy_.exportButton, reportRow_);
  reportLayout->addWidget(previewButton_);
  reportLayout->addWidget(exportButton_);
  reportLayout->addStretch(1);
  inner->addWidget(reportRow_);

  sendRow_ = new QWidget(group);
  auto* sendLayout = new QHBoxLayout(sendRow_);
  sendLayout->setContentsMargins(0, 0, 0, 0);
  sendButton_ = plainButton(copy_.sendButton, sendRow_);
  // Starts empty and is filled by refresh() from deliveryText(). Turning wrapping off keeps the
  // status on the same line as the button.
  deliveryStatus_ = note(QString(), sendRow_);
  deliveryStatus_->setWordWrap(false);
  sendLayout->addWidget(sendButton_);
  sendLayout->addWidget(deliveryStatus_);
  sendLayout->addStretch(1);
  inner->addWidget(sendRow_);
  stack->addWidget(group);

  connect(problemButton_, &QPushButton::clicked, this, [this] { services_.openReport(); });
  // A switch shows the page's value until the change is confirmed.
  connect(participation_, &QCheckBox::clicked, this, [this](bool checked) {
    // By the time clicked fires the box has already flipped. refresh() puts it back to the page's
    // value, so a box being turned on stays unchecked until its alert is confirmed, and a box
    // being turned off is made real by the call that follows.
    refresh();
    changeParticipation(checked);
  });
  connect(sharingSwitch_, &QCheckBox::clicked, this, [this](bool checked) {
    refresh();
    changeSharing(checked);
  });
  connect(previewButton_, &QPushButton::clicked, this, &ProductFeedbackView::showReport);
  connect(exportButton_, &QPushButton::clicked, this, &ProductFeedbackView::exportReport);
  connect(sendButton_, &QPushButton::clicked, this, [this] { services_.online->send(true); });
  // Every status change from the client re-derives the page. That is how the send button's
  // enablement and the status text follow an upload.
  connect(services_.online, &DesktopOnline::metricStatusChanged, this,
          &ProductFeedbackView::refresh);
  refresh();
}

QMessageBox* ProductFeedbackView::alert() const { return alert_; }
QDialog* ProductFeedbackView::reportSheet() const { return sheet_; }

void ProductFeedbackView::refresh() {
  participation_->setChecked(enabled_);
  sharingSwitch_->setChecked(sharing_);
  // Sharing depends on participation: with enabled_ false, the sharing switch and the report row
  // are disabled. The send row shows only while sharing_ is true.
  sharingSwitch_->setEnabled(enabled_);
  reportRow_->setEnabled(enabled_);
  sendRow_->setVisible(sharing_);
  // While the status is checking the button is disabled, so Send Now cannot be pressed again
  // during that state.
  sendButton_->setEnabled(services_.online->metricStatus() != DesktopOnline::Status::checking);
  deliveryStatus_->setText(deliveryText());
}

QString ProductFeedbackView::deliveryText() const {
  switch (services_.online->metricStatus()) {
    case DesktopOnline::Status::checking:
      return copy_.sending;
    case DesktopOnline::Status::unavailable:
      return copy_.sendFailed;
    case DesktopOnline::Status::sent:
      return copy_.sent;
    case DesktopOnline::Status::empty:
      return copy_.nothingToSend;
    // Idle and current show no text, so the label is empty before any send and after
    // stopDelivery().
    case DesktopOnline::Status::idle:
    case DesktopOnline::Status::current:
      break;
  }
  return {};
}

void ProductFeedbackView::stopDelivery() {
  // Cancels first, then resets the status to idle, so the next refresh() shows no text left over
  // from the stopped upload.
  services_.online->cancelDelivery();
  services_.online->setMetricStatus(DesktopOnline::Status::idle);
}

void ProductFeedbackView::changeParticipation(bool value) {
  if (value) {
    // Does nothing if participation is already on or an alert is showing, so repeated clicks
    // cannot stack alerts.
    if (enabled_ || (alert_ && alert_->isVisible())) return;
    Alert alert;
    alert.kind = Alert::Kind::question;
    alert.title = copy_.participationTitle;
    alert.message = copy_.participationMessage;
    // Cancel first: Return never opts anyone in.
    alert.buttons = {copy_.cancel, copy_.participationConfirm};
    alert.cancelButton = 0;
    // The callback runs with the chosen button's index. Only index 1, the confirm, writes the
    // store and the flag. alert_ is a QPointer and reads null once the alert is deleted.
    alert_ = alert.show(this, [this](int button) {
      if (button != 1) return;
      services_.metrics->setEnabled(true);
      enabled_ = true;
      refresh();
    });
    dressAlert(alert_, this);
    return;
  }
  // Off takes effect at once: counts, sharing and any pending batch go.
  services_.metrics->setEnabled(false);
  stopDelivery();
  // Both flags drop together, so refresh() unchecks both switches, disables the sharing switch and
  // hides the send row.
  sharing_ = false;
  enabled_ = false;
  refresh();
}

void ProductFeedbackView::changeSharing(bool value) {
  if (value) {
    // Needs participation on, sharing off and no alert open; otherwise the click is ignored.
    if (!enabled_ || sharing_ || (alert_ && alert_->isVisible())) return;
    Alert alert;
    alert.kind = Alert::Kind::question;
    alert.title = copy_.sharingTitle;
    alert.message = copy_.sharingMessage;
    alert.buttons = {copy_.cancel, copy_.sharingConfirm};
    alert.cancelButton = 0;
    alert_ = alert.show(this, [this](int button) {
      if (button != 1) return;
      services_.metrics->setSharing(true);
      // Reads sharing back from the store rather than assuming true, so the switch shows what the
      // store actually holds.
      sharing_ = services_.metrics->isSharing();
      refresh();
    });
    dressAlert(alert_, this);
    return;
  }
  // Stops sharing in the store and any upload at once. Participation stays as it is.
  services_.metrics->setSharing(false);
  stopDelivery();
  sharing_ = false;
  refresh();
}

void ProductFeedbackView::showReport() {
  // Only one sheet at a time: while one is visible, a further call leaves it as it is.
  if (sheet_ && sheet_->isVisible()) return;
  auto* sheet = new QDialog(this);
  // Deleted once closed; sheet_ then reads null, so the next call builds a fresh sheet with the
  // report as it is then.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setWindowTitle(copy_.reportTitle);
  sheet->setFixedSize(kSheetWidth, kSheetHeight);
  auto* stack = new QVBoxLayout(sheet);
  stack->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
  stack->setSpacing(kSheetSpacing);
  auto* title = new QLabel(copy_.reportTitle, sheet);
  title->setFont(textFont(TextStyle::headline));
  stack->addWidget(title);
  // Exactly what would leave the machine now: a pending batch's line, not the live counts.
  auto* text = new QPlainTextEdit(sheet);
  text->setReadOnly(true);
  text->setFont(monospaced(TextStyle::body));
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // With no report available the sheet shows empty text, because value_or supplies an empty
  // string.
  text->setPlainText(QString::fromStdString(services_.metrics->currentReport().value_or("")));
  stack->addWidget(text, 1);
  auto* done = new QPushButton(copy_.reportDone, sheet);
  done->setAutoDefault(true);
  done->setDefault(true);
  stack->addWidget(done, 0, Qt::AlignTrailing);
  connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
  // A window of its own does not take the page's colours by itself.
  sheet->setPalette(explicitPalette(palette()));
  sheet_ = sheet;
  // open() shows the sheet window-modally and returns at once. Done accepts it, which closes it
  // and, through WA_DeleteOnClose, deletes it.
  sheet->open();
  done->setFocus();
}

void ProductFeedbackView::exportReport() {
  // Export needs participation; the row is disabled otherwise, and this also stops calls made
  // directly.
  if (!enabled_) return;
  FileChooser::Request request;
  request.title = copy_.exportButton;
  request.suggestedName = QString::fromLatin1(ProductFeedbackCopy::kExportName);
  request.nameFilters = {QStringLiteral("JSON (*.json)")};
  // The chooser may answer after the page is gone, so the callback holds a QPointer and checks it
  // before using any member.
  QPointer<ProductFeedbackView> self(this);
  services_.fileChooser->chooseFileToSave(this, request, [self](std::optional<QString> path) {
    // 2. Cancelled, or the page is gone.
    if (!self || !path) return;
    // 3, 4. A location was confirmed: a report that cannot be made is a failed export too.
    const std::optional<std::string> report = self->services_.metrics->currentReport();
    // Success ends quietly. A missing report and a failed write both fall through to the warning
    // alert.
    if (report && writeAtomically(*path, *report)) return;
    Alert alert;
    alert.kind = Alert::Kind::warning;
    alert.title = self->copy_.exportFailedTitle;
    alert.buttons = {QString::fromLatin1(ProductFeedbackCopy::kOk)};
    alert.cancelButton = 0;
    // Shown without a callback: its single OK button only closes it.
    self->alert_ = alert.show(self);
    dressAlert(self->alert_, self);
  });
}

}  // namespace tumarly
