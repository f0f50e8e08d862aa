// TumarlyInput's start-up as a user meets it: exit statuses, messages, one process a session.
#include <gtest/gtest.h>
#include <ibus.h>

#include <filesystem>
#include <fstream>

#include "IBusTestClient.h"
#include "PrivateIBusDaemon.h"
#include "TumarlyApplication.h"

namespace tumarly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::IBusTestClient;
using platform::testing::PrivateIBusDaemon;
using platform::testing::runProgram;

const std::string kServerFailure = std::string(TumarlyApplication::kServerFailureMessage) + "\n";
const std::string kPreviewRefused = std::string(TumarlyApplication::kPreviewRefusedMessage) + "\n";

// A home and no IBus or session bus to reach.
struct StartupTest : ::testing::Test {
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tumarly-start-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::create_directories(folder / "home");
    environment = {
        {"HOME", (folder / "home").string()},
        {"XDG_CONFIG_HOME", (folder / "home").string()},
        {"XDG_RUNTIME_DIR", folder.string()},
        {"IBUS_ADDRESS", "unix:path=" + (folder / "no-ibus").string()},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"PATH", "/usr/bin:/bin"},
    };
  }
  void TearDown() override { fs::remove_all(folder); }

  // A bundle tree of our own: the program and an Info.json with this text.
  std::string bundleWith(const std::string& info, const std::string& name = "bundle") {
    const fs::path root = folder / (name + std::to_string(++bundles));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/tumarly");
    fs::copy_file(TUMARLY_PROGRAM, root / "bin/TumarlyInput");
    std::ofstream(root / "share/tumarly/Info.json") << info;
    return (root / "bin/TumarlyInput").string();
  }

  fs::path folder;
  std::map<std::string, std::string> environment;
  int bundles = 0;
};

TEST_F(StartupTest, ExitStatusesAndMessages) {
  const std::string numberName = bundleWith(
      R"({"BundleIdentifier": "kz.tumarly.inputmethod", "InputMethodConnectionName": 7})");
  const std::string noIdentifier =
      bundleWith(R"({"InputMethodConnectionName": "kz.tumarly.inputmethod_Connection"})");
  const std::string badName = bundleWith(
      R"({"BundleIdentifier": "kz.tumarly.inputmethod", "InputMethodConnectionName": "no name!"})");
  const struct {
    std::vector<std::string> argv;
    int status;
    std::string output;
    const char* why;
  } rows[] = {
      {{TUMARLY_PROGRAM, "--preview", "--feedback"},
       2,
       kPreviewRefused,
       "the normal bundle refuses --preview before anything else"},
      {{TUMARLY_PROGRAM, "--feedback", "x", "--preview"},
       2,
       kPreviewRefused,
       "--preview anywhere among the arguments"},
      {{TUMARLY_PROGRAM}, 1, kServerFailure, "no ibus-daemon to reach"},
      {{numberName}, 1, kServerFailure, "the connection name is a number"},
      {{noIdentifier}, 1, kServerFailure, "the bundle has no identifier"},
      {{badName}, 1, kServerFailure, "the connection name is not a bus name"},
      // The preview's start with "--preview" and "--feedback": SettingsWindowThroughIBusTest.
  };
  for (const auto& row : rows) {
    const auto run = runProgram(row.argv, environment);
    EXPECT_EQ(run.status, row.status) << row.why;
    EXPECT_EQ(run.output, row.output) << row.why;
  }
}

TEST_F(StartupTest, RegistersItselfAndALaterStartHandsOver) {
  std::string error;
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  daemon->enterEnvironment();
  // Started by hand, not by the daemon: the daemon has no component file for it.
  const pid_t first = platform::testing::spawnProgram({TUMARLY_PROGRAM}, daemon->environment(),
                                                      daemon->folder() / "first.log");
  auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  ASSERT_TRUE(client->selectEngine("tumarly", 30s)) << "the engine registered itself";
  client->type("qazaq ");
  EXPECT_EQ(client->text(), "қазақ ");

  // The last is not UTF-8, which the session bus cannot carry.
  for (const char* argument : {"--settings", "--feedback", "--ibus", "--settings=\xff"}) {
    const auto second = runProgram({TUMARLY_PROGRAM, argument}, daemon->environment(), 10000);
    EXPECT_EQ(second.status, 0) << argument << ": handed over and ended";
    EXPECT_EQ(second.output, "") << argument;
  }
  EXPECT_TRUE(platform::testing::isRunning(first)) << "the first one still serves";
  client->type("qazaq ");
  EXPECT_EQ(client->text(), "қазақ қазақ ");
  platform::testing::stopProgram(first);
}

// The daemon and the desktop's settings split the engine's command lines as a shell would:
// a program in a folder whose name has spaces and quotes must still be the one they run.
TEST_F(StartupTest, TheEnginesCommandLinesNameTheProgramWhereverItLies) {
  std::string error;
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  daemon->enterEnvironment();
  const std::string program = fs::canonical(bundleWith(
      R"({"BundleIdentifier": "kz.tumarly.inputmethod", "InputMethodConnectionName": "kz.tumarly.inputmethod_Connection"})",
      "my 'odd' bundle"));
  const pid_t first =
      platform::testing::spawnProgram({program}, daemon->environment(), folder / "odd.log");
  auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  ASSERT_TRUE(client->selectEngine("tumarly", 30s))
      << platform::testing::readFile(folder / "odd.log");

  IBusBus* bus = ibus_bus_new();
  ASSERT_TRUE(ibus_bus_is_connected(bus));
  IBusEngineDesc* engine = ibus_bus_get_global_engine(bus);
  ASSERT_NE(engine, nullptr);
  gint argc = 0;
  gchar** argv = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(ibus_engine_desc_get_setup(engine), &argc, &argv, nullptr))
      << ibus_engine_desc_get_setup(engine);
  ASSERT_EQ(argc, 2) << ibus_engine_desc_get_setup(engine);
  EXPECT_EQ(argv[0], program);
  EXPECT_STREQ(argv[1], "--settings");
  g_strfreev(argv);
  g_object_unref(engine);
  g_object_unref(bus);
  platform::testing::stopProgram(first);
}

}  // namespace
}  // namespace tumarly
