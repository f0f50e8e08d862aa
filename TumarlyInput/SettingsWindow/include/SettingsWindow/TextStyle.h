#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace tumarly {

// The text styles of the settings window, each a size relative to the application font's
// body size (so a desktop with larger text gets a larger window text) and a weight.
enum class TextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  body,
  callout,
  subheadline,
  footnote,
  caption,
  caption2,
};

// The body text's size in the window's design, in logical pixels; every style and every
// fixed size is scaled by the application font's size over this.
inline constexpr int kDesignBodyPixels = 13;

// A style's font: the application font scaled, with the style's weight.
QFont textFont(TextStyle style);
QFont textFont(TextStyle style, const QFont& applicationFont);

// The desktop's font at a size given in the design's points (a logical pixel each), with a
// weight: "the system font of 13 points, semibold".
QFont systemFont(int points, QFont::Weight weight = QFont::Normal);
// The desktop's monospaced font at a design size and weight.
QFont monospacedFont(int points, QFont::Weight weight = QFont::Normal);

// A link for a rich-text label, in the widget's link colour (Qt's own anchor colour ignores
// the palette); make it again when the palette changes.
QString linkText(const QString& text, const QString& href, const QWidget& widget);

}  // namespace tumarly
