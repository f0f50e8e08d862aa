/*
 * Tests dybys_create and dybys_create_gated by changing one field of a valid fixture config per
 * case and expecting a status, and a session only on DYBYS_OK. The cases show the order of checks:
 * a malformed argument gives DYBYS_INVALID_ARGUMENT, a config that matches no approved pack or
 * whose files differ gives DYBYS_NOT_VERIFIED, and only after that is an engine made. The
 * null-handle test pins the answer each entry point gives without a session, and the version
 * string.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine.h"
#include "SpeechTestSupport.h"

namespace {

using dybys::testing::FixtureConfig;
using dybys::testing::FlatGateConfig;
using dybys::testing::ReadFile;
using dybys::testing::TempDir;
using dybys::testing::WriteFile;

// Builds a config for the first whisper row, with the second and third paths and digests null, 2
// threads and 30 seconds. The values are positional, so their order must follow the DybysConfig
// layout.
DybysConfig WhisperConfig(const char* digest, const char* path = DYBYS_FIXTURE_GGML_Q5_1) {
  return DybysConfig{1,       DYBYS_ENGINE_WHISPER_CPP,
                     path,    nullptr,
                     nullptr, "zhanbyr-whisper-base.kk-fixed-kk-q5_1-spike",
                     digest,  nullptr,
                     nullptr, "Apache-2.0",
                     2,       30};
}

// Past the pack and file checks: without whisper.cpp there is no engine; with it, the
// stand-in file is no model it can load.
const DybysStatus kWhisperVerified =
    dybys::WhisperAvailable() ? DYBYS_NOT_VERIFIED : DYBYS_ENGINE_UNAVAILABLE;

// One case: how to change the fixture config, the status to expect and the text printed on
// failure.
struct CreateCase {
  void (*change)(DybysConfig&);
  DybysStatus status;
  const char* why;
};

TEST(Create, ChecksArgumentsThenPackThenFiles) {
  // 200 bytes is the longest id that passes the argument check; 201 bytes fails it.
  static const std::string longId(201, 'a');
  static const std::string maxId(200, 'a');
  const CreateCase cases[] = {
      {[](DybysConfig&) {}, DYBYS_OK, "the approved fixture pack"},
      {[](DybysConfig& c) { c.version = 2; }, DYBYS_INVALID_ARGUMENT, "version 2"},
      {[](DybysConfig& c) { c.model_path = nullptr; }, DYBYS_INVALID_ARGUMENT, "no model path"},
      {[](DybysConfig& c) { c.model_id = nullptr; }, DYBYS_INVALID_ARGUMENT, "no model id"},
      {[](DybysConfig& c) { c.model_sha256 = nullptr; }, DYBYS_INVALID_ARGUMENT, "no digest"},
      {[](DybysConfig& c) { c.license = nullptr; }, DYBYS_INVALID_ARGUMENT, "no licence"},
      {[](DybysConfig& c) { c.threads = 0; }, DYBYS_INVALID_ARGUMENT, "0 threads"},
      {[](DybysConfig& c) { c.threads = 33; }, DYBYS_INVALID_ARGUMENT, "33 threads"},
      {[](DybysConfig& c) { c.threads = 32; }, DYBYS_OK, "32 threads"},
      {[](DybysConfig& c) { c.max_seconds = 0; }, DYBYS_INVALID_ARGUMENT, "0 seconds"},
      {[](DybysConfig& c) { c.max_seconds = 31; }, DYBYS_INVALID_ARGUMENT, "31 seconds"},
      {[](DybysConfig& c) { c.max_seconds = 1; }, DYBYS_OK, "1 second"},
      {[](DybysConfig& c) { c.engine = 0; }, DYBYS_INVALID_ARGUMENT, "engine 0"},
      {[](DybysConfig& c) { c.engine = 3; }, DYBYS_INVALID_ARGUMENT, "engine 3"},
      {[](DybysConfig& c) { c.model_id = ""; }, DYBYS_INVALID_ARGUMENT, "empty id"},
      {[](DybysConfig& c) { c.model_id = longId.c_str(); }, DYBYS_INVALID_ARGUMENT, "201 bytes"},
      {[](DybysConfig& c) { c.model_id = maxId.c_str(); }, DYBYS_NOT_VERIFIED,
       "200 bytes pass the check but match no pack"},
      {[](DybysConfig& c) { c.model_id = "\xC0\xAF"; }, DYBYS_INVALID_ARGUMENT, "id not UTF-8"},
      {[](DybysConfig& c) { c.license = "GPL-3.0"; }, DYBYS_INVALID_ARGUMENT, "other licence"},
      {[](DybysConfig& c) { c.license = "MIT"; }, DYBYS_NOT_VERIFIED, "MIT matches no pack"},
      {[](DybysConfig& c) { c.second_path = nullptr; }, DYBYS_INVALID_ARGUMENT,
       "sherpa without decoder"},
      {[](DybysConfig& c) { c.third_path = nullptr; }, DYBYS_INVALID_ARGUMENT,
       "sherpa without tokens"},
      {[](DybysConfig& c) { c.second_sha256 = nullptr; }, DYBYS_INVALID_ARGUMENT,
       "sherpa without decoder digest"},
      {[](DybysConfig& c) { c.third_sha256 = nullptr; }, DYBYS_INVALID_ARGUMENT,
       "sherpa without tokens digest"},
      {[](DybysConfig& c) { c.second_sha256 = c.third_sha256; }, DYBYS_NOT_VERIFIED,
       "decoder digest of another file"},
      {[](DybysConfig& c) { c.model_path = ""; }, DYBYS_NOT_VERIFIED, "empty model path"},
      {[](DybysConfig& c) { c.third_path = DYBYS_FIXTURE_DECODER; }, DYBYS_NOT_VERIFIED,
       "tokens path names the decoder"},
      {[](DybysConfig& c) { c = WhisperConfig(DYBYS_FIXTURE_GGML_F16_SHA256); }, DYBYS_NOT_VERIFIED,
       "the first row's id with the second row's digest"},
      {[](DybysConfig& c) {
         // With a whisper engine, a null second digest and an unused second path must not fail the
         // argument check.
         c = WhisperConfig(DYBYS_FIXTURE_GGML_Q5_1_SHA256);
         c.second_path = "ignored";
         c.second_sha256 = nullptr;
       },
       kWhisperVerified, "whisper ignores the second and third fields"},
  };
  // Each case starts from a fresh fixture config, so changes never carry over between cases.
  for (const CreateCase& c : cases) {
    DybysConfig config = FixtureConfig();
    c.change(config);
    // The session starts as a non-null junk pointer, so the test can see that a failing create
    // writes null into it.
    Dybys* session = reinterpret_cast<Dybys*>(&config);
    EXPECT_EQ(dybys_create(&config, &session), c.status) << c.why;
    // A session must exist exactly when the status is OK. kWhisperVerified is never OK, so the
    // whisper cases never leave one behind.
    EXPECT_EQ(session != nullptr, c.status == DYBYS_OK) << c.why;
    if (session != nullptr) {
      // A new session starts idle.
      EXPECT_EQ(dybys_state(session), DYBYS_STATE_IDLE) << c.why;
    }
    // Also called with null, which NullHandle shows is accepted.
    dybys_destroy(session);
  }
  // A null config is refused even when the out pointer is null too.
  EXPECT_EQ(dybys_create(nullptr, nullptr), DYBYS_INVALID_ARGUMENT);
  Dybys* session = nullptr;
  EXPECT_EQ(dybys_create(nullptr, &session), DYBYS_INVALID_ARGUMENT);
}

TEST(Create, FileChangedByOneByteIsNotVerified) {
  TempDir dir;
  std::string tokens = ReadFile(DYBYS_FIXTURE_TOKENS);
  // Swapping the first byte between 'A' and 'B' always changes it and keeps the size, so only the
  // digest can tell the files apart.
  tokens[0] = tokens[0] == 'A' ? 'B' : 'A';
  const std::string changed = dir.File("tokens.txt");
  WriteFile(changed, tokens);
  DybysConfig config = FixtureConfig();
  config.third_path = changed.c_str();
  Dybys* session = nullptr;
  EXPECT_EQ(dybys_create(&config, &session), DYBYS_NOT_VERIFIED);
  EXPECT_EQ(session, nullptr);
}

TEST(Create, WhisperFileChecksComeBeforeTheEngine) {
  TempDir dir;
  const std::string original = ReadFile(DYBYS_FIXTURE_GGML_Q5_1);
  struct Case {
    std::string bytes;
    DybysStatus status;
    const char* why;
  };
  std::string vocabulary = original;
  // 51,865 is 0xCA99, stored least significant byte first, so setting the byte at offset 4 to 0x98
  // gives 0xCA98.
  vocabulary[4] = static_cast<char>(0x98);  // 51,864 in place of 51,865
  std::string filler = original;
  // Replacing the last byte keeps the size and header, so only the digest differs.
  filler.back() = 'x';
  const Case cases[] = {
      {original, kWhisperVerified, "the approved file"},
      {original + "x", DYBYS_NOT_VERIFIED, "one byte longer"},
      {vocabulary, DYBYS_NOT_VERIFIED, "vocabulary 51,864"},
      {filler, DYBYS_NOT_VERIFIED, "same size and header, another digest"},
  };
  for (const Case& c : cases) {
    // All cases write the same path, each replacing the file of the one before.
    const std::string path = dir.File("model.bin");
    WriteFile(path, c.bytes);
    DybysConfig config = WhisperConfig(DYBYS_FIXTURE_GGML_Q5_1_SHA256, path.c_str());
    Dybys* session = nullptr;
    EXPECT_EQ(dybys_create(&config, &session), c.status) << c.why;
    // No case here can reach DYBYS_OK, so no session may be returned.
    EXPECT_EQ(session, nullptr) << c.why;
  }
}

// One gate case: the change to the flat gate config, the expected status and the failure text.
struct GateCreateCase {
  void (*change)(DybysGateConfig&);
  DybysStatus status;
  const char* why;
};

TEST(CreateGated, ChecksTheGateRecordAndPolicy) {
  // An upper-case copy of the gate digest, to show that digests are compared case-sensitively.
  static const std::string upper = [] {
    std::string digest = DYBYS_GATE_SHA256;
    for (char& c : digest) c = static_cast<char>(std::toupper(c));
    return digest;
  }();
  const GateCreateCase cases[] = {
      {[](DybysGateConfig&) {}, DYBYS_OK, "the flat policy and digest"},
      {[](DybysGateConfig& g) { g.version = 0; }, DYBYS_INVALID_ARGUMENT, "version 0"},
      {[](DybysGateConfig& g) { g.vad_model_path = nullptr; }, DYBYS_INVALID_ARGUMENT,
       "no model path"},
      {[](DybysGateConfig& g) { g.policy_id = nullptr; }, DYBYS_INVALID_ARGUMENT, "no policy"},
      {[](DybysGateConfig& g) { g.expected_sha256 = nullptr; }, DYBYS_INVALID_ARGUMENT,
       "no digest"},
      {[](DybysGateConfig& g) { g.policy_id = "silero-lo0.70-hi0.90"; }, DYBYS_NOT_VERIFIED,
       "a frozen policy the flat interface does not accept"},
      {[](DybysGateConfig& g) { g.expected_sha256 = DYBYS_SILERO_SHA256; }, DYBYS_NOT_VERIFIED,
       "the model's digest is not the gate digest"},
      {[](DybysGateConfig& g) { g.expected_sha256 = upper.c_str(); }, DYBYS_NOT_VERIFIED,
       "gate digest in upper case"},
      {[](DybysGateConfig& g) { g.vad_model_path = "/nonexistent/vad.onnx"; }, DYBYS_OK,
       "a gate that cannot work still makes a session"},
  };
  // Each case pairs the valid fixture config with a freshly changed gate config.
  for (const GateCreateCase& c : cases) {
    DybysConfig config = FixtureConfig();
    DybysGateConfig gate = FlatGateConfig();
    c.change(gate);
    Dybys* session = nullptr;
    EXPECT_EQ(dybys_create_gated(&config, &gate, &session), c.status) << c.why;
    EXPECT_EQ(session != nullptr, c.status == DYBYS_OK) << c.why;
    dybys_destroy(session);
  }
  DybysConfig config = FixtureConfig();
  DybysGateConfig gate = FlatGateConfig();
  Dybys* session = nullptr;
  // A null out pointer is refused even when both configs are valid.
  EXPECT_EQ(dybys_create_gated(&config, &gate, nullptr), DYBYS_INVALID_ARGUMENT);
  EXPECT_EQ(dybys_create_gated(nullptr, &gate, &session), DYBYS_INVALID_ARGUMENT);
  EXPECT_EQ(dybys_create_gated(&config, nullptr, &session), DYBYS_INVALID_ARGUMENT);
  // An unapproved licence fails at the pack check, and the gated path returns that status
  // unchanged.
  config.license = "MIT";
  EXPECT_EQ(dybys_create_gated(&config, &gate, &session), DYBYS_NOT_VERIFIED)
      << "the pack's own status comes back as it is";
  EXPECT_EQ(session, nullptr);
}

// Getters give their default for a null handle, calls that need a session refuse it, and the
// destroy and free calls accept it.
TEST(NullHandle, EveryGetterAnswersItsDefault) {
  EXPECT_EQ(dybys_state(nullptr), DYBYS_STATE_CLOSED);
  EXPECT_EQ(dybys_speech_presence(nullptr), DYBYS_PRESENCE_NOT_ASSESSED);
  EXPECT_EQ(dybys_gate_elapsed_seconds(nullptr), 0.0);
  EXPECT_EQ(dybys_asr_elapsed_seconds(nullptr), 0.0);
  EXPECT_FALSE(dybys_asr_invoked(nullptr));
  EXPECT_FALSE(dybys_asr_text_produced(nullptr));
  EXPECT_EQ(dybys_begin(nullptr), DYBYS_INVALID_ARGUMENT);
  const float sample = 0.0f;
  EXPECT_EQ(dybys_push(nullptr, &sample, 1, 16000, 1), DYBYS_INVALID_ARGUMENT);
  // The result starts as a non-null junk pointer, so the test can see that a refused finish clears
  // it.
  DybysResult* result = reinterpret_cast<DybysResult*>(1);
  EXPECT_EQ(dybys_finish(nullptr, &result), DYBYS_INVALID_ARGUMENT);
  EXPECT_EQ(result, nullptr);
  dybys_cancel(nullptr);
  dybys_destroy(nullptr);
  dybys_result_free(nullptr);
  // Pins the exact version string. FlatHeaderTest checks the same string from C.
  EXPECT_STREQ(dybys_version(), "Dybys Core 0.2.6 / ABI 1 (physical evaluation diagnostics)");
}

}  // namespace
