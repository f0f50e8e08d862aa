// Overwriting audio and text with zeros in a way the compiler must keep.
#pragma once

#include <vector>

#include "Export.h"
#include "tumarly_support/Wipe.h"

namespace dybys {

using secure_wipe::Wipe;
using secure_wipe::WipeBytes;
// Zeroes every sample and releases the storage, leaving the buffer empty.
DYBYS_EXPORT void Clear(std::vector<float>& samples);

}  // namespace dybys
