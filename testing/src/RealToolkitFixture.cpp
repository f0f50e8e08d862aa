/*
 * Sets up a real desktop that a whole test suite shares. A temporary folder, an Xvfb server, a
 * private IBus daemon and a selector client live in one static Suite, so they outlive single tests
 * until stopDesktop drops them. startDesktop must run before selectEngine, toolkitEnvironment and
 * openField, which use the daemon. Windows are found and focused by running xdotool, and its
 * output lines made only of digits are taken as window ids. openField starts a toolkit program
 * with a fresh output path as its first argument.
 */
#include "tumarly_testing/RealToolkitFixture.h"

#include <sstream>
#include <thread>

namespace tumarly::testing {
namespace {

// xdotool search prints one decimal window id per line, and any other line, such as an error, is
// dropped.
bool isWindowId(const std::string& line) {
  return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

RealToolkitFixture::Suite& RealToolkitFixture::suite() {
  // Built on first use and shared by every test in the process.
  static Suite running;
  return running;
}

void RealToolkitFixture::makeFolder(std::string_view label) {
  // An existing folder is reused, so the label only names the first folder made.
  if (!suite().folder) suite().folder = std::make_unique<TempFolder>(label);
  ASSERT_FALSE(suite().folder->path().empty()) << "no temporary folder";
}

void RealToolkitFixture::startDesktop(std::string_view label,
                                      const std::vector<std::filesystem::path>& componentDirs,
                                      const Environment& environment, bool xim) {
  makeFolder(label);
  // The ASSERT inside makeFolder returns only from makeFolder, so its fatal failure is checked
  // here to stop this method too.
  if (HasFatalFailure()) return;
  suite().xserver = std::make_unique<PrivateXServer>();
  ASSERT_FALSE(display().empty()) << "Xvfb did not start";
  PrivateIBusDaemon::Options options{
      componentDirs, {{"DISPLAY", display()}, {"QT_QPA_PLATFORM", "xcb"}}, xim};
  for (const auto& [key, value] : environment) options.environment[key] = value;
  std::string error;
  suite().daemon = PrivateIBusDaemon::start(options, error);
  ASSERT_NE(suite().daemon, nullptr) << error;
  daemon().enterEnvironment();
}

void RealToolkitFixture::selectEngine(const std::string& engine, std::chrono::milliseconds limit) {
  ASSERT_NE(suite().daemon, nullptr) << "no desktop";
  std::string error;
  suite().selector = IBusTestClient::connect(daemon().ibusAddress(), "gtk3-im:selector", error);
  ASSERT_NE(suite().selector, nullptr) << error;
  ASSERT_TRUE(selector().selectEngine(engine, limit)) << daemon().log();
}

void RealToolkitFixture::stopDesktop() {
  Suite& s = suite();
  // The client is dropped before the daemon it talks to, and the folder last. The field counter
  // restarts, so output names begin again at field1.
  s.selector.reset();
  s.daemon.reset();
  s.xserver.reset();
  s.folder.reset();
  s.fields = 0;
}

Environment RealToolkitFixture::toolkitEnvironment() {
  Environment environment = daemon().environment();
  environment["QT_IM_MODULE"] = "ibus";
  environment["GTK_IM_MODULE"] = "ibus";
  return environment;
}

void RealToolkitFixture::choose(const std::string& item, std::uint32_t state) {
  selector().focusIn();
  selector().activateProperty(item, state);
  selector().focusOut();
}

std::vector<std::string> RealToolkitFixture::xdotool(std::vector<std::string> words,
                                                     const Environment& environment, int limitMs) {
  words.insert(words.begin(), "xdotool");
  std::vector<std::string> ids;
  std::istringstream lines(runProgram(words, environment, limitMs).output);
  for (std::string line; std::getline(lines, line);)
    if (isWindowId(line)) ids.push_back(line);
  return ids;
}

std::string RealToolkitFixture::waitForWindow(const std::vector<std::string>& search,
                                              const Environment& environment,
                                              std::chrono::milliseconds limit) {
  std::vector<std::string> words = {"search", "--onlyvisible"};
  words.insert(words.end(), search.begin(), search.end());
  std::string window;
  waitUntil(
      [&] {
        // Each poll runs xdotool with a 2 s limit of its own and keeps the first match.
        const std::vector<std::string> found = xdotool(words, environment, 2000);
        if (!found.empty()) window = found.front();
        return !window.empty();
      },
      limit);
  return window;
}

void RealToolkitFixture::focusWindow(const std::string& window, const Environment& environment,
                                     std::chrono::milliseconds settle) {
  runProgram({"xdotool", "windowfocus", "--sync", window}, environment, 5000);
  std::this_thread::sleep_for(settle);
}

RealToolkitFixture::Window RealToolkitFixture::openWindow(const std::vector<std::string>& argv,
                                                          const Environment& environment,
                                                          const std::string& log,
                                                          std::chrono::milliseconds settle) {
  Window opened;
  // The log is opened for appending, so programs opened with the same log name share one file.
  opened.pid = spawnProgram(argv, environment, folder() / log);
  // Matches a visible window owned by the child's pid, polling until the default limit.
  opened.id = waitForWindow({"--pid", std::to_string(opened.pid)}, environment);
  EXPECT_FALSE(opened.id.empty()) << "no window: " << readFile(folder() / log);
  // Focusing is skipped when no window was found; the failure is already recorded above.
  if (!opened.id.empty()) focusWindow(opened.id, environment, settle);
  return opened;
}

RealToolkitFixture::Field RealToolkitFixture::openField(std::vector<std::string> program,
                                                        std::chrono::milliseconds settle) {
  Field field;
  // The counter gives each field of a desktop its own file: the first field writes to
  // <folder>/field1, the second to field2.
  field.output = folder() / ("field" + std::to_string(++suite().fields));
  // The path goes right after program[0], so program must hold at least the program name.
  program.insert(program.begin() + 1, field.output.string());
  const Window opened = openWindow(program, toolkitEnvironment(), "toolkit.log", settle);
  field.pid = opened.pid;
  field.window = opened.id;
  return field;
}

}  // namespace tumarly::testing
