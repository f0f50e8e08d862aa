/*
 * Tests the appearance queries against GNOME settings set through the GnomeSettings helper,
 * swapping the application palette to check the fallback. Each test first asserts that both GNOME
 * schemas are installed, because without them every GNOME read answers nothing.
 */
#include "platform/system_appearance/SystemAppearance.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "tumarly_testing/PrivateDesktop.h"

namespace {

using tumarly::testing::GnomeSettings;

// Looks up both schemas the way the settings reader does, and releases each reference it finds.
bool schemasInstalled() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  for (const char* id : {"org.gnome.desktop.interface", "org.gnome.desktop.a11y.interface"}) {
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
    if (schema == nullptr) return false;
    g_settings_schema_unref(schema);
  }
  return true;
}

// Copies the current palette and changes only the window colour, which desktopColorScheme reads.
QPalette windowPalette(QColor window) {
  QPalette palette = QGuiApplication::palette();
  palette.setColor(QPalette::Window, window);
  return palette;
}

// An explicit GNOME preference beats the palette in the first two cases; "default" falls back to
// lightness, where 0x202020 gives 32 and 0xEFEFEF gives 239, against the threshold of 128.
TEST(SystemAppearance, ColorSchemeFollowsGnomeThenThePalette) {
  ASSERT_TRUE(schemasInstalled()) << "scripts/setup installs gsettings-desktop-schemas";
  struct Case {
    const char* gnome;
    QColor window;
    platform::ColorScheme expected;
    const char* why;
  } cases[] = {
      {"prefer-dark", QColor(0xF0F0F0), platform::ColorScheme::dark,
       "GNOME's dark wins over a light palette"},
      {"prefer-light", QColor(0x202020), platform::ColorScheme::light,
       "GNOME's light wins over a dark palette"},
      {"default", QColor(0x202020), platform::ColorScheme::dark,
       "no preference: a dark window colour"},
      {"default", QColor(0xEFEFEF), platform::ColorScheme::light,
       "no preference: a light window colour"},
  };
  // Restored after the loop so later tests see the original palette.
  const QPalette original = QGuiApplication::palette();
  for (const Case& c : cases) {
    GnomeSettings gnome;
    gnome.colorScheme(c.gnome);
    QGuiApplication::setPalette(windowPalette(c.window));
    EXPECT_EQ(platform::desktopColorScheme(), c.expected) << c.why;
  }
  QGuiApplication::setPalette(original);
}

// "highcontrast-dark" matches only because the theme name is compared without case.
TEST(SystemAppearance, IncreasedContrastFromTheAccessibilityKeyOrAHighContrastTheme) {
  ASSERT_TRUE(schemasInstalled());
  struct Case {
    bool highContrast;
    const char* theme;
    bool expected;
    const char* why;
  } cases[] = {
      {false, "Adwaita", false, "nothing asks for contrast"},
      {true, "Adwaita", true, "the accessibility switch"},
      {false, "HighContrast", true, "GNOME's high-contrast theme"},
      {false, "HighContrastInverse", true, "its inverse"},
      {false, "highcontrast-dark", true, "the name is matched without case"},
  };
  for (const Case& c : cases) {
    GnomeSettings gnome;
    gnome.highContrast(c.highContrast);
    gnome.gtkTheme(c.theme);
    EXPECT_EQ(platform::desktopIncreasesContrast(), c.expected) << c.why;
  }
}

TEST(SystemAppearance, LessMotionOnlyWhenAnimationsAreSwitchedOff) {
  ASSERT_TRUE(schemasInstalled());
  {
    GnomeSettings gnome;
    EXPECT_FALSE(platform::desktopReducesMotion()) << "GNOME animates by default";
    gnome.animations(false);
    EXPECT_TRUE(platform::desktopReducesMotion()) << "animations switched off";
  }
  // Runs after the helper's scope has ended, checking the key is back to its default.
  EXPECT_FALSE(platform::desktopReducesMotion()) << "the key is reset with the settings";
}

}  // namespace
