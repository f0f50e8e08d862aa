// The integrity constants this build was configured with (see speech/CMakeLists.txt).
#pragma once

#include <cstdint>

namespace dybys {

// What a caller's gate configuration must carry; only its form is checked by the gate.
extern const char* const kGateDigest;
// The approved Silero voice-activity model.
extern const char* const kSileroSha256;
extern const uint64_t kSileroSize;

}  // namespace dybys
