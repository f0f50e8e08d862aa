#pragma once
// The shipped data the benchmarks time, read from the source tree.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "MappingCore/MappingEngine.h"

namespace bench_shipped {

// The whole file; a benchmark over a file that is not there would time nothing, so it stops.
inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "cannot read " << path << '\n';
    std::exit(1);
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The whole file of resources/Dictionary.
inline std::string ReadResource(const std::string& name) {
  return ReadFile(std::string(TUMARLY_SOURCE_DIR "/resources/Dictionary/") + name);
}

// The shipped mapping table, loaded once per program, outside the timed loops.
inline const desktop_core::MappingEngine& Engine() {
  static const desktop_core::MappingEngine engine = [] {
    desktop_core::MappingEngine loaded;
    loaded.LoadText(ReadResource("phonetic.tsv"), nullptr);
    return loaded;
  }();
  return engine;
}

}  // namespace bench_shipped
