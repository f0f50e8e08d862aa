#pragma once

#include <QPalette>
#include <QWidget>

namespace tumarly {

class IssueReportForm;
class ReportIssueView;
class ReportIssueWindow;

// The window around the form: a top-level widget that deletes itself when closed. Qt's text
// editors take Ctrl+A, C, V, X and Z themselves, so no key needs routing here.
class IssueEditorWindow final : public QWidget {
  Q_OBJECT

 public:
  // The palette is the window's from the start, so every part is drawn in it.
  IssueEditorWindow(IssueReportForm& form, ReportIssueWindow* holder, const QPalette& palette);

  ReportIssueView* view() const { return view_; }

 private:
  ReportIssueView* view_ = nullptr;
};

}  // namespace tumarly
