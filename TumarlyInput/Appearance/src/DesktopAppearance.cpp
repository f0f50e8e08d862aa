/*
 * Picks the light or dark palette from the appearance mode and the current desktop appearance, and
 * reads a palette field as a colour.
 */
#include "Appearance/DesktopAppearance.h"

namespace tumarly {

DesktopAppearance DesktopAppearance::forMode(AppearanceMode mode) {
  return {usesDarkPalette(mode, currentSystemAppearance()) ? TumarlyDesktopPalette::dark
                                                           : TumarlyDesktopPalette::light};
}

QColor DesktopAppearance::color(std::uint32_t TumarlyDesktopPalette::*field) const {
  return paletteColor(palette.*field);
}

}  // namespace tumarly
