#include "Wipe.h"

#include <string.h>

namespace dictation {

void WipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}

void Wipe(std::vector<float>& samples) {
  // Samples are only ever appended, so the capacity past them was never written.
  WipeBytes(samples.data(), samples.size() * sizeof(float));
  std::vector<float>().swap(samples);
}

void Wipe(std::string& text) {
  WipeBytes(text.data(), text.capacity());
  std::string().swap(text);
}

}  // namespace dictation
