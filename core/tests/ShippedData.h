#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Read from the source tree, so the tests check what ships without an install.
namespace shipped_data {

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The whole file of resources/Dictionary; empty when it cannot be read.
inline std::string ReadResource(const std::string& name) {
  return ReadFile(std::string(TUMARLY_SOURCE_DIR "/resources/Dictionary/") + name);
}

}  // namespace shipped_data
