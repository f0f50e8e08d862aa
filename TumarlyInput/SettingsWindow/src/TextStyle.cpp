/*
 * Gives each text style a font scaled from the application font, so the design's relative sizes
 * hold at whatever body size the desktop uses. It also builds plain and fixed-width fonts and link
 * markup.
 */
#include "SettingsWindow/TextStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QWidget>
#include <cmath>

namespace tumarly {
namespace {

struct StyleRow {
  TextStyle style;
  int points;
  QFont::Weight weight;
};

// The design's sizes, with body at kDesignBodyPixels.
constexpr StyleRow kStyles[] = {
    {TextStyle::largeTitle, 26, QFont::Normal}, {TextStyle::title, 22, QFont::Normal},
    {TextStyle::title2, 17, QFont::Normal},     {TextStyle::title3, 15, QFont::Normal},
    {TextStyle::headline, 13, QFont::DemiBold}, {TextStyle::body, 13, QFont::Normal},
    {TextStyle::callout, 12, QFont::Normal},    {TextStyle::subheadline, 11, QFont::Normal},
    {TextStyle::footnote, 10, QFont::Normal},   {TextStyle::caption, 10, QFont::Normal},
    {TextStyle::caption2, 10, QFont::Normal},
};

const StyleRow& rowOf(TextStyle style) {
  for (const StyleRow& row : kStyles)
    if (row.style == style) return row;
  // A style missing from the table falls back to row 5, body.
  return kStyles[5];
}

}  // namespace

QFont textFont(TextStyle style) { return textFont(style, QGuiApplication::font()); }

QFont textFont(TextStyle style, const QFont& applicationFont) {
  const StyleRow& row = rowOf(style);
  const int body = std::max(1, QFontInfo(applicationFont).pixelSize());
  QFont font = applicationFont;
  // For a 16 px application font and a kDesignBodyPixels of 13, title's 22 becomes lround(22 × 16
  // / 13) = 27 px; the floor of 1 keeps very small results usable as a pixel size.
  font.setPixelSize(std::max(1, int(std::lround(double(row.points) * body / kDesignBodyPixels))));
  font.setWeight(row.weight);
  return font;
}

// This function and monospacedFont both apply points as a pixel size.
QFont systemFont(int points, QFont::Weight weight) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(points);
  font.setWeight(weight);
  return font;
}

QFont monospacedFont(int points, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(points);
  font.setWeight(weight);
  return font;
}

QString linkText(const QString& text, const QString& href, const QWidget& widget) {
  // href and text are HTML-escaped, and the colour is the widget's Link role written as #rrggbb.
  return QStringLiteral("<a href=\"%1\" style=\"color: %2;\">%3</a>")
      .arg(href.toHtmlEscaped(), widget.palette().color(QPalette::Link).name(QColor::HexRgb),
           text.toHtmlEscaped());
}

}  // namespace tumarly
