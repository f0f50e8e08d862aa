#include "ModelPack.h"

#include <algorithm>

#include "ModelFile.h"

namespace dybys {

bool DigestForm(const std::string& digest) {
  return digest.size() == kDigestHexLength && std::all_of(digest.begin(), digest.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

const ModelPack* ApprovedPack(const Config& config) {
  for (const ModelPack& pack : approved_models) {
    // A row whose digest was not set at build time matches nothing.
    if (!DigestForm(pack.firstDigest)) continue;
    if (pack.engine == config.engine && config.modelId == pack.id &&
        config.license == pack.licence && config.modelSha256 == pack.firstDigest &&
        config.secondSha256 == pack.secondDigest && config.thirdSha256 == pack.thirdDigest) {
      return &pack;
    }
  }
  return nullptr;
}

namespace {

bool SizeIs(const std::string& path, uint64_t size) {
  const auto file = ModelFile::Open(path);
  if (!file) return false;
  const auto actual = file->Size();
  return actual && *actual == size;
}

}  // namespace

bool PackFilesFit(const Config& config, const ModelPack& pack) {
  if (!SizeIs(config.modelPath, pack.firstSize)) return false;
  if (pack.engine == kEngineWhisper)
    return ExpectedWhisperHeader(config.modelPath, pack.vocabulary);
  return SizeIs(config.secondPath, pack.secondSize) && SizeIs(config.thirdPath, pack.thirdSize);
}

bool ExpectedWhisperHeader(const std::string& path, uint32_t vocabulary) {
  const auto file = ModelFile::Open(path);
  return file && file->HasWhisperHeader(vocabulary);
}

bool VerifyFile(const std::string& path, const std::string& expected) {
  if (!DigestForm(expected)) return false;
  const auto file = ModelFile::Open(path);
  return file && file->Verify(expected);
}

}  // namespace dybys
