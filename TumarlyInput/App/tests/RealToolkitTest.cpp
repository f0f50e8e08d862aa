// A Qt QLineEdit and a GTK 3 entry under Xvfb, typed with xdotool through a private
// ibus-daemon into the real TumarlyInput: what arrives in the widget.
#include <gtest/gtest.h>

#include <thread>

#include "tumarly_testing/RealToolkitFixture.h"

namespace {

using namespace std::chrono_literals;
using tumarly::testing::readFile;
using tumarly::testing::runProgram;
using tumarly::testing::stopProgram;

class RealToolkit : public tumarly::testing::RealToolkitFixture {
 protected:
  static void SetUpTestSuite() {
    startDesktop("x", {TUMARLY_COMPONENT_DIR});
    if (HasFatalFailure()) return;
    // The global engine every new input context gets.
    selectEngine();
    if (HasFatalFailure()) return;
    selector().activateProperty("script.1", 1);
    selector().focusOut();
  }

  // Starts the program on a field, types the xdotool steps into it, and returns the field's
  // text once it equals `expected` (or what it is after a few seconds).
  std::string typeInto(const std::vector<std::string>& program,
                       const std::vector<std::vector<std::string>>& steps,
                       const std::string& expected) {
    const Field field = openField(program);
    for (const auto& step : steps) {
      std::vector<std::string> command = {"xdotool"};
      for (const auto& word : step) command.push_back(word == "{window}" ? field.window : word);
      runProgram(command, toolkitEnvironment(), 10000);
    }
    std::string text;
    for (int i = 0; i < 100; ++i) {
      text = readFile(field.output);
      if (text == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    stopProgram(field.pid);
    return text;
  }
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
