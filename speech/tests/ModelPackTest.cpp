/*
 * Tests the pack table and the file checks behind session creation: the order and fields of
 * approved_models, ApprovedPack matching, PackFilesFit's size comparison, the whisper header
 * check, SHA-256 verification of files and ModelFile's hold on the file it opened. The file cases
 * write into a TempDir and expect a pass or a fail for each input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ModelFile.h"
#include "ModelPack.h"
#include "SpeechTestSupport.h"

namespace {

using dybys::testing::FixtureInternalConfig;
using dybys::testing::ReadFile;
using dybys::testing::TempDir;
using dybys::testing::WriteFile;

// SHA-256 of "abc" (FIPS 180-4, appendix B.1).
constexpr const char* kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The row order is tested because other tests name rows by index. The fixture config must resolve
// to &approved_models[2].
TEST(ApprovedModels, RowsInTheirOrder) {
  const auto& rows = dybys::approved_models;
  EXPECT_STREQ(rows[0].id, "zhanbyr-whisper-base.kk-fixed-kk-q5_1-spike");
  EXPECT_STREQ(rows[1].id, "zhanbyr-whisper-base.kk-fixed-kk-f16-parity");
  EXPECT_STREQ(rows[2].id, "sherpa-whisper-tiny-int8-research");
  EXPECT_STREQ(rows[0].quantization, "Q5_1");
  EXPECT_STREQ(rows[1].quantization, "F16");
  EXPECT_STREQ(rows[2].quantization, "INT8");
  for (const dybys::ModelPack& row : rows) {
    EXPECT_STREQ(row.language, "kk") << row.id;
    EXPECT_STREQ(row.licence, "Apache-2.0") << row.id;
  }
  EXPECT_EQ(rows[0].engine, 1);
  EXPECT_EQ(rows[0].vocabulary, 51865u);
  EXPECT_STREQ(rows[0].runtime, "whisper.cpp");
  EXPECT_STREQ(rows[0].runtimeVersion, "1.9.4");
  EXPECT_EQ(rows[2].engine, 2);
  EXPECT_EQ(rows[2].vocabulary, 0u);
  EXPECT_STREQ(rows[2].runtimeVersion, "1.13.8");
  // The test build approves the fixture: the sherpa row carries its digests.
  EXPECT_STREQ(rows[2].firstDigest, DYBYS_FIXTURE_ENCODER_SHA256);
  EXPECT_STREQ(rows[2].thirdDigest, DYBYS_FIXTURE_TOKENS_SHA256);
}

// Sets only the engine, id, licence and first digest. Every other field keeps its default.
dybys::Config FirstWhisperRow(const std::string& digest) {
  dybys::Config config;
  config.engine = dybys::kEngineWhisper;
  config.modelId = "zhanbyr-whisper-base.kk-fixed-kk-q5_1-spike";
  config.license = "Apache-2.0";
  config.modelSha256 = digest;
  return config;
}

// Each field must equal the row's field byte for byte; a trailing space or a change of case is
// enough to fail.
TEST(ApprovedPack, MatchesEveryFieldByteForByte) {
  struct Case {
    void (*change)(dybys::Config&);
    bool matches;
    const char* why;
  };
  const Case cases[] = {
      {[](dybys::Config&) {}, true, "the fixture pack as approved"},
      {[](dybys::Config& c) { c.engine = 1; }, false, "another engine kind"},
      {[](dybys::Config& c) { c.modelId += " "; }, false, "id with a trailing space"},
      {[](dybys::Config& c) { c.license = "MIT"; }, false, "no approved pack is MIT"},
      {[](dybys::Config& c) { c.modelSha256[0] = c.modelSha256[0] == 'a' ? 'b' : 'a'; }, false,
       "first digest differs"},
      {[](dybys::Config& c) { c.secondSha256 = c.thirdSha256; }, false, "second digest differs"},
      {[](dybys::Config& c) { c.thirdSha256 = c.secondSha256; }, false, "third digest differs"},
      {[](dybys::Config& c) {
         // Upper-case hexadecimal fails because the comparison is exact, not case-insensitive.
         for (char& x : c.modelSha256) x = static_cast<char>(std::toupper(x));
       },
       false, "upper-case digest"},
      {[](dybys::Config& c) { c = FirstWhisperRow(DYBYS_FIXTURE_GGML_Q5_1_SHA256); }, true,
       "the first whisper row"},
      {[](dybys::Config& c) { c = FirstWhisperRow(DYBYS_FIXTURE_GGML_F16_SHA256); }, false,
       "the first row's id with the second row's digest"},
      {[](dybys::Config& c) { c = FirstWhisperRow(""); }, false, "an empty digest"},
  };
  for (const Case& c : cases) {
    dybys::Config config = FixtureInternalConfig();
    c.change(config);
    EXPECT_EQ(dybys::ApprovedPack(config) != nullptr, c.matches) << c.why;
  }
  // The match is the table's own row, compared by address.
  EXPECT_EQ(dybys::ApprovedPack(FixtureInternalConfig()), &dybys::approved_models[2]);
}

TEST(PackFilesFit, ComparesExactSizes) {
  TempDir dir;
  const dybys::ModelPack& pack = dybys::approved_models[2];
  dybys::Config config = FixtureInternalConfig();
  EXPECT_TRUE(dybys::PackFilesFit(config, pack));

  const std::string longer = dir.File("encoder.onnx");
  // One byte appended to the encoder is enough to fail the check.
  WriteFile(longer, ReadFile(DYBYS_FIXTURE_ENCODER) + "x");
  config.modelPath = longer;
  EXPECT_FALSE(dybys::PackFilesFit(config, pack)) << "one byte longer";

  config = FixtureInternalConfig();
  // A path that does not exist cannot be examined and fails.
  config.thirdPath = dir.File("missing.txt");
  EXPECT_FALSE(dybys::PackFilesFit(config, pack)) << "a file that cannot be examined";

  config = FixtureInternalConfig();
  // A directory fails even though its path exists.
  config.secondPath = dir.path().string();
  EXPECT_FALSE(dybys::PackFilesFit(config, pack)) << "a folder is not a model file";
}

TEST(ExpectedWhisperHeader, ReadsMagicAndVocabulary) {
  TempDir dir;
  // Writes each word least significant byte first: 51865 becomes 99 CA 00 00, and 0x67676d6c
  // becomes the bytes "lmgg".
  auto header = [](uint32_t magic, uint32_t vocabulary) {
    std::string bytes;
    for (uint32_t word : {magic, vocabulary}) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    }
    return bytes + "rest of the model";
  };
  struct Case {
    std::string bytes;
    bool passes;
    const char* why;
  };
  const Case cases[] = {
      {header(0x67676d6c, 51865), true, "ggml magic, 51,865 words"},
      {header(0x67676d6c, 51864), false, "vocabulary 51,864"},
      {header(0x6c6d6767, 51865), false, "magic in the wrong byte order"},
      {"lmgg", false, "file shorter than 8 bytes"},
      {"", false, "empty file"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("model.bin");
    WriteFile(path, c.bytes);
    EXPECT_EQ(dybys::ExpectedWhisperHeader(path, 51865), c.passes) << c.why;
  }
  // A file that does not exist fails rather than throwing.
  EXPECT_FALSE(dybys::ExpectedWhisperHeader(dir.File("absent.bin"), 51865));
}

TEST(VerifyFile, DigestMustMatchInLowerCase) {
  TempDir dir;
  const std::string abc = dir.File("abc");
  WriteFile(abc, "abc");
  const std::string empty = dir.File("empty");
  WriteFile(empty, "");
  std::string upper = kAbcDigest;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  struct Case {
    std::string path;
    std::string digest;
    bool passes;
    const char* why;
  };
  const Case cases[] = {
      {abc, kAbcDigest, true, "FIPS 180-4 example"},
      {empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", true,
       "empty file"},
      {abc, upper, false, "upper-case hexadecimal"},
      {abc, std::string(kAbcDigest).substr(0, 63), false, "63 characters"},
      {abc, std::string(kAbcDigest) + "0", false, "65 characters"},
      {abc, "ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false,
       "another digest"},
      {"", kAbcDigest, false, "empty path"},
      {dir.File("absent"), kAbcDigest, false, "missing file"},
  };
  for (const Case& c : cases) EXPECT_EQ(dybys::VerifyFile(c.path, c.digest), c.passes) << c.why;
}

// 3 × 65,536 + 17 bytes, so the file is not a whole multiple of 65,536 and its tail must be hashed
// as well.
TEST(VerifyFile, StreamsFilesLongerThanOneBlock) {
  TempDir dir;
  const std::string path = dir.File("big");
  std::string bytes(3 * 65536 + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  WriteFile(path, bytes);
  // The expected digest comes from the system's sha256sum tool, not from the code under test.
  const std::string command = "sha256sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // 65 zeroed bytes, so the 64 hex characters read in form a terminated C string.
  char expected[65] = {};
  ASSERT_EQ(fread(expected, 1, 64, pipe), 64u);
  pclose(pipe);
  EXPECT_TRUE(dybys::VerifyFile(path, expected));
}

// The engine is handed the descriptor that was checked: replacing the file by name
// afterwards changes nothing of what is loaded.
TEST(ModelFile, LoadPathKeepsTheVerifiedFileAfterASwap) {
  TempDir dir;
  const std::string path = dir.File("model");
  WriteFile(path, "abc");
  auto file = dybys::ModelFile::Open(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Verify(kAbcDigest));
  const std::string intruder = dir.File("intruder");
  WriteFile(intruder, "evil");
  // rename replaces the name with another file. The descriptor opened earlier still refers to the
  // original file.
  ASSERT_EQ(std::rename(intruder.c_str(), path.c_str()), 0);
  // LoadPath yields the bytes that were verified, while the path itself now reads "evil".
  EXPECT_EQ(ReadFile(file->LoadPath()), "abc");
  EXPECT_EQ(ReadFile(path), "evil");
}

TEST(ModelFile, FifoFailsWithoutBlocking) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  // Opening a FIFO for reading can wait until a writer appears, so this test expects VerifyFile to
  // return false instead of hanging.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(dybys::VerifyFile(fifo, kAbcDigest));
}

}  // namespace
