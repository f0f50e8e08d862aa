/*
 * Builds a QPalette for a test window from the light or dark desktop palette. appearanceFor picks
 * the palette, and applyPalette copies eight of its colours into Qt's colour roles over the
 * window's current palette. Roles it does not set keep their values, and ink serves window text,
 * text and button text alike.
 */
#pragma once
// Stand-in until the settings window's palette is merged.
#include <QPalette>
#include <QWidget>

#include "Appearance/DesktopAppearance.h"

namespace tumarly::testing {

inline DesktopAppearance appearanceFor(bool dark) {
  return {dark ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light};
}

inline void applyPalette(QWidget& window, bool dark) {
  const DesktopAppearance look = appearanceFor(dark);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, look.color(&TumarlyDesktopPalette::page));
  palette.setColor(QPalette::WindowText, look.color(&TumarlyDesktopPalette::ink));
  palette.setColor(QPalette::Base, look.color(&TumarlyDesktopPalette::surface));
  palette.setColor(QPalette::Text, look.color(&TumarlyDesktopPalette::ink));
  palette.setColor(QPalette::Button, look.color(&TumarlyDesktopPalette::key));
  palette.setColor(QPalette::ButtonText, look.color(&TumarlyDesktopPalette::ink));
  palette.setColor(QPalette::PlaceholderText, look.color(&TumarlyDesktopPalette::muted));
  palette.setColor(QPalette::Highlight, look.color(&TumarlyDesktopPalette::accent));
  window.setPalette(palette);
}

}  // namespace tumarly::testing
