// Overwriting audio and text with zeros in a way the compiler must keep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Export.h"

namespace dybys {

void WipeBytes(void* data, std::size_t size);
// Zeroes the whole capacity, so bytes left by an earlier, longer value go too.
void Wipe(std::string& text);
// Zeroes every sample and releases the storage, leaving the buffer empty.
DYBYS_EXPORT void Clear(std::vector<float>& samples);

}  // namespace dybys
