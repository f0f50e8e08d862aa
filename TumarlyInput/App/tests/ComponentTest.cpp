// The component TumarlyInput registers when started by hand is the one the daemon reads from
// the bundle when it starts the program itself: one engine, described the same way.
#include <gtest/gtest.h>
#include <ibus.h>

#include <string>

#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/PrivateIBusDaemon.h"
#include "tumarly_testing/Process.h"

namespace {

using namespace std::chrono_literals;
using tumarly::testing::IBusTestClient;
using tumarly::testing::PrivateIBusDaemon;

// Reads the bundle's component file, insists on exactly one engine, then starts the real program
// against a private daemon and checks that the engine it registers matches the file's description
// field by field.
TEST(Component, RegisteredByHandAsTheBundlesFileDescribesIt) {
  IBusComponent* file = ibus_component_new_from_file(TUMARLY_COMPONENT_DIR "/tumarly.xml");
  ASSERT_NE(file, nullptr);
  // Sinks the component's floating reference so that the single g_object_unref at the end releases
  // it.
  g_object_ref_sink(file);
  GList* engines = ibus_component_get_engines(file);
  ASSERT_NE(engines, nullptr);
  ASSERT_EQ(engines->next, nullptr) << "one engine";
  IBusEngineDesc* described = IBUS_ENGINE_DESC(engines->data);

  // No component folder: the daemon knows only what the program registers.
  std::string error;
  // An empty folder list gives the daemon no component files, so any engine it knows must come
  // from the program's own registration.
  auto daemon = PrivateIBusDaemon::start({}, error);
  ASSERT_NE(daemon, nullptr) << error;
  daemon->enterEnvironment();
  const auto log = daemon->folder() / "program.log";
  const pid_t program =
      tumarly::testing::spawnProgram({TUMARLY_PROGRAM}, daemon->environment(), log);
  auto client = IBusTestClient::connect(daemon->ibusAddress(), "gtk3-im:gedit", error);
  ASSERT_NE(client, nullptr) << error;
  // The engine is selected by the name read from the file; the 30 seconds cover the program's
  // start and registration, and on failure the program's log is printed.
  ASSERT_TRUE(client->selectEngine(ibus_engine_desc_get_name(described), 30s))
      << tumarly::testing::readFile(log);
  IBusBus* bus = ibus_bus_new();
  ASSERT_TRUE(ibus_bus_is_connected(bus));
  // This is the engine the client just selected; the returned description is released below.
  IBusEngineDesc* registered = ibus_bus_get_global_engine(bus);
  ASSERT_NE(registered, nullptr);

  // Each row names a getter applied to both descriptions; EXPECT_STREQ also counts two null
  // strings as equal.
  const struct {
    const gchar* (*field)(IBusEngineDesc*);
    const char* why;
  } rows[] = {
      {ibus_engine_desc_get_name, "the engine's name"},
      {ibus_engine_desc_get_longname, "the name the desktop lists"},
      {ibus_engine_desc_get_description, "its description"},
      {ibus_engine_desc_get_language, "its language"},
      {ibus_engine_desc_get_license, "the licence"},
      {ibus_engine_desc_get_author, "the author"},
      {ibus_engine_desc_get_icon, "the icon"},
      {ibus_engine_desc_get_layout, "the keyboard layout"},
      {ibus_engine_desc_get_setup, "the settings command line"},
  };
  for (const auto& row : rows) EXPECT_STREQ(row.field(registered), row.field(described)) << row.why;
  // The rank is an integer, so it is compared outside the string table.
  EXPECT_EQ(ibus_engine_desc_get_rank(registered), ibus_engine_desc_get_rank(described));

  g_object_unref(registered);
  g_object_unref(bus);
  // g_list_free frees only the list cells; the engine descriptions belong to the component.
  g_list_free(engines);
  g_object_unref(file);
  tumarly::testing::stopProgram(program);
}

}  // namespace
