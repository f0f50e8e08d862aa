#pragma once

#include <gio/gio.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include "Appearance/CandidateTypeface.h"

namespace tumarly::testing {

inline QString shareFile(const QString& name) {
  return QStringLiteral(TUMARLY_SHARE_DIR "/") + name;
}

// The bundle's fonts, registered once for the test program.
inline const RegisteredTypefaces& bundleTypefaces() {
  static const RegisteredTypefaces typefaces = registerCandidateFonts(shareFile("Fonts"));
  return typefaces;
}

inline QImage bundleLogo() { return QImage(shareFile("Images/TumarlyCandidateIcon.png")); }

// GNOME's settings in the in-memory backend, reset when the value goes out of scope.
class DesktopSettings {
 public:
  DesktopSettings()
      : interface_(g_settings_new("org.gnome.desktop.interface")),
        accessibility_(g_settings_new("org.gnome.desktop.a11y.interface")) {}
  ~DesktopSettings() {
    g_settings_reset(interface_, "color-scheme");
    g_settings_reset(accessibility_, "high-contrast");
    g_object_unref(interface_);
    g_object_unref(accessibility_);
  }
  DesktopSettings(const DesktopSettings&) = delete;
  DesktopSettings& operator=(const DesktopSettings&) = delete;

  void preferDark() { g_settings_set_string(interface_, "color-scheme", "prefer-dark"); }
  void highContrast() { g_settings_set_boolean(accessibility_, "high-contrast", TRUE); }

 private:
  GSettings* interface_;
  GSettings* accessibility_;
};

}  // namespace tumarly::testing
