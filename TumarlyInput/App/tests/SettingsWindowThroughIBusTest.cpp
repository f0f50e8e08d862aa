// The real program under Xvfb with a private ibus-daemon: the input menu's settings item and a
// second start with "--settings" open the one settings window, keys typed into it arrive as
// typed, a script chosen from the menu survives a change made in the window, and the input
// method keeps typing once the window is closed. And the preview program: the window is the
// whole application, ended by Ctrl+Q.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "IBusTestClient.h"
#include "PrivateIBusDaemon.h"
#include "PrivateXServer.h"
#include "Settings/Preferences.h"
#include "platform/DefaultsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::IBusTestClient;
using platform::testing::isRunning;
using platform::testing::PrivateIBusDaemon;
using platform::testing::readFile;
using platform::testing::runProgram;
using platform::testing::spawnProgram;
using platform::testing::stopProgram;

// Polls for up to `limit` (generous: the machine may be loaded).
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
      found.push_back(line);
  return found;
}

class SettingsThroughIBus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tumarly-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = new fs::path(pattern);
    xserver_ = new tumarly::testing::PrivateXServer;
    ASSERT_FALSE(xserver_->display().empty()) << "Xvfb did not start";
    std::string error;
    daemon_ =
        PrivateIBusDaemon::start({{TUMARLY_COMPONENT_DIR},
                                  {{"DISPLAY", xserver_->display()}, {"QT_QPA_PLATFORM", "xcb"}}},
                                 error)
            .release();
    ASSERT_NE(daemon_, nullptr) << error;
    daemon_->enterEnvironment();
    selector_ =
        IBusTestClient::connect(daemon_->ibusAddress(), "gtk3-im:selector", error).release();
    ASSERT_NE(selector_, nullptr) << error;
    ASSERT_TRUE(selector_->selectEngine("tumarly", 30s)) << daemon_->log();
    selector_->activateProperty("script.1", 1);
  }
  static void TearDownTestSuite() {
    delete selector_;
    delete daemon_;
    delete xserver_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  static std::map<std::string, std::string> environment() { return daemon_->environment(); }

  // A choice from the input menu, as the desktop's panel would send it to the focused context.
  static void menu(const std::string& item) {
    selector_->focusIn();
    selector_->activateProperty(item, 1);
    selector_->focusOut();
  }

  static std::vector<std::string> xdotool(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    return lines(runProgram(words, environment(), 10000).output);
  }

  static std::vector<std::string> settingsWindows() {
    return xdotool({"search", "--onlyvisible", "--name", "^Tumarly$"});
  }

  // The store the program writes, read as the next key event would.
  static tumarly::Preferences stored() {
    const fs::path config = daemon_->home() / ".config" / "tumarly";
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(config, missing))
      if (entry.path().extension() == ".sqlite3") {
        platform::DefaultsStore store(entry.path());
        return tumarly::Preferences::load(store);
      }
    return {};
  }

  static inline fs::path* folder_ = nullptr;
  static inline tumarly::testing::PrivateXServer* xserver_ = nullptr;
  static inline PrivateIBusDaemon* daemon_ = nullptr;
  static inline IBusTestClient* selector_ = nullptr;
};

TEST_F(SettingsThroughIBus, TheOneWindowTakesKeysKeepsMenuChoicesAndLeavesTypingWorking) {
  // The input menu's item, then a second start asking for the window.
  menu("settings");
  ASSERT_TRUE(waitFor([] { return settingsWindows().size() == 1; })) << daemon_->log();
  const auto second = runProgram({TUMARLY_PROGRAM, "--settings"}, environment(), 30000);
  EXPECT_EQ(second.status, 0) << second.output;
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(settingsWindows().size(), 1u) << "the running program shows its one window";
  const std::string window = settingsWindows().front();

  // Keys typed into the trial field arrive as typed: copied out and pasted elsewhere.
  xdotool({"windowfocus", "--sync", window});
  std::this_thread::sleep_for(500ms);
  xdotool({"key", "--delay", "100", "ctrl+a"});
  xdotool({"type", "--delay", "60", "kitap"});
  xdotool({"key", "--delay", "100", "ctrl+a", "ctrl+c"});

  const fs::path pasted = *folder_ / "pasted";
  auto qt = environment();
  qt["QT_IM_MODULE"] = "ibus";
  const pid_t field =
      spawnProgram({TUMARLY_QT_LINE_EDIT, pasted.string()}, qt, *folder_ / "field.log");
  std::string fieldWindow;
  ASSERT_TRUE(waitFor([&] {
    const auto found = xdotool({"search", "--onlyvisible", "--pid", std::to_string(field)});
    if (!found.empty()) fieldWindow = found.front();
    return !fieldWindow.empty();
  }));
  xdotool({"windowfocus", "--sync", fieldWindow});
  std::this_thread::sleep_for(500ms);
  xdotool({"key", "--delay", "100", "ctrl+v"});
  EXPECT_TRUE(waitFor([&] { return readFile(pasted) == "kitap"; }, 10s))
      << "the trial field held: " << readFile(pasted);

  // A script chosen from the menu while the window is open, then a change in the window:
  // Tab from the trial field to the appearance segments, Dark by arrow keys.
  menu("script.2");
  ASSERT_TRUE(waitFor([] { return stored().script == tumarly::Script::latin; }, 10s));
  xdotool({"windowfocus", "--sync", window});
  std::this_thread::sleep_for(500ms);
  xdotool({"key", "--delay", "150", "Tab", "Right", "Right", "space"});
  EXPECT_TRUE(waitFor([] { return stored().appearance == tumarly::AppearanceMode::dark; }, 10s))
      << "the appearance change was not stored";
  EXPECT_EQ(stored().script, tumarly::Script::latin) << "the window wrote back its old script";

  // Closed, the program goes on typing in another window.
  menu("script.1");
  xdotool({"windowfocus", "--sync", window});
  std::this_thread::sleep_for(300ms);
  xdotool({"key", "ctrl+w"});
  ASSERT_TRUE(waitFor([] { return settingsWindows().empty(); }, 10s));
  const fs::path typed = *folder_ / "typed";
  const pid_t other =
      spawnProgram({TUMARLY_QT_LINE_EDIT, typed.string()}, qt, *folder_ / "typed.log");
  std::string otherWindow;
  ASSERT_TRUE(waitFor([&] {
    const auto found = xdotool({"search", "--onlyvisible", "--pid", std::to_string(other)});
    if (!found.empty()) otherWindow = found.front();
    return !otherWindow.empty();
  }));
  xdotool({"windowfocus", "--sync", otherWindow});
  std::this_thread::sleep_for(500ms);
  xdotool({"type", "--delay", "60", "qazaq "});
  EXPECT_TRUE(waitFor([&] { return readFile(typed) == "қазақ "; }, 10s)) << readFile(typed);
  stopProgram(other);
  stopProgram(field);
}

TEST_F(SettingsThroughIBus, ThePreviewIsTheWindowAloneAndQuitsOnCtrlQ) {
  auto preview = environment();
  // "--preview" starts it as usual; "--feedback" opens nothing more in the preview.
  const pid_t pid = spawnProgram({TUMARLY_PREVIEW_PROGRAM, "--preview", "--feedback"}, preview,
                                 *folder_ / "preview.log");
  std::string window;
  ASSERT_TRUE(waitFor([&] {
    const auto found = xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)});
    if (!found.empty()) window = found.front();
    return !window.empty();
  })) << readFile(*folder_ / "preview.log");
  EXPECT_TRUE(isRunning(pid));
  std::this_thread::sleep_for(1s);
  const auto shown = xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)});
  EXPECT_EQ(shown.size(), 1u) << "only the settings window";
  EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "^Tumarly$"}).size(), 1u);
  xdotool({"windowfocus", "--sync", window});
  std::this_thread::sleep_for(500ms);
  xdotool({"key", "ctrl+q"});
  EXPECT_TRUE(waitFor([&] { return !isRunning(pid); }, 20s)) << "Ctrl+Q did not end the preview";
  if (isRunning(pid)) stopProgram(pid);
}

}  // namespace
