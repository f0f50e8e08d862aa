#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordlists {

// What a package gives the word lists.
enum class SourceRole {
  kSpelling,  // the hunspell dictionary: stems, and the judge of real word forms
  kCorpus,    // Kazakh translation catalogs: running text to count words in
};

// One Debian package as the build script unpacked it.
struct SourcePackage {
  std::string name;
  std::string version;
  std::string licence;
  SourceRole role = SourceRole::kCorpus;
  std::string root;  // the folder the package's files were unpacked into

  // "hunspell-kk 1.1-3 (GPL-2+ or LGPL-2.1+ or MPL-1.1+)"
  std::string Label() const;
};

// The manifest the build script writes: one package a line, TAB-separated name, version,
// licence, role ("spelling" or "corpus") and folder; "#" lines are comments. Nothing, with a
// message in `error`, for a bad line, a repeated package, or not exactly one spelling package.
std::optional<std::vector<SourcePackage>> ReadManifest(std::string_view text, std::string* error);

// The one spelling package of a list that ReadManifest gave.
const SourcePackage& SpellingPackage(const std::vector<SourcePackage>& packages);

}  // namespace wordlists
