// The approved packs, with the digests and sizes this build was configured with.
#include "BuildConstants.h"
#include "DybysBuildSettings.h"
#include "ModelPack.h"

namespace dybys {

// ApprovedPack scans these rows in order and takes the first match. Whisper rows leave the second
// and third digests empty and their sizes at zero, so only a configuration with empty strings
// there can match them. The sherpa row's vocabulary is 0 because its header is never read.
const std::array<ModelPack, kApprovedPackCount> approved_models = {{
    {"zhanbyr-whisper-base.kk-fixed-kk-q5_1-spike", DYBYS_WHISPER_Q5_1_SHA256, "Apache-2.0",
     "whisper.cpp", "1.9.4",
     "Whisper multilingual 51865; fixed kk; upstream four appended non-kk controls removed", "Q5_1",
     "kk", "", "", kEngineWhisper, DYBYS_WHISPER_Q5_1_SIZE, 0, 0, 51865},
    {"zhanbyr-whisper-base.kk-fixed-kk-f16-parity", DYBYS_WHISPER_F16_SHA256, "Apache-2.0",
     "whisper.cpp", "1.9.4", "Whisper multilingual 51865; fixed kk", "F16", "kk", "", "",
     kEngineWhisper, DYBYS_WHISPER_F16_SIZE, 0, 0, 51865},
    {"sherpa-whisper-tiny-int8-research", DYBYS_SHERPA_ENCODER_SHA256, "Apache-2.0", "sherpa-onnx",
     "1.13.8", "Pinned sherpa whisper-tiny ONNX/tokens triplet", "INT8", "kk",
     DYBYS_SHERPA_DECODER_SHA256, DYBYS_SHERPA_TOKENS_SHA256, kEngineSherpa,
     DYBYS_SHERPA_ENCODER_SIZE, DYBYS_SHERPA_DECODER_SIZE, DYBYS_SHERPA_TOKENS_SIZE, 0},
}};

}  // namespace dybys

namespace dybys {

// GateBound requires a gate configuration's expected digest to equal this string byte for byte.
const char* const kGateDigest = DYBYS_GATE_SHA256;
const char* const kSileroSha256 = DYBYS_SILERO_SHA256;
const uint64_t kSileroSize = DYBYS_SILERO_SIZE;

}  // namespace dybys
