#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ustin {

// The folder "UstinCore_UstinCore.bundle" that holds the module's read-only data files.
class ResourceBundle {
 public:
  static constexpr std::string_view kName = "UstinCore_UstinCore.bundle";
  static constexpr std::string_view kExtension = ".tsv";

  explicit ResourceBundle(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Where an installed or built tree keeps the bundle, in the order they are tried: the
  // share folder beside the program, the folder of the module's library, the program's folder.
  static std::vector<std::filesystem::path> searchFolders();

  // The bundle in the first folder that holds one; throws LinguisticError when none does.
  static ResourceBundle find(const std::vector<std::filesystem::path>& folders);

  // The whole text of `name`.tsv; throws LinguisticError naming the resource when it is
  // missing, cannot be read or is not valid UTF-8.
  std::u32string read(std::string_view name) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace ustin
