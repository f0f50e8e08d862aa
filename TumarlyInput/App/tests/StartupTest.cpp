// TumarlyInput's start-up as a user meets it: exit statuses, messages, one process a session.
#include <gtest/gtest.h>
#include <ibus.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "SingleInstance.h"
#include "TumarlyApplication.h"
#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/PrivateIBusDaemon.h"
#include "tumarly_testing/PrivateXServer.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tumarly::testing::IBusTestClient;
using tumarly::testing::PrivateIBusDaemon;
using tumarly::testing::PrivateXServer;
using tumarly::testing::runProgram;

const std::string kServerFailure = std::string(TumarlyApplication::kServerFailureMessage) + "\n";
const std::string kPreviewRefused = std::string(TumarlyApplication::kPreviewRefusedMessage) + "\n";

// The failure's line, then a line for each cause with what to do about it.
std::string serverFailure(std::initializer_list<const char*> causes) {
  std::string text = kServerFailure;
  for (const char* cause : causes) text += std::string(cause) + "\n";
  return text;
}

// A home and no IBus or session bus to reach.
struct StartupTest : ::testing::Test {
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    folder = temp.path();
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
  // A bundle tree of our own: the program, its IBus component and an Info.json with this text.
  std::string bundleWith(const std::string& info, const std::string& name = "bundle") {
    const fs::path root = folder / (name + std::to_string(++bundles));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/tumarly");
    fs::create_directories(root / "share/ibus/component");
    fs::copy_file(TUMARLY_PROGRAM, root / "bin/TumarlyInput");
    // The program finds its libraries beside it, as installed.
    fs::create_directory_symlink(fs::path(TUMARLY_PROGRAM).parent_path().parent_path() / "lib",
                                 root / "lib");
    fs::copy_file(fs::path(TUMARLY_COMPONENT_DIR) / "tumarly.xml",
                  root / "share/ibus/component/tumarly.xml");
    std::ofstream(root / "share/tumarly/Info.json") << info;
    return (root / "bin/TumarlyInput").string();
  }

  tumarly::testing::TempFolder temp;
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
      {{TUMARLY_PROGRAM},
       1,
       serverFailure({TumarlyApplication::kNoSessionBusCause, TumarlyApplication::kNoDaemonCause}),
       "no session bus and no ibus-daemon to reach"},
      {{numberName},
       1,
       serverFailure({TumarlyApplication::kNoBundleCause}),
       "the connection name is a number"},
      {{noIdentifier},
       1,
       serverFailure({TumarlyApplication::kNoBundleCause}),
       "the bundle has no identifier"},
      {{badName},
       1,
       serverFailure({"The connection name is not a bus name."}),
       "the connection name is not a bus name"},
      // The preview's start with "--preview" and "--feedback": SettingsWindowThroughIBusTest.
  };
  for (const auto& row : rows) {
    const auto run = runProgram(row.argv, environment);
    EXPECT_EQ(run.status, row.status) << row.why;
    EXPECT_EQ(run.output, row.output) << row.why;
  }
}

TEST_F(StartupTest, SaysWhatIsMissingAndPrintsItsUsage) {
  const auto help = runProgram({TUMARLY_PROGRAM, "--help"}, environment);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: TumarlyInput")) << help.output;
  EXPECT_NE(help.output.find("ibus engine tumarly"), std::string::npos) << "what to run next";

  auto noDisplay = environment;
  noDisplay["DISPLAY"] = ":" + std::to_string(60000 + getpid() % 5000);
  noDisplay.erase("QT_QPA_PLATFORM");
  const auto run = runProgram({TUMARLY_PROGRAM}, noDisplay);
  EXPECT_EQ(run.status, 1) << "not an abort inside the toolkit";
  EXPECT_EQ(run.output, serverFailure({TumarlyApplication::kNoDisplayCause}));

  // A session bus of the test's own, and no ibus-daemon on it.
  std::string error;
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  auto withBus = environment;
  withBus["DBUS_SESSION_BUS_ADDRESS"] = daemon->sessionBusAddress();
  const auto noDaemon = runProgram({TUMARLY_PROGRAM}, withBus);
  EXPECT_EQ(noDaemon.status, 1);
  EXPECT_EQ(noDaemon.output, serverFailure({TumarlyApplication::kNoDaemonCause}))
      << "the bus answers: only the daemon is missing";
}

// Where the program is the display's only client, as under a bare Xvfb: a server whose last
// client leaves resets itself or, told so, ends, and the toolkit must still find it there.
TEST_F(StartupTest, ReachesADisplayItIsTheOnlyClientOf) {
  const PrivateXServer server({{"-terminate"}, false});
  ASSERT_FALSE(server.display().empty()) << "scripts/setup installs xvfb";
  auto onDisplay = environment;
  onDisplay["DISPLAY"] = server.display();
  onDisplay.erase("QT_QPA_PLATFORM");
  const auto run = runProgram({TUMARLY_PROGRAM}, onDisplay);
  EXPECT_EQ(run.status, 1) << "not an abort inside the toolkit: " << run.output;
  EXPECT_EQ(run.output, serverFailure({TumarlyApplication::kNoSessionBusCause,
                                       TumarlyApplication::kNoDaemonCause}))
      << "the display was reached: only the buses are missing";
}

// The folder a program is started from is anybody's: no library of the program's may come
// from it, nor from a folder named relative to it.
TEST_F(StartupTest, LoadsNoLibraryFromTheFolderItIsStartedIn) {
  const fs::path strays = TUMARLY_STRAY_LIBRARIES;
  ASSERT_TRUE(fs::exists(strays / "libUstinCore.so"));
  fs::copy_file(strays / "libQt6Core.so", strays / "libQt6Core.so.6",
                fs::copy_options::overwrite_existing);
  const fs::path mark = folder / "stray-library-loaded";
  auto withMark = environment;
  withMark["TUMARLY_STRAY_LIBRARY_MARK"] = mark.string();
  for (const std::string& program :
       {std::string(TUMARLY_PROGRAM), std::string(TUMARLY_PREVIEW_PROGRAM)}) {
    const auto run = runProgram(
        {"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" --help", strays.string(), program}, withMark);
    EXPECT_EQ(run.status, 0) << program << ": " << run.output;
    EXPECT_TRUE(run.output.starts_with("Usage: TumarlyInput")) << program << ": " << run.output;
    EXPECT_FALSE(fs::exists(mark)) << program << " loaded a library from its working folder";
  }
}

// The microphone is used only when the user dictates: the sound libraries, and the codecs
// libpulse brings along, are opened then, not loaded at every start.
TEST_F(StartupTest, LoadsNoSoundLibraryAtStart) {
  auto trace = environment;
  // As ldd does: the loader lists every library it loads for the program, then ends.
  trace["LD_TRACE_LOADED_OBJECTS"] = "1";
  const auto run = runProgram({TUMARLY_PROGRAM}, trace);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("libQt6Core.so.6"), std::string::npos) << run.output;
  const struct {
    const char* library;
    const char* why;
  } rows[] = {
      {"libpulse", "the sound server's client and its GLib adapter"},
      {"libsamplerate", "the sample-rate converter"},
      {"libsndfile", "the codecs libpulse brings along"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(run.output.find(row.library), std::string::npos) << row.why << ":\n" << run.output;
  }
}

TEST_F(StartupTest, RegistersItselfAndALaterStartHandsOver) {
  std::string error;
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  daemon->enterEnvironment();
  // Started by hand, not by the daemon: the daemon has no component file for it.
  const pid_t first = tumarly::testing::spawnProgram({TUMARLY_PROGRAM}, daemon->environment(),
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
  EXPECT_TRUE(tumarly::testing::isRunning(first)) << "the first one still serves";
  client->type("qazaq ");
  EXPECT_EQ(client->text(), "қазақ қазақ ");
  tumarly::testing::stopProgram(first);
}

TEST_F(StartupTest, AStartByHandRegistersAgainWhenTheDaemonComesBack) {
  std::string error;
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  daemon->enterEnvironment();
  const pid_t program = tumarly::testing::spawnProgram({TUMARLY_PROGRAM}, daemon->environment(),
                                                       daemon->folder() / "program.log");
  {
    auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
    ASSERT_NE(client, nullptr) << error;
    ASSERT_TRUE(client->selectEngine("tumarly", 30s)) << "the engine registered itself";
  }
  // As `ibus restart` does.
  ASSERT_TRUE(daemon->restartDaemon()) << daemon->log();
  auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  EXPECT_TRUE(client->selectEngine("tumarly", 30s)) << "not \"Cannot find engine tumarly\"";
  client->type("qazaq ");
  EXPECT_EQ(client->text(), "қазақ ");
  EXPECT_TRUE(tumarly::testing::isRunning(program)) << "the program kept running";
  tumarly::testing::stopProgram(program);
}

// Anyone on the session bus may call the hand-off: it takes the program's own options, a few
// short ones, and refuses the rest whole, however large, while the program types on.
TEST_F(StartupTest, TheHandOffTakesOnlyAFewOfTheProgramsOwnOptions) {
  std::string error;
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  daemon->enterEnvironment();
  const pid_t program = tumarly::testing::spawnProgram({TUMARLY_PROGRAM}, daemon->environment(),
                                                       daemon->folder() / "program.log");
  auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  ASSERT_TRUE(client->selectEngine("tumarly", 30s));

  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      daemon->sessionBusAddress().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  const auto handOff = [&](const std::vector<std::string>& arguments) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const std::string& argument : arguments)
      g_variant_builder_add(&builder, "s", argument.c_str());
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "kz.tumarly.inputmethod", "/kz/tumarly/TumarlyInput", "kz.tumarly.TumarlyInput",
        "HandleArguments", g_variant_new("(as)", &builder), nullptr, G_DBUS_CALL_FLAGS_NONE, 30000,
        nullptr, &failure);
    std::string answer = reply != nullptr ? "taken" : failure->message;
    if (reply != nullptr) g_variant_unref(reply);
    if (failure != nullptr) g_error_free(failure);
    return answer;
  };
  const std::string huge(20u << 20, 'x');
  const struct {
    std::vector<std::string> arguments;
    bool taken;
    const char* why;
  } rows[] = {
      {{"--settings"}, true, "the program's own option"},
      {{"--feedback", "--settings"}, true, "two of them"},
      {{}, true, "nothing"},
      {{"--settings", huge}, false, "an argument of 20 MB"},
      {{"--settings", "--unknown"}, false, "an option the program does not know"},
      {std::vector<std::string>(SingleInstance::kArgumentsMax + 1, "--feedback"), false,
       "more arguments than the program has options"},
      {{std::string(SingleInstance::kArgumentBytesMax + 1, '-')},
       false,
       "an argument longer than any option"},
  };
  for (const auto& row : rows) {
    const std::string answer = handOff(row.arguments);
    EXPECT_EQ(answer == "taken", row.taken) << row.why << ": " << answer;
    client->type("qazaq ");
    EXPECT_TRUE(client->text().ends_with("қазақ ")) << row.why << ": typing stopped";
    client->clear();
  }
  EXPECT_TRUE(tumarly::testing::isRunning(program));
  g_object_unref(bus);
  tumarly::testing::stopProgram(program);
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
      tumarly::testing::spawnProgram({program}, daemon->environment(), folder / "odd.log");
  auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  ASSERT_TRUE(client->selectEngine("tumarly", 30s))
      << tumarly::testing::readFile(folder / "odd.log");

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
  tumarly::testing::stopProgram(first);
}

}  // namespace
}  // namespace tumarly
