#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tumarly {

// The user's appearance setting; the raw values are what the preferences store.
enum class AppearanceMode { system, light, dark };

inline constexpr std::array<AppearanceMode, 3> kAllAppearanceModes = {
    AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};

std::string_view rawValue(AppearanceMode mode);
// Nothing for any text but the three raw values.
std::optional<AppearanceMode> appearanceModeFromRaw(std::string_view raw);

// The two appearances of the desktop.
enum class SystemAppearance { light, dark };

// The appearance the setting imposes: nothing for `system` (inherit the desktop's).
std::optional<SystemAppearance> imposedAppearance(AppearanceMode mode);

// `light` false, `dark` true, `system` whether the given appearance is the dark one.
bool usesDarkPalette(AppearanceMode mode, SystemAppearance systemAppearance);

// The desktop's appearance now: its colour scheme where one can be read, light otherwise.
SystemAppearance currentSystemAppearance();

// Whether the desktop asks for increased contrast (read afresh on each call).
bool increasesContrast();

}  // namespace tumarly
