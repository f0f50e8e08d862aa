#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace tumarly::testing {

// An Xvfb of the test's own on a free display, without a window manager or compositor; it sets
// DISPLAY for the process and stops with the value.
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),    "-nolisten", "tcp",
                          "-screen", "0",          "1280x800x24", "-nolock",   nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    close(fds[1]);
    std::string number;
    char c;
    ssize_t n;
    while ((n = read(fds[0], &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
      if (n == 1 && c == '\n') break;
      if (n == 1) number += c;
    }
    close(fds[0]);
    if (pid_ > 0 && !number.empty()) {
      display_ = ":" + number;
      setenv("DISPLAY", display_.c_str(), 1);
    }
  }
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Empty when Xvfb could not start (scripts/setup installs it).
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs the tests on a private X server through Qt's xcb platform; `Application` is the Qt
// application class the tests need. Listing the tests starts no server.
template <typename Application>
int runTestsOnPrivateXServer(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  PrivateXServer server;
  if (server.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start (scripts/setup installs xvfb)\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("GSETTINGS_BACKEND", "memory");
  // No session bus: the tests need none, and without an address libdbus would autolaunch one
  // on the private display (which also outlives the test).
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  Application application(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace tumarly::testing
