#include "Wipe.h"

#include <string.h>

namespace dybys {

void WipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}

void Wipe(std::string& text) {
  WipeBytes(text.data(), text.capacity());
  text.clear();
}

void Clear(std::vector<float>& samples) {
  WipeBytes(samples.data(), samples.capacity() * sizeof(float));
  std::vector<float>().swap(samples);
}

}  // namespace dybys
