/*
 * Starts a private D-Bus session bus and an ibus-daemon under a fresh temporary folder, which also
 * serves as their home, XDG, runtime and temp directories. start builds one environment map and
 * spawns dbus-daemon with it. It then reads the bus address, adds it to the map, spawns
 * ibus-daemon with the same map and waits for its address file. Any failing step returns null and
 * puts a reason in error. The object owns both processes and the folder: its destructor stops ibus
 * before dbus, and restartDaemon reruns the saved command with the same environment.
 */
#include "tumarly_testing/PrivateIBusDaemon.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tumarly_testing/TempFolder.h"

namespace tumarly::testing {
namespace {

using namespace std::chrono_literals;

// start replaces @DIR@ with the bus subfolder, so the bus listens only on a socket inside the
// private folder. The default policy lets any client own any name and send to any destination.
constexpr const char* kSessionConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

PrivateIBusDaemon::PrivateIBusDaemon() = default;

std::unique_ptr<PrivateIBusDaemon> PrivateIBusDaemon::start(const Options& options,
                                                            std::string& error) {
  std::unique_ptr<PrivateIBusDaemon> d(new PrivateIBusDaemon);
  d->temp_ = std::make_unique<TempFolder>("ibus");
  // An empty path means TempFolder could not create the folder.
  if (d->temp_->path().empty()) {
    error = "no temporary folder";
    return nullptr;
  }
  d->folder_ = d->temp_->path();
  d->home_ = d->folder_ / "home";
  for (const char* sub :
       {"home/.config", "home/.cache", "home/.local/share", "run", "tmp", "components", "bus"})
    std::filesystem::create_directories(d->folder_ / sub);
  // XDG_RUNTIME_DIR must be accessible to its owner only, so run gets owner-only permissions.
  std::filesystem::permissions(d->folder_ / "run", std::filesystem::perms::owner_all);

  std::string components = (d->folder_ / "components").string();
  // The private components folder comes first, then each extra folder, separated by colons. For
  // example, the dirs /a and /b give "<folder>/components:/a:/b".
  for (const auto& dir : options.componentDirs) components += ":" + dir.string();
  // Falls back to a fixed PATH so that spawnp can still find dbus-daemon and ibus-daemon when PATH
  // is unset.
  const char* path = std::getenv("PATH");
  d->environment_ = {
      {"PATH", path ? path : "/usr/bin:/bin"},
      {"HOME", d->home_.string()},
      {"XDG_CONFIG_HOME", (d->home_ / ".config").string()},
      {"XDG_CACHE_HOME", (d->home_ / ".cache").string()},
      {"XDG_DATA_HOME", (d->home_ / ".local/share").string()},
      {"XDG_RUNTIME_DIR", (d->folder_ / "run").string()},
      {"TMPDIR", (d->folder_ / "tmp").string()},
      {"IBUS_ADDRESS_FILE", (d->folder_ / "ibus-address").string()},
      {"IBUS_COMPONENT_PATH", components},
      {"GSETTINGS_BACKEND", "memory"},
      {"NO_AT_BRIDGE", "1"},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"LANG", "C.UTF-8"},
  };
  // Caller settings are applied last, so they override any default above that has the same name.
  for (const auto& [key, value] : options.environment) d->environment_[key] = value;

  std::string config = kSessionConfig;
  config.replace(config.find("@DIR@"), 5, (d->folder_ / "bus").string());
  std::ofstream(d->folder_ / "session.conf") << config;
  // --print-address=1 writes the bus address to stdout, and spawnProgram sends stdout to the
  // dbus-address file.
  d->dbus_ = spawnProgram({"dbus-daemon", "--config-file=" + (d->folder_ / "session.conf").string(),
                           "--nofork", "--print-address=1"},
                          d->environment_, d->folder_ / "dbus-address");
  // The address is complete only once its trailing newline appears; waiting for a merely non-empty
  // file could read half a line.
  if (d->dbus_ < 0 ||
      !waitUntil(
          [&] { return readFile(d->folder_ / "dbus-address").find('\n') != std::string::npos; },
          5s)) {
    error = "the private dbus-daemon did not start";
    return nullptr;
  }
  const std::string dbusOut = readFile(d->folder_ / "dbus-address");
  d->sessionBusAddress_ = dbusOut.substr(0, dbusOut.find('\n'));
  d->environment_["DBUS_SESSION_BUS_ADDRESS"] = d->sessionBusAddress_;

  std::vector<std::string> daemon = {"ibus-daemon",
                                     "--panel=disable",
                                     "--emoji-extension=disable",
                                     "--config=disable",
                                     "--cache=none",
                                     "--address=unix:path=" + (d->folder_ / "run/ibus").string()};
  if (options.xim) daemon.push_back("--xim");
  d->daemonCommand_ = daemon;
  // Stdout and stderr go to ibus-daemon.log, which log() returns for error messages.
  d->ibus_ = spawnProgram(daemon, d->environment_, d->folder_ / "ibus-daemon.log");
  if (d->ibus_ < 0 || !d->addressWritten()) {
    error = "ibus-daemon did not start: " + d->log();
    return nullptr;
  }
  std::istringstream lines(readFile(d->folder_ / "ibus-address"));
  // If several IBUS_ADDRESS= lines appear, the last one wins; if there are none, ibusAddress_
  // stays empty.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("IBUS_ADDRESS=")) d->ibusAddress_ = line.substr(13);
  d->environment_["IBUS_ADDRESS"] = d->ibusAddress_;
  return d;
}

PrivateIBusDaemon::~PrivateIBusDaemon() {
  stopProgram(ibus_);
  stopProgram(dbus_);
}

// Copies a fixed set of variables into this process so that in-process clients reach the private
// buses. at() throws on a missing key, and a successful start fills all of these keys.
void PrivateIBusDaemon::enterEnvironment() const {
  for (const char* key : {"IBUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME",
                          "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    setenv(key, environment_.at(key).c_str(), 1);
}

std::string PrivateIBusDaemon::log() const { return readFile(folder_ / "ibus-daemon.log"); }

// Ready once a line starts with IBUS_ADDRESS=, whether it is the file's first line or a later one.
// Polls for up to ten seconds.
bool PrivateIBusDaemon::addressWritten() const {
  const auto addressFile = folder_ / "ibus-address";
  return waitUntil(
      [&] {
        const std::string text = readFile(addressFile);
        return text.find("\nIBUS_ADDRESS=") != std::string::npos ||
               text.starts_with("IBUS_ADDRESS=");
      },
      10s);
}

bool PrivateIBusDaemon::restartDaemon() {
  stopProgram(ibus_);
  std::error_code ignored;
  // Removing the old address file keeps addressWritten from accepting the previous daemon's
  // address. Removing the socket lets the new daemon bind the same path.
  std::filesystem::remove(folder_ / "ibus-address", ignored);
  std::filesystem::remove(folder_ / "run/ibus", ignored);  // the old daemon's socket
  ibus_ = spawnProgram(daemonCommand_, environment_, folder_ / "ibus-daemon.log");
  return ibus_ >= 0 && addressWritten();
}

}  // namespace tumarly::testing
