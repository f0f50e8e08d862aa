// A real xterm under Xvfb, an X input method client of a private ibus-daemon (ibus-x11), typed
// into with xdotool: what the program running in it reads, byte for byte and in order.
#include <gtest/gtest.h>
#include <ibus.h>

#include <filesystem>
#include <functional>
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

class TerminalTyping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tumarly-xterm-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = new fs::path(pattern);
    xserver_ = new tumarly::testing::PrivateXServer;
    const std::string display = xserver_->display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::string error;
    PrivateIBusDaemon::Options options{{TUMARLY_COMPONENT_DIR},
                                       {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}}};
    options.xim = true;
    daemon_ = PrivateIBusDaemon::start(options, error).release();
    ASSERT_NE(daemon_, nullptr) << error;
    daemon_->enterEnvironment();
    selector_ =
        IBusTestClient::connect(daemon_->ibusAddress(), "gtk3-im:selector", error).release();
    ASSERT_NE(selector_, nullptr) << error;
    ASSERT_TRUE(selector_->selectEngine("tumarly", 30s)) << daemon_->log();
    selector_->activateProperty("script.1", PROP_STATE_CHECKED);
    selector_->focusOut();
    // xterm looks for an input method only when it starts: ibus-x11 must be serving first.
    ASSERT_TRUE(waitFor([] {
      const auto servers = runProgram({"xprop", "-root", "XIM_SERVERS"}, environment(), 2000);
      return servers.output.find("@server=ibus") != std::string::npos;
    })) << "ibus-x11 did not start: "
        << daemon_->log();
  }
  static void TearDownTestSuite() {
    delete selector_;
    delete daemon_;
    delete xserver_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  void SetUp() override {
    output_ = *folder_ / ("read" + std::to_string(++terminals_));
    const std::string title = "Tumarly xterm " + std::to_string(terminals_);
    auto e = environment();
    // The program in the terminal writes every byte it reads as it reads it.
    pid_ = spawnProgram({"xterm", "-u8", "-T", title, "-geometry", "60x8+40+40", "-e", "sh", "-c",
                         "stty -icanon -echo; exec cat > \"$0\"", output_.string()},
                        e, *folder_ / "xterm.log");
    for (int i = 0; i < 200 && window_.empty(); ++i) {
      auto found = runProgram({"xdotool", "search", "--onlyvisible", "--name", title}, e, 2000);
      std::istringstream ids(found.output);
      std::getline(ids, window_);
      if (window_.find_first_not_of("0123456789") != std::string::npos) window_.clear();
      if (window_.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(window_.empty()) << "no xterm: " << readFile(*folder_ / "xterm.log");
    runProgram({"xdotool", "windowfocus", "--sync", window_}, e, 5000);
    // xterm connects to the input method, and its input context takes focus.
    ASSERT_TRUE(waitFor([&] { return fs::exists(output_); }));
    std::this_thread::sleep_for(500ms);
  }
  void TearDown() override { stopProgram(pid_); }

  static std::map<std::string, std::string> environment() {
    auto e = daemon_->environment();
    e["XMODIFIERS"] = "@im=ibus";
    e["LC_ALL"] = "C.UTF-8";
    return e;
  }

  static bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }

  // Runs xdotool steps, then waits until the program has read `expected` more bytes (or
  // stops getting any), and returns what it read from those steps.
  std::string typed(const std::vector<std::vector<std::string>>& steps,
                    const std::string& expected) {
    const std::size_t before = readFile(output_).size();
    for (const auto& step : steps) {
      std::vector<std::string> command = {"xdotool"};
      command.insert(command.end(), step.begin(), step.end());
      runProgram(command, environment(), 10000);
    }
    std::string read;
    waitFor([&] {
      read = readFile(output_).substr(before);
      return read.size() >= expected.size();
    });
    std::this_thread::sleep_for(200ms);  // nothing more comes after it
    return readFile(output_).substr(before);
  }

  static bool candidatePanelShown() {
    auto found =
        runProgram({"xdotool", "search", "--onlyvisible", "--name", "^Tumarly Candidates$"},
                   environment(), 2000);
    return found.output.find_first_of("0123456789") != std::string::npos;
  }

  static inline fs::path* folder_ = nullptr;
  static inline tumarly::testing::PrivateXServer* xserver_ = nullptr;
  static inline PrivateIBusDaemon* daemon_ = nullptr;
  static inline IBusTestClient* selector_ = nullptr;
  static inline int terminals_ = 0;
  fs::path output_;
  pid_t pid_ = -1;
  std::string window_;
};

std::vector<std::string> typing(const std::string& text, const std::string& delay = "40") {
  return {"type", "--delay", delay, text};
}

TEST_F(TerminalTyping, AKeyThatEndsAWordArrivesAfterTheWord) {
  const struct {
    std::vector<std::vector<std::string>> steps;
    std::string expected;
    const char* why;
  } rows[] = {
      {{typing("qazaq. ")}, "қазақ. ", "a full stop follows the word it ends"},
      {{typing("bolt1 ")}, "болт1 ", "a digit follows the word it ends"},
      {{typing("qzqz"), {"key", "Return"}}, "қзқз\n", "Return runs the line with its last word"},
      {{typing("tuz, tuz. ", "0")}, "туз, туз. ", "at full speed too"},
  };
  for (const auto& row : rows) EXPECT_EQ(typed(row.steps, row.expected), row.expected) << row.why;
}

TEST_F(TerminalTyping, CandidatesShowBesideTheCaretPoint) {
  // ibus-x11 reports the caret of an over-the-spot client with no height.
  EXPECT_EQ(typed({typing("qazaq")}, ""), "") << "the word is composed, not yet sent";
  EXPECT_TRUE(waitFor(candidatePanelShown)) << "the candidate panel stands at the caret";
  EXPECT_EQ(typed({{"key", "1"}}, "қазақ "), "қазақ ") << "the first candidate, by its number";
  EXPECT_TRUE(waitFor([] { return !candidatePanelShown(); })) << "and the panel goes";
}

}  // namespace
