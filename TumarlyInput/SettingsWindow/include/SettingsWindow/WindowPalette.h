#pragma once

#include <QPalette>

#include "Appearance/DesktopAppearance.h"
#include "Appearance/TumarlyDesktopPalette.h"

namespace tumarly {

// A Qt palette for our windows from one of the ten-colour palettes: page is the window,
// surface the base of fields and cards, ink the text, muted the placeholder and disabled text,
// line the borders (mid), accent the highlight and the links, selection the alternate base.
QPalette windowPalette(const TumarlyDesktopPalette& palette);
inline QPalette windowPalette(const DesktopAppearance& appearance) {
  return windowPalette(appearance.palette);
}

// The same colours, every role set: a window of its own keeps them instead of inheriting the
// application's.
QPalette explicitPalette(const QPalette& palette);

}  // namespace tumarly
