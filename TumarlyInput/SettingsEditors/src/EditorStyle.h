#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace tumarly::editor_style {

// Pixel sizes of the text roles the editors use.
inline constexpr int kTitle2Pixels = 20;
inline constexpr int kCalloutPixels = 13;
inline constexpr int kCaptionPixels = 11;
inline constexpr int kCaption2Pixels = 10;

inline QFont font(int pixels, QFont::Weight weight = QFont::Normal) {
  QFont f;
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

inline QFont monospaced(int pixels, QFont::Weight weight) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

}  // namespace tumarly::editor_style
