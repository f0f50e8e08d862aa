#include "SettingsWindow/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tumarly {

bool DesktopClipboard::copy(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(text, QClipboard::Clipboard);
  // An X clipboard without an owner to hand the text to keeps nothing.
  return clipboard->text(QClipboard::Clipboard) == text;
}

QString DesktopClipboard::text() const {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

}  // namespace tumarly
