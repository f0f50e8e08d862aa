#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tumarly_testing/Process.h"

namespace tumarly::testing {

// A D-Bus session and an ibus-daemon of the test's own: private HOME and XDG folders under a
// fresh temporary folder, no service activation, no panel, no config, no cache. The daemon's
// components come from the given folders only. Stops, by PID, what it started.
class TempFolder;

class PrivateIBusDaemon {
 public:
  struct Options {
    std::vector<std::filesystem::path> componentDirs;
    // Added to the environment of the daemon and of every engine it starts.
    Environment environment;
    // Also serve X clients through the X input method (ibus-x11, on the environment's DISPLAY).
    bool xim = false;
  };

  // Nothing (and a message in `error`) when a daemon does not come up.
  static std::unique_ptr<PrivateIBusDaemon> start(const Options& options, std::string& error);
  ~PrivateIBusDaemon();
  PrivateIBusDaemon(const PrivateIBusDaemon&) = delete;
  PrivateIBusDaemon& operator=(const PrivateIBusDaemon&) = delete;

  const std::string& ibusAddress() const { return ibusAddress_; }
  const std::string& sessionBusAddress() const { return sessionBusAddress_; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& home() const { return home_; }
  // The environment the daemon runs with (and a program started against it should).
  const Environment& environment() const { return environment_; }
  // Makes this process a client of the daemon (IBUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS, HOME
  // and the XDG folders).
  void enterEnvironment() const;
  // The daemon's log, for a failing test's message.
  std::string log() const;
  // Ends the ibus-daemon and starts it again at the same address; false when it does not
  // come back.
  bool restartDaemon();

 private:
  PrivateIBusDaemon();
  // Waits for the daemon to write its address file.
  bool addressWritten() const;

  std::unique_ptr<TempFolder> temp_;
  std::filesystem::path folder_;
  std::filesystem::path home_;
  Environment environment_;
  std::string sessionBusAddress_;
  std::string ibusAddress_;
  pid_t dbus_ = -1;
  pid_t ibus_ = -1;
  std::vector<std::string> daemonCommand_;
};

}  // namespace tumarly::testing
