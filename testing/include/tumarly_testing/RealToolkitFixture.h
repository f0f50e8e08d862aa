#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/PrivateIBusDaemon.h"
#include "tumarly_testing/PrivateXServer.h"
#include "tumarly_testing/Process.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly::testing {

// Real toolkits on a desktop of the suite's own: a temporary folder, a private Xvfb, and a
// private D-Bus session and ibus-daemon serving that display. A suite starts it in its
// SetUpTestSuite (a failure there is fatal for the suite); it stops after the suite's last test.
// Programs are driven as a user would, with xdotool.
class RealToolkitFixture : public ::testing::Test {
 protected:
  // The folder alone, for a suite that lays files out before the desktop starts.
  static void makeFolder(std::string_view label);
  // The daemon's components come from `componentDirs` only; `environment` is added to the
  // daemon's (which already names the display and Qt's xcb); `xim` also serves X clients
  // through the X input method (ibus-x11).
  static void startDesktop(std::string_view label,
                           const std::vector<std::filesystem::path>& componentDirs,
                           const Environment& environment = {}, bool xim = false);
  // Makes `engine` every new input context's, through a client of its own that then keeps
  // the focus (selector()).
  static void selectEngine(const std::string& engine = "tumarly",
                           std::chrono::milliseconds limit = std::chrono::seconds(30));
  static void stopDesktop();
  static void TearDownTestSuite() { stopDesktop(); }

  static const std::filesystem::path& folder() { return suite().folder->path(); }
  static const std::string& display() { return suite().xserver->display(); }
  static PrivateIBusDaemon& daemon() { return *suite().daemon; }
  static IBusTestClient& selector() { return *suite().selector; }
  // The daemon's environment with Qt's and GTK's IBus input modules on.
  static Environment toolkitEnvironment();

  // A choice from the input menu, as the desktop's panel sends it to the focused context.
  static void choose(const std::string& item, std::uint32_t state = 1);

  // Runs xdotool with these words; the window ids it printed.
  static std::vector<std::string> xdotool(std::vector<std::string> words,
                                          const Environment& environment, int limitMs = 10000);
  // The first visible window `xdotool search` finds with these words (for example
  // {"--pid", "42"}), waited for; empty when none shows in time.
  static std::string waitForWindow(const std::vector<std::string>& search,
                                   const Environment& environment,
                                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Focuses the window, then lets the toolkit's input context take the focus.
  static void focusWindow(const std::string& window, const Environment& environment,
                          std::chrono::milliseconds settle);

  // A program with a window, started on the desktop with its output in folder()/`log`.
  struct Window {
    pid_t pid = -1;
    std::string id;  // empty when it did not show (the test has failed then)
  };
  static Window openWindow(const std::vector<std::string>& argv, const Environment& environment,
                           const std::string& log,
                           std::chrono::milliseconds settle = std::chrono::milliseconds(300));

  // One of the tests' field programs, which writes its text to `output` whenever it changes.
  struct Field {
    pid_t pid = -1;
    std::string window;
    std::filesystem::path output;
  };
  // Starts it on a fresh output file (given after the program's name), focused.
  static Field openField(std::vector<std::string> program,
                         std::chrono::milliseconds settle = std::chrono::milliseconds(300));

 private:
  struct Suite {
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<PrivateXServer> xserver;
    std::unique_ptr<PrivateIBusDaemon> daemon;
    std::unique_ptr<IBusTestClient> selector;
    int fields = 0;
  };
  static Suite& suite();
};

}  // namespace tumarly::testing
