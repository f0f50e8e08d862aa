#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Read from the source tree, so the tests check what ships without an install.
namespace shipped_data {

// The whole file of resources/Dictionary; empty when it cannot be read.
inline std::string ReadResource(const std::string& name) {
  std::ifstream in(std::string(TUMARLY_SOURCE_DIR "/resources/Dictionary/") + name,
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace shipped_data
