// The real program under Xvfb with a private ibus-daemon: the input menu's settings item and a
// second start with "--settings" open the one settings window, keys typed into it arrive as
// typed, a script chosen from the menu survives a change made in the window, and the input
// method keeps typing once the window is closed. And the preview program: the window is the
// whole application, ended by Ctrl+Q.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Settings/Preferences.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/RealToolkitFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tumarly::testing::isRunning;
using tumarly::testing::readFile;
using tumarly::testing::runProgram;
using tumarly::testing::spawnProgram;
using tumarly::testing::stopProgram;

// Polls for up to `limit` (generous: the machine may be loaded).
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  return tumarly::testing::waitUntil(done, limit, 100ms);
}

class SettingsThroughIBus : public tumarly::testing::RealToolkitFixture {
 protected:
  static void SetUpTestSuite() {
    startDesktop("settings", {TUMARLY_COMPONENT_DIR});
    if (HasFatalFailure()) return;
    selectEngine();
    if (HasFatalFailure()) return;
    selector().activateProperty("script.1", 1);
  }

  static tumarly::testing::Environment environment() { return daemon().environment(); }

  // A choice from the input menu, as the desktop's panel would send it to the focused context.
  static void menu(const std::string& item) { choose(item, 1); }

  static std::vector<std::string> xdotool(std::vector<std::string> words) {
    return RealToolkitFixture::xdotool(std::move(words), environment());
  }

  static std::vector<std::string> settingsWindows() {
    return xdotool({"search", "--onlyvisible", "--name", "^Tumarly$"});
  }

  // The store the program writes, read as the next key event would.
  static tumarly::Preferences stored() {
    const fs::path config = daemon().home() / ".config" / "tumarly";
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(config, missing))
      if (entry.path().extension() == ".sqlite3") {
        platform::DefaultsStore store(entry.path());
        return tumarly::Preferences::load(store);
      }
    return {};
  }
};

TEST_F(SettingsThroughIBus, TheOneWindowTakesKeysKeepsMenuChoicesAndLeavesTypingWorking) {
  // The input menu's item, then a second start asking for the window.
  menu("settings");
  ASSERT_TRUE(waitFor([] { return settingsWindows().size() == 1; })) << daemon().log();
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

  const fs::path pasted = folder() / "pasted";
  auto qt = environment();
  qt["QT_IM_MODULE"] = "ibus";
  const pid_t field =
      spawnProgram({TUMARLY_QT_LINE_EDIT, pasted.string()}, qt, folder() / "field.log");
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
  const fs::path typed = folder() / "typed";
  const pid_t other =
      spawnProgram({TUMARLY_QT_LINE_EDIT, typed.string()}, qt, folder() / "typed.log");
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
                                 folder() / "preview.log");
  std::string window;
  ASSERT_TRUE(waitFor([&] {
    const auto found = xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)});
    if (!found.empty()) window = found.front();
    return !window.empty();
  })) << readFile(folder() / "preview.log");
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
