// The real TumarlyInput under Xvfb with a private ibus-daemon: the problem-report window as the
// input menu and a second start open it, typed into with xdotool, closed as a desktop closes it.
#include <gtest/gtest.h>
#include <ibus.h>
#include <xcb/xcb.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/RealToolkitFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tumarly::testing::IBusTestClient;
using tumarly::testing::readFile;
using tumarly::testing::runProgram;
using tumarly::testing::spawnProgram;
using tumarly::testing::stopProgram;

constexpr const char* kTitle = "Report a Problem…";

// The visible windows titled like the report window.
std::vector<std::string> reportWindows(const std::map<std::string, std::string>& environment) {
  const auto found =
      runProgram({"xdotool", "search", "--onlyvisible", "--name", kTitle}, environment, 5000);
  std::vector<std::string> ids;
  std::istringstream lines(found.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
      ids.push_back(line);
  return ids;
}

bool eventually(const std::function<bool()>& condition) {
  return tumarly::testing::waitUntil(condition, 20s);
}

// What a desktop does when the user clicks a window's close button: WM_DELETE_WINDOW.
bool askToClose(const std::string& display, const std::string& window) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
  };
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(std::stoul(window));
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
  xcb_disconnect(connection);
  return true;
}

std::string storedDraft() {
  platform::DefaultsStore store(platform::DefaultsStore::fileFor("kz.tumarly.inputmethod"));
  return store.string("issueDraftText").value_or("");
}

// The program registers its component itself: the daemon starts with none.
class ReportWindowThroughIBus : public tumarly::testing::RealToolkitFixture {
 protected:
  static void SetUpTestSuite() { startDesktop("report", {}); }
};

TEST_F(ReportWindowThroughIBus,
       TheMenuAndASecondStartOpenTheOneWindowAndItsDraftOutlivesTheProgram) {
  const auto& environment = daemon().environment();
  const fs::path log = folder() / "program.log";
  pid_t program = spawnProgram({TUMARLY_PROGRAM}, environment, log);
  std::string error;
  auto client = IBusTestClient::connect(daemon().ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  ASSERT_TRUE(client->selectEngine("tumarly", 30s)) << readFile(log);

  // The input menu's item.
  client->activateProperty("report", PROP_STATE_UNCHECKED);
  ASSERT_TRUE(eventually([&] { return reportWindows(environment).size() == 1; })) << readFile(log);
  const std::string window = reportWindows(environment).front();
  // The program's icon, though the program started without a window.
  const auto icon = runProgram({"xprop", "-id", window, "_NET_WM_ICON"}, environment, 5000);
  EXPECT_TRUE(icon.output.starts_with("_NET_WM_ICON(CARDINAL) = ")) << icon.output.substr(0, 80);

  // A second start hands over: still the one window.
  const auto second = runProgram({TUMARLY_PROGRAM, "--feedback"}, environment, 20000);
  EXPECT_EQ(second.status, 0) << second.output;
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(reportWindows(environment), std::vector<std::string>{window});

  // Typed into as a user would; the draft is stored as it is typed.
  runProgram({"xdotool", "windowfocus", "--sync", window}, environment, 5000);
  runProgram({"xdotool", "type", "--delay", "30", "panel flickers"}, environment, 20000);
  EXPECT_TRUE(eventually([] { return storedDraft() == "panel flickers"; })) << storedDraft();

  // Closed: the window goes, the program stays and still types.
  // Asked again now and then: on a loaded machine one request may come before the program
  // looks at its X connection again, and asking twice is harmless.
  bool closed = false;
  for (int attempt = 0; attempt < 6 && !closed; ++attempt) {
    ASSERT_TRUE(askToClose(display(), window));
    for (int i = 0; i < 50 && !closed; ++i) {
      closed = reportWindows(environment).empty();
      if (!closed) std::this_thread::sleep_for(100ms);
    }
  }
  EXPECT_TRUE(closed) << readFile(log);
  EXPECT_TRUE(tumarly::testing::isRunning(program)) << readFile(log);
  client->focusIn();
  client->type("qazaq ");
  EXPECT_EQ(client->text(), "қазақ ");

  // A new program with the argument shows the window again, over the same draft.
  stopProgram(program);
  program = spawnProgram({TUMARLY_PROGRAM, "--feedback"}, environment, log);
  EXPECT_TRUE(eventually([&] { return reportWindows(environment).size() == 1; })) << readFile(log);
  EXPECT_EQ(storedDraft(), "panel flickers");
  stopProgram(program);
}

}  // namespace
