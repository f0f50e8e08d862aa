#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace platform {

enum class ColorScheme { light, dark };

// The desktop's colour scheme: GNOME's "color-scheme" when it states a preference, else the
// lightness of the application palette's window colour (which follows the Qt or GTK theme);
// nothing when neither can be read (no GUI application, no preference).
std::optional<ColorScheme> desktopColorScheme();

// Whether the desktop asks for increased contrast: GNOME's accessibility "high-contrast" key, or a
// high-contrast GTK theme. Qt has no such setting of its own.
bool desktopIncreasesContrast();

// Calls `changed` on the main loop whenever the desktop's appearance settings change (colour
// scheme, theme, contrast), for as long as it lives.
class DesktopAppearanceWatch {
 public:
  explicit DesktopAppearanceWatch(std::function<void()> changed);
  ~DesktopAppearanceWatch();
  DesktopAppearanceWatch(const DesktopAppearanceWatch&) = delete;
  DesktopAppearanceWatch& operator=(const DesktopAppearanceWatch&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the desktop asks for less motion: GNOME's "enable-animations" switched off.
bool desktopReducesMotion();

}  // namespace platform
