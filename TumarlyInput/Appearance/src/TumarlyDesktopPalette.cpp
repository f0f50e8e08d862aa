/*
 * Turns a 0xRRGGBB value into an opaque QColor, ignoring the top byte.
 */
#include "Appearance/TumarlyDesktopPalette.h"

namespace tumarly {

QColor paletteColor(std::uint32_t rgb) {
  return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace tumarly
