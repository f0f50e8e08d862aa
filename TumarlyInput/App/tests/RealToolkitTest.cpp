// A Qt QLineEdit and a GTK 3 entry under Xvfb, typed with xdotool through a private
// ibus-daemon into the real TumarlyInput: what arrives in the widget.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "IBusTestClient.h"
#include "PrivateIBusDaemon.h"
#include "PrivateXServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::IBusTestClient;
using platform::testing::PrivateIBusDaemon;
using platform::testing::readFile;
using platform::testing::runProgram;
using platform::testing::spawnProgram;
using platform::testing::stopProgram;

class RealToolkit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tumarly-x-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = new fs::path(pattern);
    xserver_ = new tumarly::testing::PrivateXServer;
    const std::string display = xserver_->display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::string error;
    daemon_ =
        PrivateIBusDaemon::start(
            {{TUMARLY_COMPONENT_DIR}, {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}}}, error)
            .release();
    ASSERT_NE(daemon_, nullptr) << error;
    daemon_->enterEnvironment();
    // The global engine every new input context gets.
    selector_ =
        IBusTestClient::connect(daemon_->ibusAddress(), "gtk3-im:selector", error).release();
    ASSERT_NE(selector_, nullptr) << error;
    ASSERT_TRUE(selector_->selectEngine("tumarly", 30s)) << daemon_->log();
    selector_->activateProperty("script.1", 1);
    selector_->focusOut();
  }
  static void TearDownTestSuite() {
    delete selector_;
    delete daemon_;
    delete xserver_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  // Starts the program on a field, types the xdotool steps into it, and returns the field's
  // text once it equals `expected` (or what it is after a few seconds).
  std::string typeInto(const std::vector<std::string>& program,
                       const std::vector<std::vector<std::string>>& steps,
                       const std::string& expected) {
    const fs::path output = *folder_ / ("field" + std::to_string(++fields_));
    auto environment = daemon_->environment();
    environment["QT_IM_MODULE"] = "ibus";
    environment["GTK_IM_MODULE"] = "ibus";
    std::vector<std::string> argv = program;
    argv.insert(argv.begin() + 1, output.string());
    const pid_t pid = spawnProgram(argv, environment, *folder_ / "toolkit.log");
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
      auto found = runProgram({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)},
                              environment, 2000);
      std::istringstream ids(found.output);
      std::getline(ids, window);
      if (window.find_first_not_of("0123456789") != std::string::npos) window.clear();
      if (window.empty()) std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(window.empty()) << "no window: " << readFile(*folder_ / "toolkit.log");
    runProgram({"xdotool", "windowfocus", "--sync", window}, environment, 5000);
    std::this_thread::sleep_for(300ms);  // the toolkit's input context takes focus
    for (const auto& step : steps) {
      std::vector<std::string> command = {"xdotool"};
      for (const auto& word : step) command.push_back(word == "{window}" ? window : word);
      runProgram(command, environment, 10000);
    }
    std::string text;
    for (int i = 0; i < 100; ++i) {
      text = readFile(output);
      if (text == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    stopProgram(pid);
    return text;
  }

  static inline fs::path* folder_ = nullptr;
  static inline tumarly::testing::PrivateXServer* xserver_ = nullptr;
  static inline PrivateIBusDaemon* daemon_ = nullptr;
  static inline IBusTestClient* selector_ = nullptr;
  static inline int fields_ = 0;
};

const std::vector<std::string> kType = {"type", "--delay", "40"};

// A click inside the field, which makes the toolkit commit or reset the composition.
const std::vector<std::string> kClick = {"mousemove", "--window", "{window}", "20", "15",
                                         "click",     "--delay",  "200",      "1"};

std::vector<std::string> typing(const std::string& text) {
  std::vector<std::string> step = kType;
  step.push_back(text);
  return step;
}

TEST_F(RealToolkit, QtLineEdit) {
  const struct {
    std::vector<std::vector<std::string>> steps;
    std::string expected;
    const char* why;
  } rows[] = {
      {{typing("qazaq ")}, "қазақ ", "Space commits the marked text and a space"},
      {{typing("salem"), {"key", "--delay", "300", "Escape", "Escape"}, typing("til ")},
       "тіл ",
       "Escape hides the candidates, then removes the composition"},
      {{typing("qazaq"), {"sleep", "0.3"}, {"key", "Return"}},
       "қазақ ",
       "Return commits the highlighted candidate and a space"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(typeInto({TUMARLY_QT_LINE_EDIT}, row.steps, row.expected), row.expected) << row.why;
  EXPECT_EQ(typeInto({TUMARLY_QT_LINE_EDIT, "--password"}, {typing("qazaq")}, "qazaq"), "qazaq")
      << "a password field gets the keys themselves";
}

TEST_F(RealToolkit, GtkEntry) {
  const struct {
    std::vector<std::string> program;
    std::vector<std::vector<std::string>> steps;
    std::string expected;
    const char* why;
  } rows[] = {
      {{TUMARLY_GTK_ENTRY}, {typing("qazaq ")}, "қазақ ", "Space commits"},
      {{TUMARLY_GTK_ENTRY},
       {typing("kitap"), {"key", "BackSpace"}, typing("p ")},
       "кітап ",
       "Backspace edits the code, not the field"},
      {{TUMARLY_GTK_ENTRY, "--password"},
       {typing("qazaq")},
       "qazaq",
       "a password entry gets the keys themselves"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(typeInto(row.program, row.steps, row.expected), row.expected) << row.why;
}

}  // namespace
