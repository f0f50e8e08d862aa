#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "tumarly_text/Utf.h"
#include "ustin/MappingEngine.h"

// The benchmarks time the tables that ship, read from the source tree.
namespace bench_ustin {

inline std::u32string ReadScalars(const char* relative) {
  std::ifstream file(std::string(TUMARLY_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return text_core::Utf8ToScalars(bytes.str()).value_or(U"");
}

// Built once per program, outside the timed loops.
inline const ustin::MappingEngine& Engine() {
  static const ustin::MappingEngine engine(ReadScalars("resources/Dictionary/phonetic.tsv"),
                                           ReadScalars("UstinCore/Resources/canonical-pairs.tsv"));
  return engine;
}

}  // namespace bench_ustin
