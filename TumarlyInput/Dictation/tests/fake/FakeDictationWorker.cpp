// Stands in for the dictation worker: its one argument (where the real worker takes the model
// folder) names what it does.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Reads standard input to its end, retrying after EINTR and exiting with status 1 on any other
// read error, then takes the bytes as native floats; a trailing partial float is dropped, so 10
// bytes give 2 samples and the last 2 bytes are ignored.
std::vector<float> readAll() {
  std::string bytes;
  char buffer[65'536];
  ssize_t got = 0;
  while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      std::exit(1);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// Loops until every byte is written, since a write may take only part; EINTR is retried, and any
// other error or a zero-length write ends the process with status 7.
void writeAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t sent = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) std::exit(7);
    done += static_cast<std::size_t>(sent);
  }
}

// The status line's hexadecimal mask, as /proc shows it.
std::string statusField(const char* name) {
  // Scans every line and keeps the last match; the colon check keeps a name from matching a longer
  // field that begins with it. The result is empty when the file cannot be opened or the field is
  // absent.
  FILE* file = std::fopen("/proc/self/status", "r");
  char line[256];
  std::string value;
  const std::size_t length = std::strlen(name);
  while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
      value = line + length + 1;
      // Trims spaces and tabs in front, and spaces, tabs and the newline behind.
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t\n") + 1);
    }
  }
  if (file != nullptr) std::fclose(file);
  return value;
}

// Gives the open descriptors as a sorted comma list such as "0,1,2", leaving out the descriptor
// that reads the folder itself; the list is empty when the folder cannot be opened.
std::string openDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  std::string list;
  if (folder == nullptr) return list;
  const int own = dirfd(folder);
  std::vector<int> fds;
  while (dirent* entry = readdir(folder)) {
    // Skips "." and "..".
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) fds.push_back(fd);
  }
  closedir(folder);
  std::sort(fds.begin(), fds.end());
  for (const int fd : fds) list += (list.empty() ? "" : ",") + std::to_string(fd);
  return list;
}

// On a match, stores what follows the prefix ("exit:3" gives "3"); otherwise `rest` is left as it
// was.
bool startsWith(const std::string& text, const char* prefix, std::string* rest) {
  const std::size_t length = std::strlen(prefix);
  if (text.compare(0, length, prefix) != 0) return false;
  *rest = text.substr(length);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string mode = argv[1];
  std::string value;

  // Writes forever without reading its input, so the caller's writes to it can fill the pipe.
  if (mode == "endless-unread") {
    const std::string block(4'096, 'a');
    while (true) writeAll(block);
  }
  if (mode == "no-read") {
    writeAll("text");
    return 0;
  }
  // The value is a path; creating that file is the sign that the process runs.
  if (startsWith(mode, "hang:", &value)) {
    // Tells the test it runs, then never reads nor ends.
    close(open(value.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    while (true) pause();
  }

  if (mode == "stamp") {
    // Reads and drops the input as fast as it can, then tells when it ended on the clock
    // every process shares.
    static char sink[1 << 20];
    ssize_t got = 0;
    while ((got = read(STDIN_FILENO, sink, sizeof sink)) != 0) {
      if (got < 0 && errno != EINTR) return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds: 12 s and 5 ns give "12000000005".
    writeAll(std::to_string(static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec));
    return 0;
  }

  // Every mode below reads the whole input first, so the caller's writes finish before any of them
  // acts.
  const std::vector<float> samples = readAll();
  // Exits with the given status; text that is not a number gives 0.
  if (startsWith(mode, "exit:", &value)) return std::atoi(value.c_str());
  if (startsWith(mode, "text:", &value)) {
    writeAll(value);
    return 0;
  }
  if (startsWith(mode, "bytes:", &value)) {
    writeAll(std::string(std::strtoul(value.c_str(), nullptr, 10), 'a'));
    return 0;
  }
  if (startsWith(mode, "signal:", &value)) {
    // Sends itself the given signal, then waits; if the signal is ignored or caught, it waits
    // forever.
    kill(getpid(), std::atoi(value.c_str()));
    while (true) pause();
  }
  if (mode == "invalid-utf8") {
    writeAll("\xC3\x28");
    return 0;
  }
  if (mode == "endless") {
    const std::string block(4'096, 'a');
    while (true) writeAll(block);
  }
  if (mode == "alarm") {
    // The worker's watchdog: only a default SIGALRM that is not blocked ends this.
    alarm(1);
    while (true) pause();
  }
  if (mode == "echo") {
    std::string text;
    for (const float sample : samples) {
      char number[32];
      // Samples joined by spaces in %g form: 0.5 and -1 give "0.5 -1".
      std::snprintf(number, sizeof number, "%s%g", text.empty() ? "" : " ", sample);
      text += number;
    }
    writeAll(text);
    return 0;
  }
  if (mode == "count") {
    writeAll(std::to_string(samples.size()));
    return 0;
  }
  if (mode == "arguments") {
    // Counts the arguments after the program name, the mode included: one extra argument gives
    // "2".
    writeAll(std::to_string(argc - 1));
    return 0;
  }
  if (mode == "report") {
    writeAll("fds=" + openDescriptors() + " blocked=" + statusField("SigBlk") +
             " ignored=" + statusField("SigIgn") + " caught=" + statusField("SigCgt"));
    return 0;
  }
  // An unknown mode fails with status 1.
  return 1;
}
