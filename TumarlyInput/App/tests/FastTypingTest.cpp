// Typing as fast as people type: a sentence typed with xdotool at 0 to 10 ms between keys
// into real Qt and GTK 3 fields under Xvfb, through a private ibus-daemon and the real
// TumarlyInput. The toolkits send keys without waiting for the engine's answers, so
// surrounding text and commits cross the keys in flight. Every letter must arrive, in
// order, and nothing but whole typed codes may be learned.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "Candidates/DesktopCandidates.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/RealToolkitFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tumarly::testing::readFile;
using tumarly::testing::runProgram;
using tumarly::testing::stopProgram;

// Ten words, each code typed whole.
constexpr const char* kSentence = "ab cd ef ij kl ab cd ef ij kl ";
constexpr const char* kCyrillic = "аб цд еф іж кл аб цд еф іж кл ";
const std::set<std::string> kTypedCodes = {"ab", "cd", "ef", "ij", "kl"};
// Milliseconds between keys: key rollover and fast typists give gaps below 10 ms.
constexpr int kDelays[] = {0, 2, 5, 10};
constexpr int kRunsPerDelay = 5;

class FastTyping : public tumarly::testing::RealToolkitFixture {
 protected:
  static void SetUpTestSuite() {
    startDesktop("fast", {TUMARLY_COMPONENT_DIR});
    if (HasFatalFailure()) return;
    selectEngine();
    if (HasFatalFailure()) return;
    choose("script.1");
  }

  // One field program, kept open for many runs.
  Field open(const std::vector<std::string>& program) { return openField(program); }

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

  static tumarly::testing::Environment environment() { return toolkitEnvironment(); }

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
    const fs::path editor = folder() / "bin" / "mousepad";
    fs::create_directories(editor.parent_path());
    if (!fs::exists(editor)) fs::create_symlink(program.front(), editor);
    std::vector<std::string> named = program;
    named.front() = editor.string();
    return named;
  }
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
