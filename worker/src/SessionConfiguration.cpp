/*
 * Turns the model folder into the file paths and the two configuration records a gated session is
 * opened with. FilesIn lays out the paths for the pack chosen at build time; SessionConfig and
 * GateConfig then store c_str() pointers into those strings, so the SessionFiles must outlive both
 * records and must not be changed while they are in use.
 */
#include "SessionConfiguration.h"

namespace dictation {
namespace {

// The pack is a build setting (TUMARLY_WORKER_ENGINE 1: whisper.cpp, 2: sherpa-onnx); its
// digests must equal the speech library's approved row, built with the same values.
constexpr int kEngine = TUMARLY_WORKER_ENGINE;
// Any engine value other than 1 takes the three-file layout and the second model id.
constexpr bool kWhisper = kEngine == 1;
constexpr const char* kModelId =
    kWhisper ? "zhanbyr-whisper-base.kk-fixed-kk-q5_1-spike" : "sherpa-whisper-tiny-int8-research";
constexpr const char* kFirstSha256 = TUMARLY_WORKER_FIRST_SHA256;
constexpr const char* kSecondSha256 = TUMARLY_WORKER_SECOND_SHA256;
constexpr const char* kThirdSha256 = TUMARLY_WORKER_THIRD_SHA256;
constexpr const char* kGateSha256 = TUMARLY_WORKER_GATE_SHA256;
constexpr const char* kLicense = "Apache-2.0";
constexpr const char* kGatePolicy = "silero-v6.2-lo0.70-hi0.90";
constexpr int kThreads = 2;
constexpr int kMaxSeconds = 30;

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '/';
  path += name;
  return path;
}

}  // namespace

SessionFiles FilesIn(std::string_view modelFolder) {
  SessionFiles files;
  if (kWhisper) {
    files.first = InFolder(modelFolder, "asr.bin");
  } else {
    files.first = InFolder(modelFolder, "encoder.onnx");
    files.second = InFolder(modelFolder, "decoder.onnx");
    files.third = InFolder(modelFolder, "tokens.txt");
  }
  files.vad = InFolder(modelFolder, "vad.onnx");
  return files;
}

DybysConfig SessionConfig(const SessionFiles& files) {
  // Value-initialised, so every field not set below is zero or null.
  DybysConfig config{};
  config.version = 1;
  config.engine = kEngine;
  config.model_path = files.first.c_str();
  // For a whisper.cpp pack the second and third paths and digests are passed as null, not as the
  // empty strings FilesIn leaves in them.
  config.second_path = kWhisper ? nullptr : files.second.c_str();
  config.third_path = kWhisper ? nullptr : files.third.c_str();
  config.model_id = kModelId;
  config.model_sha256 = kFirstSha256;
  config.second_sha256 = kWhisper ? nullptr : kSecondSha256;
  config.third_sha256 = kWhisper ? nullptr : kThirdSha256;
  config.license = kLicense;
  config.threads = kThreads;
  config.max_seconds = kMaxSeconds;
  return config;
}

DybysGateConfig GateConfig(const SessionFiles& files) {
  DybysGateConfig gate{};
  gate.version = 1;
  gate.vad_model_path = files.vad.c_str();
  gate.policy_id = kGatePolicy;
  gate.expected_sha256 = kGateSha256;
  return gate;
}

}  // namespace dictation
