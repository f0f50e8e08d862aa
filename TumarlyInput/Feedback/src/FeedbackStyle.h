#pragma once

#include <QPalette>

#include "SettingsWindow/TextStyle.h"

class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tumarly {

// A text style's size and weight in the desktop's fixed-width face.
QFont monospaced(TextStyle style);
// Secondary text: the palette's muted colour.
void secondary(QWidget* label);
// The editor inside a thin rounded outline in the palette's line colour; the outline is what
// goes into a layout.
QWidget* outlineEditor(QPlainTextEdit* editor, int cornerRadius, QWidget* parent);
// The same colours, every role set: a window of its own keeps them instead of inheriting the
// application's.
QPalette explicitPalette(const QPalette& palette);
// An alert as desktops here show one: its title as the bold first line inside, its message
// under it, both in the colours of the window it belongs to.
void dressAlert(QMessageBox* alert, const QWidget* owner);
// The button that stands out: accent fill, text in the highlight's ink.
void prominent(QPushButton* button);

}  // namespace tumarly
