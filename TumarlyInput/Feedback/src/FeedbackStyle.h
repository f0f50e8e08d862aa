#pragma once

#include "SettingsWindow/TextStyle.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tumarly {

// A text style's size and weight in the desktop's fixed-width face.
QFont monospaced(TextStyle style);
// Secondary text: the palette's muted colour.
void secondary(QWidget* label);
// A thin rounded outline in the palette's line colour, kept in step with the palette.
void outlineEditor(QPlainTextEdit* editor, int cornerRadius);
// The button that stands out: accent fill, text in the highlight's ink.
void prominent(QPushButton* button);

}  // namespace tumarly
