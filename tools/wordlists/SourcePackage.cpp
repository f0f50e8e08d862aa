/*
 * Parses the TAB-separated package manifest into SourcePackage records and finds the single
 * spelling package among them. ReadManifest splits the text with TextLines and skips blank and "#"
 * lines. It splits each other line with TabFields, checks it and converts it. After the last line
 * it requires exactly one package with the spelling role. SpellingPackage depends on that check
 * when it dereferences its search result.
 */
#include "SourcePackage.h"

#include <algorithm>
#include <set>

#include "TextLines.h"

namespace wordlists {
namespace {

constexpr std::size_t kManifestFields = 5;
constexpr std::string_view kSpelling = "spelling";
constexpr std::string_view kCorpus = "corpus";

// Splits at every TAB, so two adjacent TABs give an empty field and "a\t" gives {"a", ""}.
// ReadManifest rejects both through its check that no field is empty.
std::vector<std::string_view> TabFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::string SourcePackage::Label() const { return name + " " + version + " (" + licence + ")"; }

std::optional<std::vector<SourcePackage>> ReadManifest(std::string_view text, std::string* error) {
  std::vector<SourcePackage> packages;
  std::set<std::string, std::less<>> names;
  const std::vector<std::string_view> lines = TextLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (lines[n].empty() || lines[n].starts_with('#')) continue;
    const std::vector<std::string_view> fields = TabFields(lines[n]);
    const bool filled = std::ranges::none_of(fields, &std::string_view::empty);
    // names.emplace fails on a repeated package name, so a duplicate is reported at its second
    // line. n + 1 counts lines from 1, with blank and comment lines included.
    if (fields.size() != kManifestFields || !filled ||
        (fields[3] != kSpelling && fields[3] != kCorpus) || !names.emplace(fields[0]).second) {
      *error = "bad manifest line " + std::to_string(n + 1);
      return std::nullopt;
    }
    packages.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                        fields[3] == kSpelling ? SourceRole::kSpelling : SourceRole::kCorpus,
                        std::string(fields[4])});
  }
  const auto spelling = std::ranges::count(packages, SourceRole::kSpelling, &SourcePackage::role);
  if (spelling != 1) {
    *error = "the manifest must name exactly one spelling package";
    return std::nullopt;
  }
  return packages;
}

const SourcePackage& SpellingPackage(const std::vector<SourcePackage>& packages) {
  // Dereferences without a check: only a list that passed ReadManifest's count check is sure to
  // hold a spelling package.
  return *std::ranges::find(packages, SourceRole::kSpelling, &SourcePackage::role);
}

}  // namespace wordlists
