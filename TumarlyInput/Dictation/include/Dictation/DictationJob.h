#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace tumarly {

// One worker program to start: its path and its arguments (argv[0] is the path).
struct DictationCommand {
  std::filesystem::path executable;
  std::vector<std::string> arguments;
};

// The pipe ends that the caller keeps of a launched worker: its standard input (to write)
// and its standard output (to read). Closed when the value goes.
class DictationPipes {
 public:
  DictationPipes() = default;
  DictationPipes(int input, int output) : input_(input), output_(output) {}
  DictationPipes(DictationPipes&& other) noexcept;
  DictationPipes& operator=(DictationPipes&& other) noexcept;
  DictationPipes(const DictationPipes&) = delete;
  DictationPipes& operator=(const DictationPipes&) = delete;
  ~DictationPipes();

  int input() const { return input_; }
  int output() const { return output_; }
  // Closes the write end; false (with errno set) when close fails. Closing twice is harmless.
  bool closeInput();
  void closeOutput();

 private:
  int input_ = -1;
  int output_ = -1;
};

// How a worker ended.
struct DictationTermination {
  bool signalled = false;  // ended by a signal (its number in `value`), else exited
  int value = 0;
};

// A worker run shared by the recognition thread and the main thread: the main thread may
// cancel at any moment; a cancel before the launch prevents it, after it ends the process.
// The process is known only by a pidfd, so no signal can reach a reaped pid's successor.
class DictationJob {
 public:
  DictationJob() = default;
  DictationJob(const DictationJob&) = delete;
  DictationJob& operator=(const DictationJob&) = delete;
  ~DictationJob();

  // Main thread: marks the job cancelled and terminates the running worker, if any.
  void cancel();
  bool cancelled() const;

  // Starts the worker with a new pipe on its standard input and output, /dev/null on its
  // standard error, no other descriptor, an empty signal mask and default signal handlers.
  // Throws DictationCancelled when cancelled, std::system_error when it cannot start.
  DictationPipes launch(const DictationCommand& command);
  // Terminates the running worker (SIGTERM); nothing when none runs.
  void terminate();
  // Blocks until the launched worker ends and reaps it. Throws std::system_error when there is
  // no launched worker.
  DictationTermination wait();
  // Forgets the process (closes its pidfd); to be called on every path after a launch.
  void clear();

 private:
  mutable std::mutex lock_;
  bool cancelled_ = false;
  int process_ = -1;  // pidfd of the running worker
};

}  // namespace tumarly
