#pragma once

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
  IssueEditorWindow(IssueReportForm& form, ReportIssueWindow* holder);

  ReportIssueView* view() const { return view_; }

 private:
  ReportIssueView* view_ = nullptr;
};

}  // namespace tumarly
