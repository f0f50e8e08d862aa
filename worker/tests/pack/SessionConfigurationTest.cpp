// The session records of each pack the worker can be built for; compiled once per pack.
#include "SessionConfiguration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns null into "(none)" so that unset fields compare as strings and print in failure messages.
std::string Text(const char* text) { return text == nullptr ? "(none)" : text; }

TEST(SessionConfig, NamesThePackBuiltIn) {
  // Every path below is expected to sit inside the directory given here.
  const dictation::SessionFiles files = dictation::FilesIn("/models/kk");
  const DybysConfig config = dictation::SessionConfig(files);
  EXPECT_EQ(config.version, 1);
  EXPECT_EQ(config.engine, TUMARLY_WORKER_ENGINE);
  // Branches on the engine the build chose: this one takes a single model file, so the second and
  // third paths and hashes stay unset, while the other takes three files, each with a hash.
  if (config.engine == DYBYS_ENGINE_WHISPER_CPP) {
    EXPECT_EQ(Text(config.model_path), "/models/kk/asr.bin");
    EXPECT_EQ(Text(config.second_path), "(none)");
    EXPECT_EQ(Text(config.third_path), "(none)");
    EXPECT_EQ(Text(config.model_id), "zhanbyr-whisper-base.kk-fixed-kk-q5_1-spike");
    EXPECT_EQ(Text(config.second_sha256), "(none)");
    EXPECT_EQ(Text(config.third_sha256), "(none)");
  } else {
    EXPECT_EQ(Text(config.model_path), "/models/kk/encoder.onnx");
    EXPECT_EQ(Text(config.second_path), "/models/kk/decoder.onnx");
    EXPECT_EQ(Text(config.third_path), "/models/kk/tokens.txt");
    EXPECT_EQ(Text(config.model_id), "sherpa-whisper-tiny-int8-research");
    EXPECT_EQ(Text(config.second_sha256), TUMARLY_WORKER_SECOND_SHA256);
    EXPECT_EQ(Text(config.third_sha256), TUMARLY_WORKER_THIRD_SHA256);
  }
  // Both engines check the first file's hash against the same build value.
  EXPECT_EQ(Text(config.model_sha256), TUMARLY_WORKER_FIRST_SHA256);
  EXPECT_EQ(Text(config.license), "Apache-2.0");
  EXPECT_EQ(config.threads, 2);
  EXPECT_EQ(config.max_seconds, 30);
}

TEST(GateConfig, NamesTheSileroModelBesideThePack) {
  const dictation::SessionFiles files = dictation::FilesIn("/models/kk");
  const DybysGateConfig gate = dictation::GateConfig(files);
  EXPECT_EQ(gate.version, 1);
  // The gate model is looked up in the same directory as the speech model.
  EXPECT_EQ(Text(gate.vad_model_path), "/models/kk/vad.onnx");
  EXPECT_EQ(Text(gate.policy_id), "silero-v6.2-lo0.70-hi0.90");
  EXPECT_EQ(Text(gate.expected_sha256), DYBYS_GATE_SHA256);
}

}  // namespace
