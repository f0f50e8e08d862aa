#pragma once

#include <filesystem>

#include "ustin/Lexicon.h"
#include "ustin/MappingEngine.h"
#include "ustin/ResourceBundle.h"

namespace ustin {

// The module's language data as its resource bundle ships it: the engine that draws marked
// text and the word list. Every constructor throws LinguisticError at the first failure.
struct LanguageData {
  // Reads the bundle found through ResourceBundle::searchFolders().
  LanguageData();
  explicit LanguageData(const std::filesystem::path& bundleFolder);
  explicit LanguageData(const ResourceBundle& bundle);

  MappingEngine engine;
  Lexicon lexicon;
};

}  // namespace ustin
