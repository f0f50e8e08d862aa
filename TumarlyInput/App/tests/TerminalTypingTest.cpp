// A real xterm under Xvfb, an X input method client of a private ibus-daemon (ibus-x11), typed
// into with xdotool: what the program running in it reads, byte for byte and in order.
#include <gtest/gtest.h>
#include <ibus.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "tumarly_testing/RealToolkitFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tumarly::testing::readFile;
using tumarly::testing::runProgram;
using tumarly::testing::spawnProgram;
using tumarly::testing::stopProgram;

class TerminalTyping : public tumarly::testing::RealToolkitFixture {
 protected:
  static void SetUpTestSuite() {
    startDesktop("xterm", {TUMARLY_COMPONENT_DIR}, {}, /*xim=*/true);
    if (HasFatalFailure()) return;
    selectEngine();
    if (HasFatalFailure()) return;
    selector().activateProperty("script.1", PROP_STATE_CHECKED);
    selector().focusOut();
    // xterm looks for an input method only when it starts: ibus-x11 must be serving first.
    ASSERT_TRUE(waitFor([] {
      const auto servers = runProgram({"xprop", "-root", "XIM_SERVERS"}, environment(), 2000);
      return servers.output.find("@server=ibus") != std::string::npos;
    })) << "ibus-x11 did not start: "
        << daemon().log();
  }

  void SetUp() override {
    output_ = folder() / ("read" + std::to_string(++terminals_));
    const std::string title = "Tumarly xterm " + std::to_string(terminals_);
    auto e = environment();
    // The program in the terminal writes every byte it reads as it reads it.
    pid_ = spawnProgram({"xterm", "-u8", "-T", title, "-geometry", "60x8+40+40", "-e", "sh", "-c",
                         "stty -icanon -echo; exec cat > \"$0\"", output_.string()},
                        e, folder() / "xterm.log");
    window_ = waitForWindow({"--name", title}, e);
    ASSERT_FALSE(window_.empty()) << "no xterm: " << readFile(folder() / "xterm.log");
    runProgram({"xdotool", "windowfocus", "--sync", window_}, e, 5000);
    // xterm connects to the input method, and its input context takes focus.
    ASSERT_TRUE(waitFor([&] { return fs::exists(output_); }));
    std::this_thread::sleep_for(500ms);
  }
  void TearDown() override { stopProgram(pid_); }

  static tumarly::testing::Environment environment() {
    auto e = daemon().environment();
    e["XMODIFIERS"] = "@im=ibus";
    e["LC_ALL"] = "C.UTF-8";
    return e;
  }

  static bool waitFor(const std::function<bool()>& done) {
    return tumarly::testing::waitUntil(done, 20s);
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
