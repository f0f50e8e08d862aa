// A push button that Return never presses: in a window-modal sheet Return in a line edit would
// otherwise press the first button and lose what was typed. Only a sheet's own default sets it.
#pragma once

class QPushButton;
class QString;
class QWidget;

namespace tumarly {

QPushButton* plainButton(const QString& text, QWidget* parent);

}  // namespace tumarly
