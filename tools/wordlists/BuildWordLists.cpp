// Builds resources/Dictionary/source-words.tsv and frequency-words.tsv (and the NOTICE
// naming their sources) from Debian packages that tools/build-word-lists unpacks.
//
// Sources, and why these:
// - hunspell-kk: the one Kazakh dictionary in Debian with a morphology, 54,063 Cyrillic
//   stems and the suffix rules that make their forms. Its stems are the source list, and it
//   judges which corpus words are real words. aspell-kk is left out: 53,668 of its 53,717
//   words are hunspell-kk stems, and most of the other 49 are forms or misspellings.
// - Kazakh translation catalogs (gettext .mo) of Debian packages: running Kazakh text, in
//   more packages than any other kind. The corpus is LibreOffice's Kazakh language pack and
//   every package of at most 5 MB whose Kazakh catalogs hold about 3,000 Kazakh words or
//   more: a bound that keeps the packages few enough to check each licence by hand. GTK 4
//   and Krita are left out: their copyright files give no one licence for the translations,
//   and GTK 4 repeats GTK 3's texts. Firefox and Thunderbird ship Fluent and .properties
//   files in a zip, not catalogs, and change version with every security release.
// No installable source reviews words or spells them in the Arabic-based or Latin script,
// so both lists hold Cyrillic spellings with status "cyrillic" only. The frequency list
// takes the most frequent forms that hunspell-kk accepts, priority on the scale of
// FrequencyScale.h; the source list takes the other stems, those the corpus uses most first.
//
// Usage: BuildWordLists MANIFEST PHONETIC_TSV OUTPUT_DIR

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "MappingCore/MappingEngine.h"
#include "MoCatalog.h"
#include "SourcePackage.h"
#include "SpellingDictionary.h"
#include "WordCounts.h"
#include "WordListBuilder.h"
#include "WordTokenizer.h"
#include "lexicon/Lexicon.h"
#include "tumarly_text/Utf.h"

namespace {

namespace fs = std::filesystem;
using wordlists::SourcePackage;
using wordlists::SourceRole;

constexpr int kUsage = 2;
constexpr int kFailed = 1;
constexpr const char* kDictionaryStems = "usr/share/hunspell/kk_KZ.dic";
constexpr const char* kDictionaryAffixes = "usr/share/hunspell/kk_KZ.aff";
constexpr const char* kCatalogFolders[] = {
    "usr/share/locale/kk/LC_MESSAGES",
    "usr/lib/libreoffice/program/resource/kk/LC_MESSAGES",
};
constexpr const char* kCatalogExtension = ".mo";
constexpr const char* kSourceList = "source-words.tsv";
constexpr const char* kFrequencyList = "frequency-words.tsv";
constexpr const char* kNotice = "NOTICE";

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Written beside the target and renamed over it, so a failed run leaves the old file.
bool WriteFile(const fs::path& path, std::string_view bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The last bytes reach the disk only at close, which can fail as well.
    out.close();
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

// Symbolic links are skipped: iso-codes links iso_3166.mo to iso_3166-1.mo, and a catalog
// counted twice would double its words.
std::vector<fs::path> Catalogs(const SourcePackage& package) {
  std::vector<fs::path> catalogs;
  for (const char* folder : kCatalogFolders) {
    const fs::path path = fs::path(package.root) / folder;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(path, error)) {
      if (item.is_regular_file() && !item.is_symlink() &&
          item.path().extension() == kCatalogExtension) {
        catalogs.push_back(item.path());
      }
    }
  }
  std::ranges::sort(catalogs);
  return catalogs;
}

bool CountCorpus(const std::vector<SourcePackage>& packages, wordlists::WordCounts& counts) {
  for (std::size_t index = 0; index < packages.size(); ++index) {
    if (packages[index].role != SourceRole::kCorpus) continue;
    const std::vector<fs::path> catalogs = Catalogs(packages[index]);
    if (catalogs.empty()) {
      std::cerr << packages[index].name << ": no Kazakh catalog\n";
      return false;
    }
    for (const fs::path& path : catalogs) {
      const auto bytes = ReadFile(path);
      const auto catalog = bytes ? wordlists::ReadMoCatalog(*bytes) : std::nullopt;
      if (!catalog) {
        std::cerr << path << ": not a UTF-8 gettext catalog\n";
        return false;
      }
      for (const std::string& text : catalog->translations) {
        for (const auto& word : wordlists::KazakhWords(text)) counts.Add(word, index);
      }
    }
  }
  return true;
}

std::string Notice(const std::vector<SourcePackage>& packages) {
  std::string notice =
      "The word lists in this folder are generated by BuildWordLists (tools/wordlists) from these\n"
      "Debian 12 packages; tools/build-word-lists reruns it. Each word's provenance names its\n"
      "package.\n"
      "The licences are those that each package's copyright file gives for its files.\n\n";
  notice += "source-words.tsv: stems, and frequency-words.tsv: the judge of real word forms\n";
  for (const SourcePackage& package : packages) {
    if (package.role == SourceRole::kSpelling) notice += "  " + package.Label() + "\n";
  }
  notice += "\nfrequency-words.tsv: word counts in the packages' Kazakh translations\n";
  for (const SourcePackage& package : packages) {
    if (package.role == SourceRole::kCorpus) notice += "  " + package.Label() + "\n";
  }
  notice +=
      "\nreview-words.tsv and xinjiang-words.tsv hold no words: no source that can be installed\n"
      "has words reviewed by a person or attested in the Arabic-based script.\n";
  return notice;
}

// The tool writes only what the core library reads back unchanged.
std::optional<std::string> Checked(const desktop_core::Lexicon& lexicon, const char* name) {
  const desktop_core::WideText text = lexicon.Serialize();
  desktop_core::Lexicon reread;
  desktop_core::WideText error;
  if (!reread.Parse(text, &error) || reread.Entries() != lexicon.Entries()) {
    std::cerr << name << ": " << text_core::Utf16ToUtf8(error).value_or("") << "\n";
    return std::nullopt;
  }
  return text_core::Utf16ToUtf8(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: BuildWordLists MANIFEST PHONETIC_TSV OUTPUT_DIR\n";
    return kUsage;
  }
  std::string error;
  const auto manifestText = ReadFile(argv[1]);
  const auto packages =
      manifestText ? wordlists::ReadManifest(*manifestText, &error) : std::nullopt;
  if (!packages) {
    std::cerr << argv[1] << ": " << (manifestText ? error : "cannot read") << "\n";
    return kFailed;
  }

  const SourcePackage& spelling = wordlists::SpellingPackage(*packages);
  const auto stems = ReadFile(fs::path(spelling.root) / kDictionaryStems);
  const auto affixes = ReadFile(fs::path(spelling.root) / kDictionaryAffixes);
  const auto dictionary = stems && affixes
                              ? wordlists::SpellingDictionary::Read(*stems, *affixes, &error)
                              : std::nullopt;
  if (!dictionary) {
    std::cerr << spelling.name << ": " << (stems && affixes ? error : "no kk_KZ dictionary")
              << "\n";
    return kFailed;
  }

  desktop_core::MappingEngine engine;
  desktop_core::WideText mappingError;
  const auto table = ReadFile(argv[2]);
  if (!table || !engine.LoadText(*table, &mappingError)) {
    std::cerr << argv[2] << ": " << text_core::Utf16ToUtf8(mappingError).value_or("") << "\n";
    return kFailed;
  }

  wordlists::WordCounts counts;
  if (!CountCorpus(*packages, counts)) return kFailed;
  const wordlists::WordLists lists = wordlists::BuildWordLists(
      *dictionary, counts, *packages,
      [&engine](desktop_core::WideView word) { return engine.CodeFor(word); });

  const auto source = Checked(lists.source, kSourceList);
  const auto frequency = Checked(lists.frequency, kFrequencyList);
  if (!source || !frequency) return kFailed;
  const fs::path out = argv[3];
  if (!WriteFile(out / kSourceList, *source) || !WriteFile(out / kFrequencyList, *frequency) ||
      !WriteFile(out / kNotice, Notice(*packages))) {
    std::cerr << out << ": cannot write the lists\n";
    return kFailed;
  }
  std::cerr << dictionary->Stems().size() << " stems (" << dictionary->DroppedStems()
            << " dropped for letters outside the Kazakh Cyrillic alphabet), " << counts.Tokens()
            << " corpus words, " << counts.Words().size() << " distinct, " << lists.attestedForms
            << " real word forms; wrote " << lists.source.Size() << " source words and "
            << lists.frequency.Size() << " frequency words\n";
  return 0;
}
