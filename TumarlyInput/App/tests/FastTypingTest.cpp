// Typing as fast as people type: a sentence typed with xdotool at 0 to 10 ms between keys
// into real Qt and GTK 3 fields under Xvfb, through a private ibus-daemon and the real
// TumarlyInput. The toolkits send keys without waiting for the engine's answers, so
// surrounding text and commits cross the keys in flight. Every letter must arrive, in
// order, and nothing but whole typed codes may be learned.
#include <gtest/gtest.h>
#include <ibus.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "Candidates/DesktopCandidates.h"
#include "IBusTestClient.h"
#include "PrivateIBusDaemon.h"
#include "PrivateXServer.h"
#include "platform/DefaultsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::IBusTestClient;
using platform::testing::PrivateIBusDaemon;
using platform::testing::readFile;
using platform::testing::runProgram;
using platform::testing::spawnProgram;
using platform::testing::stopProgram;

// Ten words, each code typed whole.
constexpr const char* kSentence = "ab cd ef ij kl ab cd ef ij kl ";
constexpr const char* kCyrillic = "аб цд еф іж кл аб цд еф іж кл ";
const std::set<std::string> kTypedCodes = {"ab", "cd", "ef", "ij", "kl"};
// Milliseconds between keys: key rollover and fast typists give gaps below 10 ms.
constexpr int kDelays[] = {0, 2, 5, 10};
constexpr int kRunsPerDelay = 5;

class FastTyping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tumarly-fast-XXXXXX").string();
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
    selector_ =
        IBusTestClient::connect(daemon_->ibusAddress(), "gtk3-im:selector", error).release();
    ASSERT_NE(selector_, nullptr) << error;
    ASSERT_TRUE(selector_->selectEngine("tumarly", 30s)) << daemon_->log();
    choose("script.1");
  }
  static void TearDownTestSuite() {
    delete selector_;
    delete daemon_;
    delete xserver_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  // A menu choice, stored for every session: they see it at their next key.
  static void choose(const std::string& key) {
    selector_->focusIn();
    selector_->activateProperty(key, PROP_STATE_CHECKED);
    selector_->focusOut();
  }

  // One field program, kept open for many runs.
  struct Field {
    pid_t pid = -1;
    std::string window;
    fs::path output;
  };

  Field open(std::vector<std::string> program) {
    Field field;
    field.output = *folder_ / ("field" + std::to_string(++fields_));
    program.insert(program.begin() + 1, field.output.string());
    field.pid = spawnProgram(program, environment(), *folder_ / "toolkit.log");
    for (int i = 0; i < 100 && field.window.empty(); ++i) {
      auto found =
          runProgram({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(field.pid)},
                     environment(), 2000);
      std::istringstream ids(found.output);
      std::getline(ids, field.window);
      if (field.window.find_first_not_of("0123456789") != std::string::npos) field.window.clear();
      if (field.window.empty()) std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(field.window.empty()) << "no window: " << readFile(*folder_ / "toolkit.log");
    runProgram({"xdotool", "windowfocus", "--sync", field.window}, environment(), 5000);
    std::this_thread::sleep_for(300ms);  // the toolkit's input context takes focus
    return field;
  }

  // Types the sentence, then waits for the field to show `expected`, or to stop changing
  // when it does not.
  std::string type(const Field& field, int delayMs, const std::string& text,
                   const std::string& expected) {
    runProgram({"xdotool", "type", "--delay", std::to_string(delayMs), text}, environment(), 20000);
    return settle(field, expected);
  }

  std::string settle(const Field& field, const std::string& expected) {
    std::string shown = readFile(field.output);
    int still = 0;
    for (int i = 0; i < 200 && shown != expected && still < 30; ++i) {
      std::this_thread::sleep_for(50ms);
      const std::string now = readFile(field.output);
      still = now == shown ? still + 1 : 0;
      shown = now;
    }
    return shown;
  }

  // Selects the field's text and deletes it; the engine has nothing composed then.
  void clear(const Field& field) {
    runProgram({"xdotool", "key", "--delay", "50", "ctrl+a", "BackSpace"}, environment(), 5000);
    EXPECT_EQ(settle(field, ""), "") << "the field could not be emptied";
  }

  static void close(const Field& field) { stopProgram(field.pid); }

  static std::map<std::string, std::string> environment() {
    auto e = daemon_->environment();
    e["QT_IM_MODULE"] = "ibus";
    e["GTK_IM_MODULE"] = "ibus";
    return e;
  }

  // The codes learned: confirmed candidates (rows of 80 bytes, the code NUL-padded from byte 16)
  // and typed words (lines of tab-separated fields, the code fourth).
  static std::set<std::string> learnedCodes() {
    platform::DefaultsStore store(platform::DefaultsStore::fileFor("kz.tumarly.inputmethod"));
    std::set<std::string> codes;
    if (const auto rows = store.data(tumarly::kCandidateHistoryKey)) {
      constexpr std::size_t kRow = 80, kCodeAt = 16;
      for (std::size_t at = 0; at + kRow <= rows->size(); at += kRow) {
        std::string code(reinterpret_cast<const char*>(rows->data()) + at + kCodeAt,
                         kRow - kCodeAt);
        code.resize(code.find('\0') == std::string::npos ? code.size() : code.find('\0'));
        if (!code.empty()) codes.insert(code);
      }
    }
    const auto data = store.data(tumarly::kTypedWordsKey);
    if (!data) return codes;
    std::istringstream lines(std::string(data->begin(), data->end()));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string part; std::getline(parts, part, '\t');) fields.push_back(part);
      if (fields.size() >= 4) codes.insert(fields[3]);
    }
    return codes;
  }

  // Types the sentence kRunsPerDelay times at each speed; every run must come out whole.
  void typeAtEverySpeed(const std::vector<std::string>& program, const std::string& typed,
                        const std::string& expected) {
    Field field = open(program);
    for (int delay : kDelays) {
      int whole = 0;
      std::string lost;
      for (int run = 0; run < kRunsPerDelay; ++run) {
        const std::string shown = type(field, delay, typed, expected);
        if (shown == expected)
          ++whole;
        else
          lost += "\n  «" + shown + "»";
        clear(field);
      }
      EXPECT_EQ(whole, kRunsPerDelay)
          << "whole " << whole << "/" << kRunsPerDelay << " at " << delay << " ms:" << lost;
    }
    close(field);
  }

  // The same program under the name of a text editor, a client that learns.
  static std::vector<std::string> asEditor(const std::vector<std::string>& program) {
    const fs::path editor = *folder_ / "bin" / "mousepad";
    fs::create_directories(editor.parent_path());
    if (!fs::exists(editor)) fs::create_symlink(program.front(), editor);
    std::vector<std::string> named = program;
    named.front() = editor.string();
    return named;
  }

  static inline fs::path* folder_ = nullptr;
  static inline tumarly::testing::PrivateXServer* xserver_ = nullptr;
  static inline PrivateIBusDaemon* daemon_ = nullptr;
  static inline IBusTestClient* selector_ = nullptr;
  static inline int fields_ = 0;
};

TEST_F(FastTyping, QtLineEdit) {
  // The control: with every key passing ("ABC"), the keys themselves all arrive.
  choose("literal");
  typeAtEverySpeed({TUMARLY_QT_LINE_EDIT}, kSentence, kSentence);
  choose("script.1");
  typeAtEverySpeed({TUMARLY_QT_LINE_EDIT}, kSentence, kCyrillic);
}

TEST_F(FastTyping, GtkEntry) {
  choose("literal");
  typeAtEverySpeed({TUMARLY_GTK_ENTRY}, kSentence, kSentence);
  choose("script.1");
  typeAtEverySpeed({TUMARLY_GTK_ENTRY}, kSentence, kCyrillic);
}

TEST_F(FastTyping, GtkTextViewOfAnEditorLearnsOnlyWholeCodes) {
  const auto editor = asEditor({TUMARLY_GTK_ENTRY, "--textview"});
  choose("literal");
  typeAtEverySpeed(editor, kSentence, kSentence);
  choose("script.1");
  typeAtEverySpeed(editor, kSentence, kCyrillic);
  const std::set<std::string> learned = learnedCodes();
  EXPECT_FALSE(learned.empty()) << "an editor learns the words typed in it";
  for (const std::string& code : learned)
    EXPECT_TRUE(kTypedCodes.contains(code)) << "learned a code never typed whole: " << code;
}

}  // namespace
