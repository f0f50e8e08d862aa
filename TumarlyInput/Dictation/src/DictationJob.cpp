#include "Dictation/DictationJob.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// glibc 2.36's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <system_error>
#include <utility>

#include "Dictation/DictationError.h"

extern char** environ;

namespace tumarly {

namespace {

// The worker's input pipe: six minutes of samples are 23 MB, and every refill of a pipe costs
// both processes a wake-up, so it is made as large as the system lets anyone make it.
constexpr int kInputPipeBytes = 1 << 20;

[[noreturn]] void throwErrno(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A pipe whose ends are both above the standard descriptors, so that placing them on 0 and 1
// in the child cannot overwrite one with the other.
bool makePipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int k = 0; k < 2; ++k) {
    if (ends[k] > STDERR_FILENO) continue;
    const int moved = ::fcntl(ends[k], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(ends[k]);
    ends[k] = moved;
    if (moved < 0) {
      closeQuietly(ends[1 - k]);
      errno = error;
      return false;
    }
  }
  return true;
}

// Waits for the process behind a pidfd, retrying interrupted waits.
DictationTermination reap(int pidfd) {
  siginfo_t info{};
  while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) != 0) {
    if (errno != EINTR) throwErrno(errno, "waitid");
  }
  DictationTermination termination;
  termination.signalled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
  termination.value = info.si_status;
  return termination;
}

}  // namespace

DictationPipes::DictationPipes(DictationPipes&& other) noexcept
    : input_(std::exchange(other.input_, -1)), output_(std::exchange(other.output_, -1)) {}

DictationPipes& DictationPipes::operator=(DictationPipes&& other) noexcept {
  if (this != &other) {
    closeInput();
    closeOutput();
    input_ = std::exchange(other.input_, -1);
    output_ = std::exchange(other.output_, -1);
  }
  return *this;
}

DictationPipes::~DictationPipes() {
  closeInput();
  closeOutput();
}

bool DictationPipes::closeInput() {
  if (input_ < 0) return true;
  // Linux releases the descriptor even when close reports an error: never close it twice.
  const int fd = std::exchange(input_, -1);
  return ::close(fd) == 0;
}

void DictationPipes::closeOutput() { closeQuietly(output_); }

DictationJob::~DictationJob() {
  // A job dropped with its worker still set must not leave the process behind.
  if (process_ >= 0) {
    ::pidfd_send_signal(process_, SIGKILL, nullptr, 0);
    try {
      reap(process_);
    } catch (const std::system_error&) {
    }
    closeQuietly(process_);
  }
}

void DictationJob::cancel() {
  std::lock_guard guard(lock_);
  cancelled_ = true;
  if (process_ >= 0) ::pidfd_send_signal(process_, SIGTERM, nullptr, 0);
}

bool DictationJob::cancelled() const {
  std::lock_guard guard(lock_);
  return cancelled_;
}

DictationPipes DictationJob::launch(const DictationCommand& command) {
  std::lock_guard guard(lock_);
  if (cancelled_) throw DictationCancelled();
  if (process_ >= 0) throwErrno(EBUSY, "launch");

  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (!makePipe(in)) throwErrno(errno, "pipe2");
  if (!makePipe(out)) {
    const int error = errno;
    closeQuietly(in[0]);
    closeQuietly(in[1]);
    throwErrno(error, "pipe2");
  }
  // A smaller pipe only makes the hand-off slower.
  ::fcntl(in[1], F_SETPIPE_SZ, kInputPipeBytes);
  const auto closeAll = [&] {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) closeQuietly(*fd);
  };

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  // The child would inherit this thread's blocked signals and the program's ignored ones: a
  // blocked SIGALRM disables the worker's watchdog, an ignored SIGTERM the cancel.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t every;
  sigfillset(&every);
  sigdelset(&every, SIGKILL);
  sigdelset(&every, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &every);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  std::string program = command.executable.string();
  argv.push_back(program.data());
  std::vector<std::string> arguments = command.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    closeAll();
    throwErrno(spawned, "posix_spawn");
  }

  // Not yet reaped, so the pid is still the child's.
  const int pidfd = static_cast<int>(::pidfd_open(pid, 0));
  if (pidfd < 0) {
    const int error = errno;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    closeAll();
    throwErrno(error, "pidfd_open");
  }
  closeQuietly(in[0]);
  closeQuietly(out[1]);
  process_ = pidfd;
  return DictationPipes(std::exchange(in[1], -1), std::exchange(out[0], -1));
}

void DictationJob::terminate() {
  std::lock_guard guard(lock_);
  // After the reap the pidfd names a dead process and the signal goes nowhere.
  if (process_ >= 0) ::pidfd_send_signal(process_, SIGTERM, nullptr, 0);
}

DictationTermination DictationJob::wait() {
  int pidfd = -1;
  {
    std::lock_guard guard(lock_);
    pidfd = process_;
  }
  if (pidfd < 0) throwErrno(ECHILD, "wait");
  // Only this thread closes the pidfd (clear), so it stays valid while waiting unlocked.
  return reap(pidfd);
}

void DictationJob::clear() {
  std::lock_guard guard(lock_);
  closeQuietly(process_);
}

}  // namespace tumarly
