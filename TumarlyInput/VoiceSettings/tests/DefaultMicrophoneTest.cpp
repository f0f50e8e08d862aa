/*
 * Checks that DefaultMicrophone names the sound server's default source, follows changes to it,
 * and reports no microphone when there is no server, the default is a monitor, or its libraries
 * cannot be loaded. Each test starts its own server through NamedMicrophones, changes it with
 * pactl, and then polls with waitFor until the microphone's name matches. The view test checks
 * that the same name reaches the Voice page's microphone row.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

#include "Dictation/SoundLibraries.h"
#include "VoiceFixture.h"
#include "tumarly_testing/SoundServer.h"

namespace tumarly {
namespace {

using testing::waitFor;

// Renders a name for failure messages, so an empty optional prints "(none)" rather than nothing.
std::string shown(const std::optional<QString>& name) {
  return name ? name->toStdString() : "(none)";
}

// The dictation tests' own sound server, with pipe microphones named for people.
struct NamedMicrophones {
  testing::SoundServer server{testing::SoundServer::Microphone{48000, 1}};

  // A pipe microphone named "TestMicrophone", the default.
  bool ready() { return server.ready() && add("mic", "TestMicrophone") && setDefault("mic"); }
  // A pipe source, named for people by `description` (no spaces).
  bool add(const std::string& name, const std::string& description) {
    // The pipe's file is placed in the server's own folder under the source's name. Its format,
    // rate and channel count are fixed to float32le, 48000 and mono. The result is true only when
    // pactl succeeded.
    return server.pactl({"load-module", "module-pipe-source", "source_name=" + name,
                         "file=" + (server.folder() / name).string(), "format=float32le",
                         "rate=48000", "channels=1",
                         "source_properties=device.description=" + description});
  }
  bool setDefault(const std::string& name) { return server.pactl({"set-default-source", name}); }
  QString address() const { return QString::fromStdString(server.address()); }
};

TEST(DefaultMicrophone, FollowsTheServersDefaultSourceAndSaysWhenThereIsNone) {
  NamedMicrophones pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.server.log();

  // Built before any step runs, so the first step shows the name found when it first asks the
  // server.
  DefaultMicrophone microphone(pulse.address());
  struct Step {
    std::function<bool()> change;  // what happens on the server; nothing for the first look
    std::optional<QString> expected;
    const char* why;
  };
  // Order matters because each step starts from the server state the previous one left. "usb"
  // stays loaded after step 2 until step 5 removes every pipe source.
  const Step steps[] = {
      {nullptr, QStringLiteral("TestMicrophone"), "the pipe source is the default"},
      {[&] { return pulse.add("usb", "UsbHeadset") && pulse.setDefault("usb"); },
       QStringLiteral("UsbHeadset"), "a new default is seen without asking"},
      {[&] { return pulse.setDefault("speakers.monitor"); }, std::nullopt,
       "the speakers' monitor is no microphone"},
      {[&] { return pulse.setDefault("mic"); }, QStringLiteral("TestMicrophone"),
       "back to the first"},
      {[&] {
         // pactl unloads every module with this name, so both "mic" and "usb" go at once.
         return pulse.server.pactl({"unload-module", "module-pipe-source"});
       },
       std::nullopt, "every microphone gone: the server falls back to the monitor"},
  };
  // The first step has no change and only waits for the first answer.
  for (const Step& step : steps) {
    if (step.change) {
      ASSERT_TRUE(step.change()) << step.why;
    }
    // Polls for up to kWaitMs (20 s), because the microphone learns of server changes on its own
    // schedule.
    EXPECT_TRUE(waitFor([&] { return microphone.name() == step.expected; }))
        << step.why << ": shows " << shown(microphone.name());
  }
}

TEST(DefaultMicrophone, NoSoundServerIsNoMicrophoneAndAskingAgainDoesNoHarm) {
  // A socket path that does not exist, so connecting fails.
  DefaultMicrophone microphone("unix:/nonexistent/tumarly-no-server");
  bool answered = false;
  // The signal must still fire on failure; without it the waits below would time out.
  QObject::connect(&microphone, &DefaultMicrophone::answered, [&] { answered = true; });
  EXPECT_TRUE(waitFor([&] { return answered; }));
  EXPECT_FALSE(microphone.name().has_value());
  // Reset so the next wait sees only the answer to refresh, not the first one.
  answered = false;
  microphone.refresh();
  EXPECT_TRUE(waitFor([&] { return answered; }));
  EXPECT_FALSE(microphone.name().has_value());
}

// The sound libraries are opened when the page first asks; without them there is no
// microphone to name, as without a server, even though a server with a microphone is there.
TEST(DefaultMicrophone, WithoutItsLibrariesThereIsNoMicrophone) {
  NamedMicrophones pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.server.log();
  // A library file name that no system provides, so loading it fails.
  const std::string absent = "libtumarly-absent.so.0";
  const struct {
    SoundLibraries::Names names;
    std::optional<QString> expected;
    const char* why;
  } rows[] = {
      {{}, QStringLiteral("TestMicrophone"), "the system's libraries"},
      {{.pulse = absent}, std::nullopt, "no sound server client"},
      {{.pulse = SoundLibraries::kSamplerate},
       std::nullopt,
       "a library without the client's functions"},
      {{.pulseGlib = absent}, std::nullopt, "no GLib adapter"},
      {{.samplerate = absent},
       QStringLiteral("TestMicrophone"),
       "the converter is only for recording"},
  };
  for (const auto& row : rows) {
    // Declared before the microphone, so it is destroyed after it.
    const SoundLibraries libraries(row.names);
    DefaultMicrophone microphone(pulse.address(), libraries);
    int answers = 0;
    QObject::connect(&microphone, &DefaultMicrophone::answered, [&] { ++answers; });
    // Requires at least one answer as well, because before the first answer the name may already
    // equal an empty expected value.
    EXPECT_TRUE(waitFor([&] { return answers > 0 && microphone.name() == row.expected; }))
        << row.why << ": shows " << shown(microphone.name());
    // Counts from here, so only an answer caused by refresh ends the next wait.
    const int before = answers;
    microphone.refresh();
    EXPECT_TRUE(waitFor([&] { return answers > before; })) << row.why << ": asked again";
    // Asking again must give the same result as the first answer, named or not.
    EXPECT_EQ(microphone.name(), row.expected) << row.why << ": shows " << shown(microphone.name());
  }
}

TEST(VoiceSettingsView, TheMicrophoneRowNamesTheDefaultSourceAndFollowsIt) {
  // Fixes the language so the English "Unavailable" below matches.
  qputenv("LANGUAGE", "en");
  NamedMicrophones pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.server.log();
  testing::VoicePage page;
  // The page owns the DefaultMicrophone and the view only points to it. The page is declared
  // first, so it outlives the view.
  auto view = page.make(pulse.address());
  EXPECT_TRUE(waitFor([&] { return view->microphoneValue()->text() == "TestMicrophone"; }))
      << view->microphoneValue()->text().toStdString();
  ASSERT_TRUE(pulse.add("usb", "UsbHeadset") && pulse.setDefault("usb"));
  EXPECT_TRUE(waitFor([&] { return view->microphoneValue()->text() == "UsbHeadset"; }))
      << view->microphoneValue()->text().toStdString();
  // Switching to the monitor must change the row to "Unavailable" rather than leave the old name.
  ASSERT_TRUE(pulse.setDefault("speakers.monitor"));
  EXPECT_TRUE(waitFor([&] { return view->microphoneValue()->text() == "Unavailable"; }))
      << view->microphoneValue()->text().toStdString();
}

}  // namespace
}  // namespace tumarly
