/*
 * Converts the appearance setting to and from the text the preferences store, and resolves it
 * against the desktop: light and dark impose themselves, while system defers to the colour scheme
 * the platform layer reports.
 */
#include "Appearance/AppearanceMode.h"

#include "platform/system_appearance/SystemAppearance.h"

namespace tumarly {

std::string_view rawValue(AppearanceMode mode) {
  switch (mode) {
    case AppearanceMode::system:
      return "system";
    case AppearanceMode::light:
      return "light";
    case AppearanceMode::dark:
      return "dark";
  }
  // Reached only for a value outside the three enumerators, which falls back to system.
  return "system";
}

std::optional<AppearanceMode> appearanceModeFromRaw(std::string_view raw) {
  for (AppearanceMode mode : kAllAppearanceModes) {
    if (rawValue(mode) == raw) return mode;
  }
  return std::nullopt;
}

std::optional<SystemAppearance> imposedAppearance(AppearanceMode mode) {
  switch (mode) {
    case AppearanceMode::light:
      return SystemAppearance::light;
    case AppearanceMode::dark:
      return SystemAppearance::dark;
    case AppearanceMode::system:
      break;
  }
  return std::nullopt;
}

bool usesDarkPalette(AppearanceMode mode, SystemAppearance systemAppearance) {
  // For example, system on a dark desktop imposes nothing, so the desktop's dark is used and the
  // result is true.
  return imposedAppearance(mode).value_or(systemAppearance) == SystemAppearance::dark;
}

SystemAppearance currentSystemAppearance() {
  return platform::desktopColorScheme() == platform::ColorScheme::dark ? SystemAppearance::dark
                                                                       : SystemAppearance::light;
}

bool increasesContrast() { return platform::desktopIncreasesContrast(); }

}  // namespace tumarly
