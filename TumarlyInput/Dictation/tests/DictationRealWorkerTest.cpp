// The whole first half of a dictation: the real sound server, the recording and the real worker
// over the speech library's fixture pack and the Silero gate.
#include <signal.h>

#include <gtest/gtest.h>

#include <variant>

#include "Dictation/DictationAudio.h"
#include "Dictation/DictationError.h"
#include "Dictation/DictationWorker.h"
#include "tumarly_testing/SoundServer.h"

namespace tumarly {
namespace {

using testing::runToEnd;
using testing::SoundServer;
namespace fs = std::filesystem;

class DictationRealWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    // A 48 kHz mono microphone. The pack gets the fixture's encoder, decoder and tokens, plus the
    // Silero model under the name vad.onnx.
    server_ = std::make_unique<SoundServer>(SoundServer::Microphone{48'000, 1});
    ASSERT_TRUE(server_->ready()) << server_->log();
    server_->use();
    server_->startFeeding();
    pack_ = server_->folder() / "pack";
    fs::create_directories(pack_);
    for (const char* file : {"encoder.onnx", "decoder.onnx", "tokens.txt"}) {
      fs::copy_file(fs::path(TUMARLY_FIXTURE_DIR) / file, pack_ / file);
    }
    fs::copy_file(TUMARLY_SILERO_MODEL, pack_ / "vad.onnx");
  }

  void TearDown() override { server_.reset(); }

  // Records what `clip` plays, then runs the worker on it.
  std::variant<std::string, DictationError> dictate(const std::vector<float>& clip) {
    // The recording starts before anything plays. The 100 ms of leading silence (4,800 samples at
    // 48 kHz mono) and the 200 ms after the clip (9,600) are inside it.
    DictationAudio audio;
    server_->play(std::vector<float>(4'800, 0.0f)).wait();
    server_->play(clip).wait();
    server_->play(std::vector<float>(9'600, 0.0f)).wait();
    DictationJob job;
    try {
      // stop() hands the recording straight to the worker; a DictationFailure becomes the returned
      // error instead of ending the test.
      return DictationWorker::recognize(audio.stop(), TUMARLY_FIXTURE_WORKER, pack_.string(),
                                        std::nullopt, job);
    } catch (const DictationFailure& failure) {
      return failure.error();
    }
  }

  std::unique_ptr<SoundServer> server_;
  fs::path pack_;
};

TEST_F(DictationRealWorker, SpeechAndSilence) {
  const fs::path wav = server_->folder() / "speech.wav";
  const fs::path raw = server_->folder() / "speech.f32";
  ASSERT_EQ(runToEnd({"espeak-ng", "-v", "kk", "-w", wav.string(),
                      "Сәлеметсіз бе, бүгін ауа райы өте жақсы."}),
            0);
  ASSERT_EQ(runToEnd({"sox", wav.string(), "-r", "48000", "-c", "1", "-e", "floating-point", "-b",
                      "32", "-t", "raw", raw.string()}),
            0);
  const std::vector<float> speech = testing::readFloats(raw);
  // More than 48,000 samples is more than a second at 48 kHz, so espeak-ng and sox did make
  // speech.
  ASSERT_GT(speech.size(), 48'000u);

  using Outcome = std::variant<std::string, DictationError>;
  EXPECT_EQ(dictate(speech), Outcome(std::string("сәлем әлем")));
  // One second of silence must come back as noSpeech rather than an empty transcript.
  EXPECT_EQ(dictate(std::vector<float>(48'000, 0.0f)), Outcome(DictationError::noSpeech));
}

}  // namespace
}  // namespace tumarly
