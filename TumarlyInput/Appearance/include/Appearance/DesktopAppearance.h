#pragma once

#include <QColor>
#include <cstdint>

#include "Appearance/AppearanceMode.h"
#include "Appearance/TumarlyDesktopPalette.h"

namespace tumarly {

// One palette, handed to the views that colour themselves with it.
struct DesktopAppearance {
  TumarlyDesktopPalette palette = TumarlyDesktopPalette::light;

  // The palette the setting calls for on the desktop as it is now.
  static DesktopAppearance forMode(AppearanceMode mode);

  // One of the palette's fields, for example `color(&TumarlyDesktopPalette::accent)`.
  QColor color(std::uint32_t TumarlyDesktopPalette::*field) const;

  friend bool operator==(const DesktopAppearance&, const DesktopAppearance&) = default;
};

}  // namespace tumarly
