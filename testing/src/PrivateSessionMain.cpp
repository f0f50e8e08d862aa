// Runs a command on a private desktop: an Xvfb, a D-Bus session and an ibus-daemon of its own
// with a home and XDG folders of their own, as the tests start them. scripts/run --demo runs
// its demonstration in one.
//   TumarlyPrivateSession [--components DIR]... [--env NAME=VALUE]... -- COMMAND [ARG]...
// The command also finds the session's folder in TUMARLY_SESSION_FOLDER; TUMARLY_TEST_KEEP
// keeps the folder afterwards.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tumarly_testing/PrivateIBusDaemon.h"
#include "tumarly_testing/PrivateXServer.h"
#include "tumarly_testing/Process.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: TumarlyPrivateSession [--components DIR]... [--env NAME=VALUE]... -- "
               "COMMAND [ARG]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tumarly::testing::PrivateIBusDaemon::Options options;
  std::vector<std::string> command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--components" && i + 1 < argc) {
      options.componentDirs.emplace_back(argv[++i]);
    } else if (arg == "--env" && i + 1 < argc) {
      const std::string_view setting = argv[++i];
      const std::size_t equals = setting.find('=');
      if (equals == std::string_view::npos || equals == 0) return usage();
      options.environment[std::string(setting.substr(0, equals))] =
          std::string(setting.substr(equals + 1));
    } else if (arg == "--") {
      command.assign(argv + i + 1, argv + argc);
      break;
    } else {
      return usage();
    }
  }
  if (command.empty()) return usage();

  tumarly::testing::PrivateXServer xserver;
  if (xserver.display().empty()) {
    std::fprintf(stderr, "TumarlyPrivateSession: Xvfb did not start\n");
    return 1;
  }
  options.environment.try_emplace("DISPLAY", xserver.display());
  std::string error;
  const auto daemon = tumarly::testing::PrivateIBusDaemon::start(options, error);
  if (!daemon) {
    std::fprintf(stderr, "TumarlyPrivateSession: %s\n", error.c_str());
    return 1;
  }
  tumarly::testing::Environment environment = daemon->environment();
  environment["TUMARLY_SESSION_FOLDER"] = daemon->folder().string();
  const int status = tumarly::testing::runAttached(command, environment);
  if (status < 0)
    std::fprintf(stderr, "TumarlyPrivateSession: %s did not run\n", command[0].c_str());
  return status < 0 ? 1 : status;
}
