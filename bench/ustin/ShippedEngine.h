#pragma once

#include <string>

#include "ustin/MappingEngine.h"
#include "ustin/ResourceBundle.h"

// The benchmarks time the tables that ship, read from the source tree.
namespace bench_ustin {

// Built once per program, outside the timed loops.
inline const ustin::MappingEngine& Engine() {
  const std::string source = TUMARLY_SOURCE_DIR;
  static const ustin::MappingEngine engine(
      ustin::ResourceBundle(source + "/resources/Dictionary").read("phonetic"),
      ustin::ResourceBundle(source + "/UstinCore/Resources").read("canonical-pairs"));
  return engine;
}

}  // namespace bench_ustin
