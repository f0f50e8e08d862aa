#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

typedef struct _GSettings GSettings;

namespace tumarly::testing {

class TempFolder;

// Qt drawing offscreen, GSettings keeping its values in memory and a home and XDG folders of
// their own (user fonts, caches and configuration stay out), so that tests never read or change
// the desktop of whoever runs them. Entered for the process while it lives.
class PrivateDesktop {
 public:
  PrivateDesktop();
  ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  // False when its home folder could not be made.
  bool ready() const;

 private:
  std::unique_ptr<TempFolder> home_;
};

// Runs the tests on a private desktop; `Application` is the Qt application class the tests
// need.
template <typename Application>
int runTestsOnPrivateDesktop(int argc, char** argv) {
  PrivateDesktop desktop;
  if (!desktop.ready()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  Application application(argc, argv);
  return RUN_ALL_TESTS();
}

// Writes GNOME's settings into the in-memory backend the code under test reads; every key it
// can write is reset when it goes out of scope.
class GnomeSettings {
 public:
  GnomeSettings();
  ~GnomeSettings();
  GnomeSettings(const GnomeSettings&) = delete;
  GnomeSettings& operator=(const GnomeSettings&) = delete;

  void colorScheme(const char* value);
  void gtkTheme(const char* value);
  void highContrast(bool on);
  void animations(bool on);

 private:
  GSettings* interface_;
  GSettings* accessibility_;
};

}  // namespace tumarly::testing
