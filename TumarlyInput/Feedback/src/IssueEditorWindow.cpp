#include "Feedback/IssueEditorWindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Feedback/ReportIssueCopy.h"
#include "Feedback/ReportIssueView.h"

namespace tumarly {

IssueEditorWindow::IssueEditorWindow(IssueReportForm& form, ReportIssueWindow* holder,
                                     const QPalette& palette)
    : QWidget(nullptr, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setPalette(palette);
  // The title follows the system's language; the form inside follows its own.
  setWindowTitle(ReportIssueCopy::windowTitle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  view_ = new ReportIssueView(form, holder, this);
  layout->addWidget(view_);
  // The window opens to be written in.
  view_->editor()->setFocus();
}

}  // namespace tumarly
