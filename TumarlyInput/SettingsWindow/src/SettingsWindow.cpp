/*
 * Keeps one settings window per process. show builds a view with a new model and a copy of the
 * registered page factories, or brings the open one forward. When the view is deleted on close,
 * windowWillClose clears the pointer and calls onClosed, so the next show builds afresh.
 */
#include "SettingsWindow/SettingsWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/SettingsView.h"

namespace tumarly {

SettingsWindow& SettingsWindow::shared() {
  // Created on first use and never deleted, so it stays valid to the end of the program.
  static SettingsWindow* const instance = new SettingsWindow;
  return *instance;
}

void SettingsWindow::setPage(SettingsSection section, SettingsPageFactory factory) {
  // A later call for the same section replaces the earlier factory.
  pages_[section] = std::move(factory);
}

const SettingsPageFactory* SettingsWindow::page(SettingsSection section) const {
  const auto found = pages_.find(section);
  // Returns nullptr both for an absent section and for one registered with an empty factory.
  return found == pages_.end() || !found->second ? nullptr : &found->second;
}

void SettingsWindow::show(bool preview) {
  // 1. A window made with a fresh model, or the open one as it is.
  if (!window_) {
    std::unique_ptr<SettingsModel> model =
        makeModel ? makeModel(preview) : SettingsModel::make(preview);
    // pages_ is copied here, so a setPage after this does not reach an open window.
    auto* view = new SettingsView(std::move(model), pages_);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QString::fromUtf8(kTitle));
    if (const auto icon = SettingsView::artwork(QStringLiteral("TumarlyIcon")))
      view->setWindowIcon(QIcon(*icon));
    view->setMinimumSize(kMinimumWidth, kMinimumHeight);
    view->resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(0, 0), view->size());
      frame.moveCenter(screen->availableGeometry().center());
      view->move(frame.topLeft());
    }
    QObject::connect(view, &QObject::destroyed, [this] { windowWillClose(); });
    window_ = view;
  }
  // 2., 3. To the front, as the active window.
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void SettingsWindow::windowWillClose() {
  window_ = nullptr;
  if (onClosed) onClosed();
}

}  // namespace tumarly
