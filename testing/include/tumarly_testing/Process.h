#pragma once
// Programs a test starts and waits for: spawned with exactly the environment given, stopped by
// their PID only.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tumarly::testing {

using Environment = std::map<std::string, std::string>;

// A whole file's text; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Polls `done` until it says yes or `limit` has passed (generous limits: the machine may be
// loaded); what it said last.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20),
               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// This process's environment, for a program that should see what the test sees.
Environment currentEnvironment();

// Starts a program with exactly this environment; its output goes to `logFile`. -1 when it
// could not start.
pid_t spawnProgram(const std::vector<std::string>& argv, const Environment& environment,
                   const std::filesystem::path& logFile);
// Runs a program to its end (killed after `limitMs`): its exit status (-1 when it did not
// end by itself) and what it wrote to stdout and stderr.
struct ProgramRun {
  int status = -1;
  std::string output;
};
ProgramRun runProgram(const std::vector<std::string>& argv, const Environment& environment,
                      int limitMs = 10000);
// Runs a program to its end with exactly this environment, on this process's standard input
// and output: its exit status (-1 when it could not start or did not exit).
int runAttached(const std::vector<std::string>& argv, const Environment& environment);
// Long enough for a program that converts or synthesises a few seconds of sound, on a loaded
// machine.
inline constexpr int kProgramLimitMs = 120'000;
// Runs a program with this process's environment to its end: its exit status, as runProgram's.
int runToEnd(const std::vector<std::string>& argv, int limitMs = kProgramLimitMs);
// Whether a child started by spawnProgram is still running (it is reaped if it ended).
bool isRunning(pid_t pid);
// Terminates a child started by spawnProgram and reaps it (SIGKILL after `graceMs`).
void stopProgram(pid_t pid, int graceMs = 2000);

}  // namespace tumarly::testing
