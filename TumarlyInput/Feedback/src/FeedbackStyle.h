#pragma once

#include <QPalette>

#include "SettingsWindow/Alert.h"
#include "SettingsWindow/TextStyle.h"
#include "SettingsWindow/WindowPalette.h"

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
// The button that stands out: accent fill, text in the highlight's ink.
void prominent(QPushButton* button);

}  // namespace tumarly
