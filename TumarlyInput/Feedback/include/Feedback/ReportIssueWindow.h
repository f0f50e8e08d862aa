#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Feedback/IssueEditorWindow.h"

namespace platform {
class DefaultsStore;
}

namespace tumarly {

class IssueReportForm;
class Clipboard;

// The program's one "Report a Problem" window. The holder lives as long as the process and owns
// every form's state, so a send that is still under way when its window closes ends against a
// live form and the store, never against a deleted widget. Main thread only.
class ReportIssueWindow final : public QObject {
  Q_OBJECT

 public:
  // Makes the form state of a new window; the program's reads the standard defaults store.
  using MakeForm = std::function<std::unique_ptr<IssueReportForm>(QObject* parent)>;

  static ReportIssueWindow& shared();

  explicit ReportIssueWindow(MakeForm makeForm = {}, QObject* parent = nullptr);
  ~ReportIssueWindow() override;

  // Opens the window with a new form, or brings the open one forward; then asks the desktop
  // to put it in front of every other window.
  void show();

  // The colours of a new window; the user's appearance setting when unset.
  std::function<QPalette()> palette;

  // The open window; null before the first show and after a close.
  IssueEditorWindow* window() const { return window_; }

  // Whether a send of exactly this body is under way, from any form: the same report must not
  // go out twice at once.
  bool sendingBody(const std::string& body) const;
  // How many sends are under way (of this window's form and of closed ones).
  int sendsUnderWay() const { return static_cast<int>(sends_.size()); }

 Q_SIGNALS:
  // A send ended; a later form may have to reread the stored draft.
  void sendEnded(bool delivered);
  void windowClosed();

 private:
  friend class ReportIssueView;
  // The form of the window that is open now starts a send.
  void startSend(IssueReportForm& form);
  void windowDestroyed();

  MakeForm makeForm_;
  QPointer<IssueEditorWindow> window_;
  // The open window's form; owned here, not by the window.
  std::unique_ptr<IssueReportForm> form_;
  struct Send {
    IssueReportForm* form;
    std::string body;
  };
  std::vector<Send> sends_;
  // Forms whose window closed while their send ran, kept until it ends.
  std::vector<std::unique_ptr<IssueReportForm>> closing_;
};

}  // namespace tumarly
