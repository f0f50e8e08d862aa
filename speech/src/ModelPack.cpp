/*
 * Matches a configuration to one approved_models row by strings alone, then checks that the files
 * it names have that row's sizes, whisper header and digests. Create uses OpenVerified, which
 * opens each file once and returns the descriptors it checked. PackFilesFit, ExpectedWhisperHeader
 * and VerifyFile make the same checks by path, opening the file anew each time, so nothing ties
 * their result to a later open.
 */
#include "ModelPack.h"

#include <algorithm>

namespace dybys {

bool DigestForm(const std::string& digest) {
  // Upper-case hexadecimal fails here, which matches the lower-case output of ModelFile's hashing.
  return digest.size() == kDigestHexLength && std::all_of(digest.begin(), digest.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

const ModelPack* ApprovedPack(const Config& config) {
  for (const ModelPack& pack : approved_models) {
    // A row whose digest was not set at build time matches nothing.
    if (!DigestForm(pack.firstDigest)) continue;
    // Equal digest strings are all that bind the configuration to the row at this point; no file
    // is read until OpenVerified.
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
  // A whisper pack has one file, so its second and third paths are never opened.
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

std::optional<std::vector<ModelFile>> OpenVerified(const Config& config, const ModelPack& pack) {
  struct Expected {
    const std::string& path;
    uint64_t size;
    const std::string& digest;
  };
  // Files are checked against the configuration's digests, which ApprovedPack has already required
  // to equal the pack's.
  std::vector<Expected> wanted{{config.modelPath, pack.firstSize, config.modelSha256}};
  if (pack.engine == kEngineSherpa) {
    wanted.push_back({config.secondPath, pack.secondSize, config.secondSha256});
    wanted.push_back({config.thirdPath, pack.thirdSize, config.thirdSha256});
  }
  // Every size and header first, so a wrong file costs no hashing.
  std::vector<ModelFile> files;
  for (const Expected& expected : wanted) {
    auto file = ModelFile::Open(expected.path);
    if (!file) return std::nullopt;
    const std::optional<uint64_t> size = file->Size();
    if (!size || *size != expected.size) return std::nullopt;
    if (pack.engine == kEngineWhisper && !file->HasWhisperHeader(pack.vocabulary)) {
      return std::nullopt;
    }
    files.push_back(std::move(*file));
  }
  // Hashing starts only after every file has passed its size and header checks, in the order
  // model, second, third. The first mismatch drops every descriptor opened so far.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!files[i].Verify(wanted[i].digest)) return std::nullopt;
  }
  return files;
}

}  // namespace dybys
