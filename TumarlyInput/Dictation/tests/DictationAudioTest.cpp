// The microphone recording against a real PulseAudio started by the test, fed with Kazakh
// speech rendered by espeak-ng and sox.
#include "Dictation/DictationAudio.h"

#include <gio/gio.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

#include "Dictation/DictationError.h"
#include "Dictation/SoundLibraries.h"
#include "tumarly_testing/SoundServer.h"

namespace tumarly {
namespace {

using testing::readFloats;
using testing::runToEnd;
using testing::SoundServer;
namespace fs = std::filesystem;

// The sentence espeak-ng speaks with its Kazakh voice; the tests compare the recording with sox's
// conversion of that speech, never with this text.
constexpr const char* kSentence = "Сәлеметсіз бе, бүгін ауа райы өте жақсы.";

// The sentence at `rate` with `channels` equal channels, and sox's own 16 kHz mono conversion
// of the same clip.
struct Clip {
  // Float samples at the microphone's rate, frame after frame, with every channel of a frame
  // holding the same value; this is what gets played into the microphone.
  std::vector<float> interleaved;
  // The mono clip resampled by sox to 16 kHz, the yardstick for the recording's 16 kHz samples; it
  // stays empty when any external program failed.
  std::vector<float> reference16k;
};

// Renders the sentence to a WAV with espeak-ng, then runs sox three times: to mono raw floats at
// `rate`, to `channels` raw floats at `rate`, and from that mono file to 16 kHz. All files go into
// `folder`. The || stops at the first failing conversion, and an empty Clip comes back, which the
// caller's size check turns into a failure.
Clip speak(const fs::path& folder, int rate, int channels) {
  const std::string wav = (folder / "speech.wav").string();
  const std::string input = (folder / "input.f32").string();
  const std::string mono = (folder / "mono.f32").string();
  const std::string reference = (folder / "reference.f32").string();
  // Output options shared by every conversion: headerless 32-bit float samples, the form
  // readFloats reads back.
  const std::vector<std::string> raw{"-e", "floating-point", "-b", "32", "-t", "raw"};
  // Puts the program name first and reports whether sox exited with status 0.
  const auto sox = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "sox");
    return runToEnd(args) == 0;
  };
  Clip clip;
  if (runToEnd({"espeak-ng", "-v", "kk", "-w", wav, kSentence}) != 0) return clip;
  std::vector<std::string> toMono{wav, "-r", std::to_string(rate), "-c", "1"};
  toMono.insert(toMono.end(), raw.begin(), raw.end());
  toMono.push_back(mono);
  std::vector<std::string> toInput{wav, "-r", std::to_string(rate), "-c", std::to_string(channels)};
  toInput.insert(toInput.end(), raw.begin(), raw.end());
  toInput.push_back(input);
  // The reference is converted from the mono file at `rate`, not from the WAV, so its 16 kHz
  // samples come from the clip after its conversion to the microphone's rate, as the recording's
  // do. sox takes each input option before its input file and each output option before its output
  // file.
  std::vector<std::string> toReference{"-r", std::to_string(rate), "-c", "1"};
  toReference.insert(toReference.end(), raw.begin(), raw.end());
  toReference.push_back(mono);
  toReference.insert(toReference.end(), {"-r", "16000"});
  toReference.insert(toReference.end(), raw.begin(), raw.end());
  toReference.push_back(reference);
  if (!sox(toMono) || !sox(toInput) || !sox(toReference)) return clip;
  clip.interleaved = readFloats(input);
  clip.reference16k = readFloats(reference);
  return clip;
}

// Zeroed interleaved samples: rate × seconds frames, truncated, times channels; at 48 kHz mono,
// 0.2 s gives 9,600 samples.
std::vector<float> silence(int rate, int channels, double seconds) {
  return std::vector<float>(static_cast<std::size_t>(rate * seconds) * channels, 0.0f);
}

// A sine wave of `amplitude` at `hertz`, with each frame's value repeated across all channels; at
// 48 kHz, 0.1 s gives 4,800 frames.
std::vector<float> tone(int rate, int channels, double seconds, double hertz, float amplitude) {
  std::vector<float> samples;
  const auto frames = static_cast<std::size_t>(rate * seconds);
  for (std::size_t k = 0; k < frames; ++k) {
    // The phase grows with the frame index k, so the wave runs on without a jump over the whole
    // tone.
    const auto value = static_cast<float>(amplitude * std::sin(2 * M_PI * hertz * k / rate));
    samples.insert(samples.end(), static_cast<std::size_t>(channels), value);
  }
  return samples;
}

// Index of the first sample louder than 5% of the loudest one, so quiet noise before the speech
// does not count as its start. An empty or all-zero input gives 0, since nothing exceeds a zero
// peak.
std::size_t onset(const std::vector<float>& samples) {
  float peak = 0;
  for (const float sample : samples) peak = std::max(peak, std::fabs(sample));
  for (std::size_t k = 0; k < samples.size(); ++k) {
    if (std::fabs(samples[k]) > 0.05f * peak) return k;
  }
  return 0;
}

// The highest normalised correlation of the reference with the recording at any lag near the
// one that lines up their onsets.
double bestCorrelation(const std::vector<float>& recorded, const std::vector<float>& reference) {
  // The lag in samples that moves the reference's onset onto the recording's; for example, onsets
  // at 3,200 and 1,000 give 2,200. Both inputs are 16 kHz, so this is a time offset.
  const auto shift = static_cast<long>(onset(recorded)) - static_cast<long>(onset(reference));
  // Stays -1 when no lag tried brings any nonzero recorded sample under the reference.
  double best = -1;
  double referenceEnergy = 0;
  for (const float sample : reference) referenceEnergy += double(sample) * sample;
  // Searches 160 samples, 10 ms at 16 kHz, on either side of the onset lag, since the 5% threshold
  // can fire at slightly different points of the two signals.
  for (long lag = shift - 160; lag <= shift + 160; ++lag) {
    double product = 0;
    double energy = 0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
      // Recorded samples outside the recording count as zero, so a lag that pushes the reference
      // past either end lowers the score instead of reading out of range.
      const long at = static_cast<long>(k) + lag;
      const double value = at >= 0 && at < static_cast<long>(recorded.size())
                               ? recorded[static_cast<std::size_t>(at)]
                               : 0.0;
      product += value * reference[k];
      energy += value * value;
    }
    // The cosine between the reference and the overlapping window of the recording: it reaches 1
    // for the same shape at any positive gain, so the recording's volume does not matter.
    if (energy > 0) best = std::max(best, product / std::sqrt(energy * referenceEnergy));
  }
  return best;
}

// Runs each test against a new sound server whose microphone has the parameter's rate and channel
// count; the instantiation below covers 48 kHz mono and 44.1 kHz stereo.
class DictationAudioServer : public ::testing::TestWithParam<SoundServer::Microphone> {
 protected:
  // With SIGPIPE ignored, a write to a pipe whose reader has gone fails with EPIPE instead of
  // ending the whole test program.
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

  // The order is what every test relies on: a failed start stops the test here with the server's
  // log, and otherwise the server is made current with use() and fed before any DictationAudio is
  // constructed.
  void SetUp() override {
    server_ = std::make_unique<SoundServer>(GetParam());
    ASSERT_TRUE(server_->ready()) << "the sound server did not start:\n" << server_->log();
    server_->use();
    server_->startFeeding();
  }

  // Ends the server after each test, so the next SetUp starts a new one.
  void TearDown() override { server_.reset(); }

  int rate() const { return GetParam().rate; }
  int channels() const { return GetParam().channels; }

  // Waits for a clip to go into the microphone, answering the highest level seen meanwhile.
  static float waitFor(std::future<void> played, const DictationAudio& audio) {
    float highest = 0;
    // Polls every 5 ms until the clip has played; the read after the loop catches a level reached
    // just before the future became ready.
    while (played.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      highest = std::max(highest, audio.level());
    }
    return std::max(highest, audio.level());
  }

  std::unique_ptr<SoundServer> server_;
};

// Speech played between 0.2 s of leading and 0.3 s of trailing silence must come back as 16 kHz
// samples whose best correlation with sox's own conversion is at least 0.99.
TEST_P(DictationAudioServer, RecordsSpeechAt16kHzAsSoxConvertsIt) {
  const Clip clip = speak(server_->folder(), rate(), channels());
  ASSERT_GT(clip.reference16k.size(), 16'000u) << "espeak-ng or sox made no speech";

  DictationAudio audio;
  EXPECT_EQ(audio.rate(), rate());
  // Read before anything plays, so the level must start at zero.
  EXPECT_EQ(audio.level(), 0.0f);
  server_->play(silence(rate(), channels(), 0.2)).wait();
  const float level = waitFor(server_->play(clip.interleaved), audio);
  // The trailing silence lets the last of the speech reach the recording before stop().
  waitFor(server_->play(silence(rate(), channels(), 0.3)), audio);
  DictationAudio::Audio recorded = audio.stop();

  EXPECT_GT(level, 0.01f) << "the level never rose while speech played";
  EXPECT_FALSE(audio.ended());
  EXPECT_EQ(recorded.rate(), rate());
  // At least every frame of the clip must be there, counted as interleaved samples divided by
  // channels; the silence around the clip adds more.
  EXPECT_GE(recorded.frames(), static_cast<std::int64_t>(clip.interleaved.size()) / channels());
  // The 16 kHz sample count follows from the frames: for example, 48,000 frames at 44,100 Hz
  // should give about 17,415 samples, give or take 2.
  EXPECT_NEAR(static_cast<double>(recorded.samples().size()), recorded.frames() * 16'000.0 / rate(),
              2.0)
      << "16 kHz samples for every frame";
  EXPECT_GT(recorded.peak(), 0.1f);
  const double correlation = bestCorrelation(recorded.samples(), clip.reference16k);
  EXPECT_GE(correlation, 0.99);
}

TEST_P(DictationAudioServer, KeepsTheLastTenthOfASecondBeforeTheStop) {
  DictationAudio audio;
  server_->play(silence(rate(), channels(), 0.3)).wait();
  // A 100 ms tone right before the stop, found again at the recording's end.
  server_->play(tone(rate(), channels(), 0.1, 1'000, 0.5f)).wait();
  DictationAudio::Audio recorded = audio.stop();

  const std::vector<float>& samples = recorded.samples();
  constexpr std::size_t kWindow = 160;  // 10 ms at 16 kHz
  std::size_t loud = 0;
  // Walks back from the end in 10 ms windows. It skips quiet windows at the very end, counts the
  // loud ones, and stops at the first quiet window before them. A sine of amplitude 0.5 has an RMS
  // of about 0.354, above the 0.3 threshold.
  for (std::size_t end = samples.size(); end >= kWindow; end -= kWindow) {
    double squares = 0;
    for (std::size_t k = end - kWindow; k < end; ++k) squares += double(samples[k]) * samples[k];
    const bool toned = std::sqrt(squares / kWindow) > 0.3;
    if (toned) ++loud;
    if (!toned && loud > 0) break;
  }
  // The 100 ms tone spans 1,600 samples, ten windows; one window may straddle the edge of the
  // silence, so nine are enough.
  EXPECT_GE(loud, 9u) << "10 ms windows of the tone kept, of 10";
}

// Removing the microphone must end the recording, keep the tone captured before, and let nothing
// from the speakers in afterwards.
TEST_P(DictationAudioServer, AMicrophoneThatGoesEndsTheRecordingWithoutTheSpeakers) {
  DictationAudio audio;
  const float level = waitFor(server_->play(tone(rate(), channels(), 0.3, 440, 0.5f)), audio);
  ASSERT_GT(level, 0.1f);
  server_->play(silence(rate(), channels(), 0.2)).wait();

  // Loud noise into the speakers while the microphone goes: a recording moved to the speakers'
  // monitor would take it.
  const fs::path noise = server_->folder() / "noise.wav";
  // Four seconds of white noise at 48 kHz mono and volume 0.8, written to a file for paplay.
  ASSERT_EQ(runToEnd({"sox", "-n", "-r", "48000", "-c", "1", noise.string(), "synth", "4",
                      "whitenoise", "vol", "0.8"}),
            0);
  // PulseAudio clients read PULSE_SERVER from their environment, so the player reaches this test's
  // server.
  testing::Environment playing = testing::currentEnvironment();
  playing.insert_or_assign("PULSE_SERVER", server_->address());
  const pid_t player =
      testing::spawnProgram({"paplay", "--device=speakers", noise.string()}, playing, "/dev/null");
  ASSERT_GT(player, 0);
  // Unloading the pipe source takes the microphone away from the running server while the noise
  // plays.
  ASSERT_TRUE(server_->pactl({"unload-module", "module-pipe-source"}));
  // A generous bound, so that a recording that never ends fails instead of hanging.
  for (int k = 0; k < 6'000 && !audio.ended(); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(audio.ended()) << "the recording went on without its microphone";
  // More of the speakers' noise, which must not arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  DictationAudio::Audio recorded = audio.stop();
  // Reaps the player so it does not linger as a child, retrying when a signal interrupts the wait.
  while (waitpid(player, nullptr, 0) < 0 && errno == EINTR) {
  }

  const std::vector<float>& samples = recorded.samples();
  // 4,800 samples is 300 ms at 16 kHz, the tone's length.
  ASSERT_GT(samples.size(), 4'800u) << "what was captured before is kept";
  // After the tone (300 ms, ringing allowed for 50 ms more) only silence came.
  float after = 0;
  // 5,600 samples past the onset is 350 ms at 16 kHz: the 300 ms tone plus 50 ms of ringing;
  // everything later must stay below 0.01.
  for (std::size_t k = onset(samples) + 5'600; k < samples.size(); ++k) {
    after = std::max(after, std::fabs(samples[k]));
  }
  EXPECT_LT(after, 0.01f) << "sound from the speakers reached the recording";
}

// Test names come from the rate and channels, such as 48000Hz1ch and 44100Hz2ch.
INSTANTIATE_TEST_SUITE_P(Microphones, DictationAudioServer,
                         ::testing::Values(SoundServer::Microphone{48'000, 1},
                                           SoundServer::Microphone{44'100, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + "Hz" +
                                  std::to_string(info.param.channels) + "ch";
                         });

// Constructing DictationAudio must throw microphoneUnavailable both when the server has no
// microphone and when the address leads to no server at all.
TEST(DictationAudioStart, NoMicrophoneIsUnavailable) {
  ::signal(SIGPIPE, SIG_IGN);
  SoundServer speakersOnly(std::nullopt);
  ASSERT_TRUE(speakersOnly.ready()) << speakersOnly.log();
  const struct {
    std::string server;
    const char* why;
  } rows[] = {
      {speakersOnly.address(), "the only source is the speakers' monitor"},
      {"unix:" + (speakersOnly.folder() / "nothing").string(), "no sound server"},
  };
  // PulseAudio clients read PULSE_SERVER, so each row points the next construction at its own
  // address; the variable stays set after the loop.
  for (const auto& row : rows) {
    ::setenv("PULSE_SERVER", row.server.c_str(), 1);
    try {
      DictationAudio audio;
      ADD_FAILURE() << row.why << ": recording started";
    } catch (const DictationFailure& failure) {
      EXPECT_EQ(failure.error(), DictationError::microphoneUnavailable) << row.why;
    }
  }
}

// The sound libraries are opened when a recording starts; without them the microphone is
// unavailable, as without a server, even though a server with a microphone is there.
TEST(DictationAudioStart, WithoutItsLibrariesTheMicrophoneIsUnavailable) {
  ::signal(SIGPIPE, SIG_IGN);
  SoundServer server(SoundServer::Microphone{48'000, 1});
  ASSERT_TRUE(server.ready()) << server.log();
  server.use();
  server.startFeeding();
  const std::string absent = "libtumarly-absent.so.0";
  // Empty names keep the system's libraries. Naming one library where the other is expected loads
  // a real file that lacks the functions being looked for.
  const struct {
    SoundLibraries::Names names;
    bool records;
    const char* why;
  } rows[] = {
      {{}, true, "the system's libraries"},
      {{.pulse = absent}, false, "no sound server client"},
      {{.pulse = SoundLibraries::kSamplerate}, false, "a library without the client's functions"},
      {{.samplerate = absent}, false, "no converter"},
      {{.samplerate = SoundLibraries::kPulse},
       false,
       "a library without the converter's functions"},
      {{.pulseGlib = absent}, true, "the GLib adapter is only for the settings page"},
  };
  for (const auto& row : rows) {
    const SoundLibraries libraries(row.names);
    try {
      DictationAudio audio(libraries);
      EXPECT_TRUE(row.records) << row.why << ": recording started";
      EXPECT_EQ(audio.rate(), 48'000) << row.why;
      audio.stop();
    } catch (const DictationFailure& failure) {
      // Reaching the catch in a row that should record fails the test, with the numeric error in
      // the message.
      EXPECT_FALSE(row.records) << row.why << ": " << static_cast<int>(failure.error());
      EXPECT_EQ(failure.error(), DictationError::microphoneUnavailable) << row.why;
    }
  }
}

// Rates from 8,000 to 192,000 inclusive with at least one channel are accepted, and NaN and
// infinity are rejected. frameLimit is the rate's whole part times 360: 48,000 × 360 = 17,280,000,
// and 44,100 × 360 = 15,876,000.
TEST(DictationAudioStart, AcceptedInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double rate;
    int channels;
    bool accepted;
    const char* why;
  } rows[] = {
      {7'999, 1, false, "below 8 kHz"}, {8'000, 1, true, "8 kHz"},
      {48'000, 1, true, "48 kHz"},      {44'100, 2, true, "stereo"},
      {192'000, 1, true, "192 kHz"},    {192'001, 1, false, "above 192 kHz"},
      {nan, 1, false, "not a number"},  {infinity, 1, false, "infinite"},
      {48'000, 0, false, "no channel"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DictationAudio::acceptsInput(row.rate, row.channels), row.accepted) << row.why;
  }
  EXPECT_EQ(DictationAudio::frameLimit(48'000), 17'280'000);
  EXPECT_EQ(DictationAudio::frameLimit(44'100.9), 15'876'000) << "the rate's whole part";
}

TEST(DictationAudioStart, ThePrivacySwitchDeniesTheMicrophone) {
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.privacy", TRUE) : nullptr;
  ASSERT_NE(schema, nullptr) << "gsettings-desktop-schemas is not installed";
  g_settings_schema_unref(schema);
  GSettings* privacy = g_settings_new("org.gnome.desktop.privacy");
  EXPECT_TRUE(DictationAudio::accessAllowed());
  g_settings_set_boolean(privacy, "disable-microphone", TRUE);
  EXPECT_FALSE(DictationAudio::accessAllowed());
  // Resetting restores the schema's default, so access counts as allowed again.
  g_settings_reset(privacy, "disable-microphone");
  EXPECT_TRUE(DictationAudio::accessAllowed());
  g_object_unref(privacy);
}

}  // namespace
}  // namespace tumarly
