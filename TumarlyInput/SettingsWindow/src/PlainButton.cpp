/*
 * Creates a push button that is never default or auto-default, so Return in a dialog leaves it
 * alone.
 */
#include "SettingsWindow/PlainButton.h"

#include <QPushButton>

namespace tumarly {

QPushButton* plainButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace tumarly
