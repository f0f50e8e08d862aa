#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tumarly::testing {

// Runs the tests with Qt drawing offscreen, GSettings keeping its values in memory and a home
// and XDG folders of their own (user fonts, caches and configuration stay out), so they never read
// or change the desktop of whoever runs them. `Application` is the Qt application class the tests
// need.
template <typename Application>
int runTestsOnPrivateDesktop(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "tumarly-desktop-XXXXXX").string();
  if (::mkdtemp(home.data()) == nullptr) return 1;
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    qputenv(name, QByteArray::fromStdString(home));
  }
  qputenv("GSETTINGS_BACKEND", "memory");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  int status = 0;
  {
    Application application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return status;
}

// Writes GNOME's settings into the in-memory backend the code under test reads; every key it
// can write is reset when it goes out of scope.
class GnomeSettings {
 public:
  GnomeSettings()
      : interface_(g_settings_new("org.gnome.desktop.interface")),
        accessibility_(g_settings_new("org.gnome.desktop.a11y.interface")) {}
  ~GnomeSettings() {
    g_settings_reset(interface_, "color-scheme");
    g_settings_reset(interface_, "gtk-theme");
    g_settings_reset(interface_, "enable-animations");
    g_settings_reset(accessibility_, "high-contrast");
    g_object_unref(interface_);
    g_object_unref(accessibility_);
  }
  GnomeSettings(const GnomeSettings&) = delete;
  GnomeSettings& operator=(const GnomeSettings&) = delete;

  void colorScheme(const char* value) { g_settings_set_string(interface_, "color-scheme", value); }
  void gtkTheme(const char* value) { g_settings_set_string(interface_, "gtk-theme", value); }
  void highContrast(bool on) { g_settings_set_boolean(accessibility_, "high-contrast", on); }
  void animations(bool on) { g_settings_set_boolean(interface_, "enable-animations", on); }

 private:
  GSettings* interface_;
  GSettings* accessibility_;
};

}  // namespace tumarly::testing
