#include "Feedback/ReportIssueWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "Feedback/IssueEditorWindow.h"
#include "Feedback/ReportIssueView.h"
#include "Online/IssueReport.h"
#include "Online/IssueReportForm.h"
#include "Settings/Preferences.h"
#include "SettingsWindow/Clipboard.h"
#include "SettingsWindow/WindowPalette.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly {
namespace {

std::unique_ptr<IssueReportForm> programForm(QObject* parent) {
  static DesktopClipboard clipboard;
  IssueReportForm::Options options;
  options.clipboard = [](const QString& text) { return clipboard.copy(text); };
  return std::make_unique<IssueReportForm>(platform::DefaultsStore::standard(), std::move(options),
                                           parent);
}

// The window follows the appearance chosen in the settings, as every window of ours does.
QPalette userPalette() {
  platform::DefaultsStore* store = platform::DefaultsStore::standard();
  const AppearanceMode mode = store ? Preferences::load(*store).appearance : AppearanceMode::system;
  return windowPalette(DesktopAppearance::forMode(mode));
}

}  // namespace

ReportIssueWindow& ReportIssueWindow::shared() {
  // Made on first use and kept for the whole process: a send may end after every window.
  static ReportIssueWindow* holder = new ReportIssueWindow();
  return *holder;
}

ReportIssueWindow::ReportIssueWindow(MakeForm makeForm, QObject* parent)
    : QObject(parent), makeForm_(makeForm ? std::move(makeForm) : MakeForm(programForm)) {}

ReportIssueWindow::~ReportIssueWindow() {
  if (window_) {
    window_->disconnect(this);
    delete window_;
  }
}

void ReportIssueWindow::show() {
  if (!window_) {
    // 2. A new form reads the stored draft, category, language and pending report again.
    form_ = makeForm_(nullptr);
    auto* window = new IssueEditorWindow(*form_, this, palette ? palette() : userPalette());
    connect(window, &QObject::destroyed, this, &ReportIssueWindow::windowDestroyed);
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = window->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      window->move(frame.topLeft());
    }
    window_ = window;
  }
  // 1, 3. Shown in front, as the active window.
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool ReportIssueWindow::sendingBody(const std::string& body) const {
  return std::any_of(sends_.begin(), sends_.end(),
                     [&](const Send& send) { return send.body == body; });
}

void ReportIssueWindow::startSend(IssueReportForm& form) {
  if (form.sending()) return;
  const std::string body = form.report().body();
  if (sendingBody(body)) return;
  IssueReportForm* sender = &form;
  // Watched before the send starts: a send can end at once.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(
      sender, &IssueReportForm::sendFinished, this, [this, sender, connection](bool delivered) {
        disconnect(*connection);
        const auto mine = [&](const Send& s) { return s.form == sender; };
        sends_.erase(std::remove_if(sends_.begin(), sends_.end(), mine), sends_.end());
        // A form whose window closed is done now.
        const auto closed = std::find_if(closing_.begin(), closing_.end(),
                                         [&](const auto& kept) { return kept.get() == sender; });
        if (closed != closing_.end()) {
          closed->release()->deleteLater();
          closing_.erase(closed);
        }
        Q_EMIT sendEnded(delivered);
      });
  sends_.push_back({sender, body});
  form.send();
  if (!form.sending()) {
    // Refused before any request (an over-size body): nothing is under way.
    disconnect(*connection);
    sends_.erase(std::remove_if(sends_.begin(), sends_.end(),
                                [&](const Send& s) { return s.form == sender; }),
                 sends_.end());
  }
}

void ReportIssueWindow::windowDestroyed() {
  // Closing does not stop a send: its form stays until the send ends.
  if (form_) {
    if (form_->sending()) {
      closing_.push_back(std::move(form_));
    } else {
      // The window's widgets may still be going down around it.
      form_.release()->deleteLater();
    }
  }
  Q_EMIT windowClosed();
}

}  // namespace tumarly
