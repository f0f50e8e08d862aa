#include "tumarly_testing/PrivateDesktop.h"

#include <gio/gio.h>
#include <stdlib.h>

#include "tumarly_testing/TempFolder.h"

// Read by LeakSanitizer when a test program is built with it: fontconfig keeps a few blocks of
// its own configuration until exit, which is not a leak of the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace tumarly::testing {

PrivateDesktop::PrivateDesktop() : home_(std::make_unique<TempFolder>("desktop")) {
  if (!ready()) return;
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    ::setenv(name, home_->path().c_str(), 1);
  }
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

PrivateDesktop::~PrivateDesktop() = default;

bool PrivateDesktop::ready() const { return !home_->path().empty(); }

GnomeSettings::GnomeSettings()
    : interface_(g_settings_new("org.gnome.desktop.interface")),
      accessibility_(g_settings_new("org.gnome.desktop.a11y.interface")) {}

GnomeSettings::~GnomeSettings() {
  g_settings_reset(interface_, "color-scheme");
  g_settings_reset(interface_, "gtk-theme");
  g_settings_reset(interface_, "enable-animations");
  g_settings_reset(accessibility_, "high-contrast");
  g_object_unref(interface_);
  g_object_unref(accessibility_);
}

void GnomeSettings::colorScheme(const char* value) {
  g_settings_set_string(interface_, "color-scheme", value);
}
void GnomeSettings::gtkTheme(const char* value) {
  g_settings_set_string(interface_, "gtk-theme", value);
}
void GnomeSettings::highContrast(bool on) {
  g_settings_set_boolean(accessibility_, "high-contrast", on);
}
void GnomeSettings::animations(bool on) {
  g_settings_set_boolean(interface_, "enable-animations", on);
}

}  // namespace tumarly::testing
