#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The program's bundle: the resource folder <prefix>/share/tumarly of an installed tree (or
// of build/bundle), and the information keys of its Info.json.
class Bundle {
 public:
  static constexpr const char* kInfoFile = "Info.json";
  static constexpr const char* kIdentifierKey = "BundleIdentifier";
  static constexpr const char* kConnectionNameKey = "InputMethodConnectionName";
  static constexpr const char* kShortVersionKey = "ShortVersion";
  static constexpr const char* kBuildNumberKey = "BuildNumber";

  // Reads <resourceFolder>/Info.json. A missing or unreadable file leaves no keys.
  explicit Bundle(std::filesystem::path resourceFolder);

  // The running program's bundle, found once from /proc/self/exe: <prefix>/bin/X and
  // <prefix>/libexec/tumarly/X both belong to <prefix>/share/tumarly. Nothing when the
  // program does not stand in such a tree.
  static const std::optional<Bundle>& main();
  // The resource folder that an executable at this path belongs to, if there is one.
  static std::optional<std::filesystem::path> resourceFolderFor(
      const std::filesystem::path& executable);

  const std::filesystem::path& resourceFolder() const { return resourceFolder_; }
  // An entry of the resource folder ("Dictionary", "Fonts"), when it exists.
  std::optional<std::filesystem::path> resourcePath(std::string_view name) const;

  // Whether Info.json was read as a JSON object.
  bool hasInfo() const { return hasInfo_; }
  bool hasInfoKey(std::string_view key) const { return info_.contains(std::string(key)); }
  // A key's value when it is a string; nothing when absent or of another type.
  std::optional<std::string> infoString(std::string_view key) const;

  std::optional<std::string> identifier() const { return infoString(kIdentifierKey); }
  std::optional<std::string> connectionName() const { return infoString(kConnectionNameKey); }
  std::optional<std::string> shortVersion() const { return infoString(kShortVersionKey); }
  std::optional<std::string> buildNumber() const { return infoString(kBuildNumberKey); }

 private:
  std::filesystem::path resourceFolder_;
  bool hasInfo_ = false;
  // Every top-level key; nothing for a value that is not a string.
  std::map<std::string, std::optional<std::string>, std::less<>> info_;
};

}  // namespace platform
