// The approved model packs and the checks of a pack's files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Engine.h"
#include "Export.h"
#include "ModelFile.h"

namespace dybys {

struct ModelPack {
  const char* id;
  const char* firstDigest;
  const char* licence;
  const char* runtime;
  const char* runtimeVersion;
  const char* description;
  const char* quantization;
  const char* language;
  const char* secondDigest;
  const char* thirdDigest;
  int32_t engine;
  uint64_t firstSize;
  uint64_t secondSize;
  uint64_t thirdSize;
  uint32_t vocabulary;
};

inline constexpr std::size_t kApprovedPackCount = 3;
inline constexpr uint32_t kGgmlMagic = 0x67676d6c;
inline constexpr std::size_t kDigestHexLength = 64;

// Built with the digests and sizes of the shipped model files.
DYBYS_EXPORT extern const std::array<ModelPack, kApprovedPackCount> approved_models;

// 64 characters of 0-9 and a-f.
DYBYS_EXPORT bool DigestForm(const std::string& digest);
// The first row whose engine, id, licence and three digests equal the configuration's.
DYBYS_EXPORT const ModelPack* ApprovedPack(const Config& config);
DYBYS_EXPORT bool PackFilesFit(const Config& config, const ModelPack& pack);
DYBYS_EXPORT bool ExpectedWhisperHeader(const std::string& path, uint32_t vocabulary);
// SHA-256 of the file, streamed, against a lower-case hexadecimal digest.
DYBYS_EXPORT bool VerifyFile(const std::string& path, const std::string& expected);
// The pack's files (one for whisper.cpp, three for sherpa-onnx), each opened once and checked
// from that descriptor like PackFilesFit and VerifyFile do by path: what is checked is what an
// engine then loads, even if a path is replaced in between. None when any check fails.
DYBYS_EXPORT std::optional<std::vector<ModelFile>> OpenVerified(const Config& config,
                                                                const ModelPack& pack);

}  // namespace dybys
