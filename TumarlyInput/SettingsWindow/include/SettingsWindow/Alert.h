#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

namespace tumarly {

// A window-modal alert over a window of ours, shown with open() (never exec(): no event loop
// may run inside the input method's). The callback gets the index of the pressed button in
// `buttons`, or -1 when the alert was dismissed without one.
struct Alert {
  enum class Kind { information, warning, critical, question };

  // The failure alerts' one button reads the same in every language.
  static constexpr const char* kOkButton = "OK";

  Kind kind = Kind::warning;
  QString title;
  QString message;
  // Left to right as the desktop orders them; the first is the default. Empty: just "OK".
  QStringList buttons;
  // Pressed by Esc; -1 for none.
  int cancelButton = -1;
  // The button that destroys something (shown as such by the desktop); -1 for none.
  int destructiveButton = -1;

  // The alert stays owned by `parent` and deletes itself once answered.
  QMessageBox* show(QWidget* parent, std::function<void(int button)> done = {}) const;
};

// An alert as desktops here show one: its title as the bold first line inside, its message
// under it, both in the colours of the window it belongs to.
void dressAlert(QMessageBox* alert, const QWidget* owner);

}  // namespace tumarly
