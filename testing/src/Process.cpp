/*
 * Spawns, waits for and stops child programs for tests. SpawnArguments turns an argument list and
 * an Environment map into the NUL-ended arrays that posix_spawnp takes. spawnProgram starts a
 * program in the background with its output in a log file. runProgram runs one to its end through
 * a temporary log, and runAttached runs one that shares this process's terminal. waitUntil is the
 * polling helper the timed waits use, and stopProgram escalates from SIGTERM to SIGKILL.
 */
#include "tumarly_testing/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tumarly::testing {
namespace {

// Copies of a program's arguments and environment as the NUL-ended arrays posix_spawn takes.
class SpawnArguments {
 public:
  SpawnArguments(const std::vector<std::string>& argv, const Environment& environment)
      : args_(argv) {
    for (const auto& [key, value] : environment) variables_.push_back(key + "=" + value);
    // argp_ and envp_ point into the strings of args_ and variables_, which are filled first and
    // not changed afterwards.
    for (std::string& arg : args_) argp_.push_back(arg.data());
    argp_.push_back(nullptr);
    for (std::string& variable : variables_) envp_.push_back(variable.data());
    envp_.push_back(nullptr);
  }
  char* const* argv() const { return argp_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<std::string> variables_;
  std::vector<char*> argp_;
  std::vector<char*> envp_;
};

}  // namespace

// A missing or unreadable file yields an empty string rather than an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval) {
  // done is checked once more after the deadline, so a condition met during the last sleep still
  // counts. For example, a 100 ms limit with a 20 ms interval polls about six times.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(interval);
  }
  return done();
}

Environment currentEnvironment() {
  Environment environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos)
      environment.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return environment;
}

pid_t spawnProgram(const std::vector<std::string>& argv, const Environment& environment,
                   const std::filesystem::path& logFile) {
  if (argv.empty()) return -1;
  const SpawnArguments spawned(argv, environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin reads /dev/null, and stdout is appended to logFile, which is created with mode 0600.
  // stderr is duplicated onto stdout, so both streams share one log.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc =
      posix_spawnp(&pid, spawned.argv()[0], &actions, nullptr, spawned.argv(), spawned.envp());
  posix_spawn_file_actions_destroy(&actions);
  // -1 marks a program that posix_spawnp reported as not started.
  return rc == 0 ? pid : -1;
}

void stopProgram(pid_t pid, int graceMs) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Polling with WNOHANG reaps the child once it exits, so no zombie is left behind.
  const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                               std::chrono::milliseconds(graceMs), std::chrono::milliseconds(20));
  if (!ended) {
    // After the grace period the child is killed and waited for without a time limit.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

ProgramRun runProgram(const std::vector<std::string>& argv, const Environment& environment,
                      int limitMs) {
  char pattern[] = "/tmp/tumarly-run-XXXXXX";
  // mkstemp only reserves a unique name; spawnProgram reopens the file for appending.
  const int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  ProgramRun run;
  const pid_t pid = spawnProgram(argv, environment, pattern);
  int status = 0;
  if (pid > 0 && waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                           std::chrono::milliseconds(limitMs), std::chrono::milliseconds(20))) {
    // A child ended by a signal gives -1. A child killed on time-out leaves run.status at the
    // value ProgramRun starts with.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  run.output = readFile(pattern);
  std::filesystem::remove(pattern);
  return run;
}

int runAttached(const std::vector<std::string>& argv, const Environment& environment) {
  if (argv.empty()) return -1;
  const SpawnArguments spawned(argv, environment);
  pid_t pid = -1;
  if (posix_spawnp(&pid, spawned.argv()[0], nullptr, nullptr, spawned.argv(), spawned.envp()) != 0)
    return -1;
  int status = 0;
  // Retries waitpid only when a signal interrupted it; any other error returns -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runToEnd(const std::vector<std::string>& argv, int limitMs) {
  return runProgram(argv, currentEnvironment(), limitMs).status;
}

bool isRunning(pid_t pid) {
  int status = 0;
  // Zero from WNOHANG means the child is still running. A child that has exited is reaped by this
  // call, so any later call for it returns false.
  return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

}  // namespace tumarly::testing
