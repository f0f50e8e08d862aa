/*
 * Builds a window-modal sheet where the user drafts a public dictionary word in three fields and
 * exports it as a JSON file. Every edit re-runs valid() to enable Export; Export asks the
 * FileChooser for a save path, renders draft() through PublicWordSuggestion::line, writes it with
 * a json suffix and closes the sheet. A cancelled panel leaves the sheet open, and a failed render
 * or write shows an alert while keeping the typed text.
 */
#include "SettingsEditors/PublicWordSuggestionView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "EditorStyle.h"
#include "SettingsEditors/ExportFile.h"
#include "SettingsWindow/Alert.h"
#include "SettingsWindow/FileChooser.h"

namespace tumarly {

PublicWordSuggestionView::PublicWordSuggestionView(FileChooser& files, LocalText local,
                                                   QWidget* parent)
    : QDialog(parent), files_(files), local_(local) {
  setWindowModality(Qt::WindowModal);
  setFixedWidth(kWidth);
  setWindowTitle(
      local_("Suggest a public dictionary word", "建议加入公共词库", "Жалпы сөздікке сөз ұсыну"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(23, 23, 23, 23);
  stack->setSpacing(13);
  auto* title = new QLabel(windowTitle(), this);
  title->setFont(styledFont(TextStyle::title2, QFont::Bold));
  stack->addWidget(title);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  word_ = new QLineEdit(this);
  spelling_ = new QLineEdit(this);
  context_ = new QLineEdit(this);
  form->addRow(local_("Word or phrase", "词语或短语", "Сөз не тіркес"), word_);
  form->addRow(
      local_("Other spelling (optional)", "其他文字拼写（可选）", "Басқа емле (міндетті емес)"),
      spelling_);
  form->addRow(local_("Region or public source (optional)", "地区或公开出处（可选）",
                      "Өңір не ашық дереккөз (міндетті емес)"),
               context_);
  stack->addLayout(form);

  auto* note =
      new QLabel(local_("Review these fields before exporting a suggestion for human review.",
                        "核对填写的内容，再导出词条供人工审核。",
                        "Ұсынысты тексеруге экспорттамас бұрын мәтінді қарап шығыңыз."),
                 this);
  note->setWordWrap(true);
  note->setForegroundRole(QPalette::PlaceholderText);
  stack->addWidget(note);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  cancel_ = new QPushButton(local_("Cancel", "取消", "Бас тарту"), this);
  export_ =
      new QPushButton(local_("Export Suggestion…", "导出词条建议…", "Ұсынысты экспорттау…"), this);
  // Without auto-default, pressing Return in a field presses neither button, so an export only
  // starts from a click.
  cancel_->setAutoDefault(false);
  export_->setAutoDefault(false);
  row->addWidget(cancel_);
  row->addWidget(export_);
  stack->addLayout(row);

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(export_, &QPushButton::clicked, this, &PublicWordSuggestionView::exportSuggestion);
  // One handler for all three fields keeps the button in step with whichever field changed.
  for (QLineEdit* field : {word_, spelling_, context_}) {
    connect(field, &QLineEdit::textChanged, this, [this] { export_->setEnabled(valid()); });
  }
  // Sets the starting state, which with three empty fields leaves Export disabled.
  export_->setEnabled(valid());
}

// The fields go out as UTF-8 exactly as typed; no trimming happens here.
PublicWordSuggestion PublicWordSuggestionView::draft() const {
  return {word_->text().toStdString(), spelling_->text().toStdString(),
          context_->text().toStdString()};
}

void PublicWordSuggestionView::exportSuggestion() {
  // Guards direct calls, which bypass the disabled button.
  if (!valid()) return;
  const FileChooser::Request request{
      local_("Export Suggestion…", "导出词条建议…", "Ұсынысты экспорттау…"),
      QString::fromUtf8(kExportName),
      {QStringLiteral("JSON (*.json)")},
      {}};
  files_.chooseFileToSave(this, request, [this](const std::optional<QString>& path) {
    // No path means the panel was cancelled: the sheet stays open with its text.
    if (!path) return;
    // The line is rendered only after a path is chosen, from the fields as they are at that
    // moment.
    const std::optional<std::string> line = draft().line();
    if (!line) {
      showExportFailure();
      return;
    }
    // withSuffix gives the name a json suffix; a failed write keeps the sheet open for another
    // try.
    if (!ExportFile::write(ExportFile::withSuffix(*path, QStringLiteral("json")), *line)) {
      showExportFailure();
      return;
    }
    accept();
  });
}

void PublicWordSuggestionView::showExportFailure() {
  // exportFailed_ stays true until the alert is answered; the callback ignores which button closed
  // it.
  exportFailed_ = true;
  Alert alert;
  alert.title = local_("Could not export the suggestion", "无法导出词条建议",
                       "Ұсынысты экспорттау мүмкін болмады");
  alert.message = alert.title;
  alert.cancelButton = 0;
  alert_ = alert.show(this, [this](int) { exportFailed_ = false; });
}

}  // namespace tumarly
