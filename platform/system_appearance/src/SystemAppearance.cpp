/*
 * Answers desktop appearance questions from GNOME settings first, with the Qt palette as fallback,
 * and relays GNOME setting changes to a std::function for as long as a DesktopAppearanceWatch
 * lives.
 */
#include "platform/system_appearance/SystemAppearance.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QString>

#include "GnomeInterfaceSettings.h"

namespace platform {
namespace {

// A window colour darker than the middle of the lightness scale means a dark theme.
constexpr int kDarkWindowLightness = 128;

}  // namespace

std::optional<ColorScheme> desktopColorScheme() {
  if (const auto scheme = gnome::interfaceString("color-scheme")) {
    if (*scheme == "prefer-dark") return ColorScheme::dark;
    if (*scheme == "prefer-light") return ColorScheme::light;
  }
  // Without a QGuiApplication there is no palette to read; a GNOME value such as "default" also
  // reaches this fallback.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
  const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
  // Lightness runs 0 to 255: a window of 0x202020 gives 32, so dark.
  return window.lightness() < kDarkWindowLightness ? ColorScheme::dark : ColorScheme::light;
}

bool desktopIncreasesContrast() {
  if (gnome::accessibilityBoolean("high-contrast").value_or(false)) return true;
  const auto theme = gnome::interfaceString("gtk-theme");
  return theme && QString::fromStdString(*theme).contains(u"HighContrast", Qt::CaseInsensitive);
}

struct DesktopAppearanceWatch::State {
  std::function<void()> changed;
  gnome::Watch watch;
};

DesktopAppearanceWatch::DesktopAppearanceWatch(std::function<void()> changed)
    : state_(std::make_unique<State>()) {
  state_->changed = std::move(changed);
  state_->watch =
      gnome::watch([](void* data) { static_cast<State*>(data)->changed(); }, state_.get());
}

DesktopAppearanceWatch::~DesktopAppearanceWatch() { gnome::unwatch(state_->watch); }

bool desktopReducesMotion() { return !gnome::interfaceBoolean("enable-animations").value_or(true); }

}  // namespace platform
