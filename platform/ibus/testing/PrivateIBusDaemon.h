#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {

// A D-Bus session and an ibus-daemon of the test's own: private HOME and XDG folders under a
// fresh temporary folder, no service activation, no panel, no config, no cache. The daemon's
// components come from the given folders only. Stops, by PID, what it started.
class PrivateIBusDaemon {
 public:
  struct Options {
    std::vector<std::filesystem::path> componentDirs;
    // Added to the environment of the daemon and of every engine it starts.
    std::map<std::string, std::string> environment;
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
  const std::map<std::string, std::string>& environment() const { return environment_; }
  // Makes this process a client of the daemon (IBUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS, HOME
  // and the XDG folders).
  void enterEnvironment() const;
  // The daemon's log, for a failing test's message.
  std::string log() const;
  // Ends the ibus-daemon and starts it again at the same address; false when it does not
  // come back.
  bool restartDaemon();

 private:
  PrivateIBusDaemon() = default;
  // Waits for the daemon to write its address file.
  bool addressWritten() const;

  std::filesystem::path folder_;
  std::filesystem::path home_;
  std::map<std::string, std::string> environment_;
  std::string sessionBusAddress_;
  std::string ibusAddress_;
  pid_t dbus_ = -1;
  pid_t ibus_ = -1;
  std::vector<std::string> daemonCommand_;
};

// A whole file's text; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Starts a program with exactly this environment; its output goes to `logFile`.
pid_t spawnProgram(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& environment,
                   const std::filesystem::path& logFile);
// Runs a program to its end (killed after `limitMs`): its exit status (-1 when it did not
// end by itself) and what it wrote to stdout and stderr.
struct ProgramRun {
  int status = -1;
  std::string output;
};
ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& environment, int limitMs = 10000);
// Whether a child started by spawnProgram is still running (it is reaped if it ended).
bool isRunning(pid_t pid);
// Terminates a child started by spawnProgram and reaps it (SIGKILL after `graceMs`).
void stopProgram(pid_t pid, int graceMs = 2000);

}  // namespace platform::testing
