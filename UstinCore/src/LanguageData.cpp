#include "ustin/LanguageData.h"

namespace ustin {
namespace {

// The pairs are read after the mapping, so a bad bundle reports its first missing file.
MappingEngine ReadEngine(const ResourceBundle& bundle) {
  const std::u32string mapping = bundle.read("phonetic");
  const std::u32string pairs = bundle.read("canonical-pairs");
  return MappingEngine(mapping, pairs);
}

}  // namespace

LanguageData::LanguageData()
    : LanguageData(ResourceBundle::find(ResourceBundle::searchFolders())) {}

LanguageData::LanguageData(const std::filesystem::path& bundleFolder)
    : LanguageData(ResourceBundle(bundleFolder)) {}

LanguageData::LanguageData(const ResourceBundle& bundle)
    : engine(ReadEngine(bundle)), lexicon(bundle.read("review-words")) {}

}  // namespace ustin
