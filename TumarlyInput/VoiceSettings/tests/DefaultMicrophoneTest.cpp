#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

#include "PrivatePulseAudio.h"
#include "VoiceFixture.h"

namespace tumarly {
namespace {

using testing::waitFor;

std::string shown(const std::optional<QString>& name) {
  return name ? name->toStdString() : "(none)";
}

TEST(DefaultMicrophone, FollowsTheServersDefaultSourceAndSaysWhenThereIsNone) {
  testing::PrivatePulseAudio pulse;
  ASSERT_TRUE(pulse.running()) << "the test's own sound server did not start";
  const int first = pulse.addPipeSource("mic", "TestMicrophone");
  ASSERT_GE(first, 0);
  ASSERT_TRUE(pulse.setDefaultSource("mic"));

  DefaultMicrophone microphone(pulse.server());
  int second = -1;
  struct Step {
    std::function<bool()> change;  // what happens on the server; nothing for the first look
    std::optional<QString> expected;
    const char* why;
  };
  const Step steps[] = {
      {nullptr, QStringLiteral("TestMicrophone"), "the pipe source is the default"},
      {[&] {
         second = pulse.addPipeSource("usb", "UsbHeadset");
         return second >= 0 && pulse.setDefaultSource("usb");
       },
       QStringLiteral("UsbHeadset"), "a new default is seen without asking"},
      {[&] { return pulse.setDefaultSource("speakers.monitor"); }, std::nullopt,
       "the speakers' monitor is no microphone"},
      {[&] { return pulse.setDefaultSource("mic"); }, QStringLiteral("TestMicrophone"),
       "back to the first"},
      {[&] { return pulse.unloadModule(first) && pulse.unloadModule(second); }, std::nullopt,
       "every microphone gone: the server falls back to the monitor"},
  };
  for (const Step& step : steps) {
    if (step.change) {
      ASSERT_TRUE(step.change()) << step.why;
    }
    EXPECT_TRUE(waitFor([&] { return microphone.name() == step.expected; }))
        << step.why << ": shows " << shown(microphone.name());
  }
}

TEST(DefaultMicrophone, NoSoundServerIsNoMicrophoneAndAskingAgainDoesNoHarm) {
  DefaultMicrophone microphone("unix:/nonexistent/tumarly-no-server");
  bool answered = false;
  QObject::connect(&microphone, &DefaultMicrophone::answered, [&] { answered = true; });
  EXPECT_TRUE(waitFor([&] { return answered; }));
  EXPECT_FALSE(microphone.name().has_value());
  answered = false;
  microphone.refresh();
  EXPECT_TRUE(waitFor([&] { return answered; }));
  EXPECT_FALSE(microphone.name().has_value());
}

TEST(VoiceSettingsView, TheMicrophoneRowNamesTheDefaultSourceAndFollowsIt) {
  qputenv("LANGUAGE", "en");
  testing::PrivatePulseAudio pulse;
  ASSERT_TRUE(pulse.running());
  ASSERT_GE(pulse.addPipeSource("mic", "TestMicrophone"), 0);
  ASSERT_TRUE(pulse.setDefaultSource("mic"));
  testing::VoicePage page;
  auto view = page.make(pulse.server());
  EXPECT_TRUE(waitFor([&] { return view->microphoneValue()->text() == "TestMicrophone"; }))
      << view->microphoneValue()->text().toStdString();
  ASSERT_GE(pulse.addPipeSource("usb", "UsbHeadset"), 0);
  ASSERT_TRUE(pulse.setDefaultSource("usb"));
  EXPECT_TRUE(waitFor([&] { return view->microphoneValue()->text() == "UsbHeadset"; }))
      << view->microphoneValue()->text().toStdString();
  ASSERT_TRUE(pulse.setDefaultSource("speakers.monitor"));
  EXPECT_TRUE(waitFor([&] { return view->microphoneValue()->text() == "Unavailable"; }))
      << view->microphoneValue()->text().toStdString();
}

}  // namespace
}  // namespace tumarly
