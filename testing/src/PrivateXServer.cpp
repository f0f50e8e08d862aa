/*
 * Runs an Xvfb server on a display number that Xvfb picks itself, and ends it with SIGTERM on
 * destruction. The number arrives over a pipe through -displayfd. display_ is set only when both
 * the spawn and the read succeed; otherwise it stays empty, which callers treat as failure.
 */
#include "tumarly_testing/PrivateXServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace tumarly::testing {

PrivateXServer::PrivateXServer(const Options& options) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // The read end is close-on-exec so Xvfb does not inherit it; the write end must stay open in the
  // child for -displayfd.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string fd = std::to_string(fds[1]);
  std::vector<const char*> argv = {"Xvfb",    "-displayfd", fd.c_str(),    "-nolisten", "tcp",
                                   "-screen", "0",          "1280x800x24", "-nolock"};
  for (const std::string& argument : options.arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    pid_ = -1;
  // Closing the parent's copy of the write end lets read reach end of file if Xvfb exits without
  // writing.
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
    if (options.setsDisplay) setenv("DISPLAY", display_.c_str(), 1);
  }
}

PrivateXServer::~PrivateXServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void enterPrivateXEnvironment() {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
}

}  // namespace tumarly::testing
