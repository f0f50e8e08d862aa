// Running the dictation worker as its caller does, shared by the process tests and the
// benchmark: spawning with piped streams, rendering Kazakh speech and laying out a model folder.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "StandardStreams.h"

extern char** environ;

namespace worker_testing {

struct ProcessOutcome {
  int status = -1;  // the exit status, or -1 when the process did not exit (or did not start)
  std::string out;
  std::string err;
};

inline std::string SampleBytes(const std::vector<float>& samples) {
  std::string bytes(samples.size() * sizeof(float), '\0');
  if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

inline std::vector<char*> Arguments(const std::string& program,
                                    const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs `program` with `args`, writes `input` into its standard input from another thread and
// collects both output streams. With `closeOutput`, the reading end of standard output is closed
// at once, as by a caller that gave up. The caller ignores SIGPIPE: the program may stop reading.
inline ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input, bool closeOutput = false) {
  ProcessOutcome outcome;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argv = Arguments(program, args);
  pid_t pid = 0;
  const bool spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (closeOutput) close(out[0]);

  std::thread writer([fd = in[1], &input] {
    dictation::WriteAll(fd, input);
    close(fd);
  });
  std::vector<pollfd> open;
  if (!closeOutput) open.push_back({out[0], POLLIN, 0});
  open.push_back({err[0], POLLIN, 0});
  char buffer[65'536];
  while (!open.empty()) {
    poll(open.data(), open.size(), -1);
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (open[k].revents == 0) continue;
      const ssize_t got = read(open[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        (open[k].fd == err[0] ? outcome.err : outcome.out).append(buffer, got);
        continue;
      }
      close(open[k].fd);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
  }
  writer.join();
  int wait = 0;
  if (spawned && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) {
    outcome.status = WEXITSTATUS(wait);
  }
  return outcome;
}

// Runs a command found on PATH with its output discarded; true when it succeeded.
inline bool RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int wait = 0;
  return spawned && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait) && WEXITSTATUS(wait) == 0;
}

// Kazakh speech rendered by espeak-ng and converted to the worker's input by sox, using two
// files in `folder`; empty when either tool failed.
inline std::vector<float> SpeakKazakh(const std::string& text,
                                      const std::filesystem::path& folder) {
  const std::string wav = (folder / "speech.wav").string();
  const std::string raw = (folder / "speech.f32").string();
  if (!RunQuietly({"espeak-ng", "-v", "kk", "-w", wav, text}) ||
      !RunQuietly({"sox", wav, "-r", "16000", "-c", "1", "-e", "floating-point", "-b", "32", "-t",
                   "raw", raw})) {
    return {};
  }
  std::ifstream file(raw, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// A model folder with a sherpa-onnx pack's three files from `fixture` and, when given, the
// Silero model as vad.onnx.
inline void MakePack(const std::filesystem::path& fixture, const std::filesystem::path& silero,
                     const std::filesystem::path& pack) {
  std::filesystem::create_directories(pack);
  for (const char* file : {"encoder.onnx", "decoder.onnx", "tokens.txt"}) {
    std::filesystem::copy_file(fixture / file, pack / file);
  }
  if (!silero.empty()) std::filesystem::copy_file(silero, pack / "vad.onnx");
}

}  // namespace worker_testing
