/*
 * Locates the resource bundle folder and reads named UTF-8 resources from it as Unicode scalars.
 * searchFolders lists candidate folders, and find picks the first one that holds a directory named
 * kName. read loads one file from that folder and throws LinguisticError when the file is missing
 * or unreadable.
 */
#include "ustin/ResourceBundle.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "tumarly_text/Utf.h"
#include "ustin/Types.h"

namespace ustin {
namespace fs = std::filesystem;
namespace {

// Any object inside the module's own library, for asking the loader where that library is.
const char kModuleAnchor = 0;

std::optional<fs::path> ExecutableFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return program.parent_path();
}

std::optional<fs::path> LibraryFolder() {
  Dl_info info{};
  // dladdr names the shared object that holds kModuleAnchor; a failure or a missing name leaves
  // the library folder out.
  if (dladdr(&kModuleAnchor, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  std::error_code error;
  const fs::path library = fs::canonical(info.dli_fname, error);
  if (error) return std::nullopt;
  return library.parent_path();
}

std::optional<std::string> ReadBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

// The order sets priority: the share/tumarly folder next to the program's parent folder, then the
// library's folder, then the program's own folder.
std::vector<fs::path> ResourceBundle::searchFolders() {
  std::vector<fs::path> folders;
  const std::optional<fs::path> program = ExecutableFolder();
  if (program) folders.push_back((*program / ".." / "share" / "tumarly").lexically_normal());
  if (const std::optional<fs::path> library = LibraryFolder()) folders.push_back(*library);
  if (program) folders.push_back(*program);
  return folders;
}

ResourceBundle ResourceBundle::find(const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    std::error_code error;
    const fs::path bundle = folder / kName;
    // The error_code overload returns false on a filesystem error, so a folder that cannot be
    // checked is passed over rather than thrown.
    if (fs::is_directory(bundle, error)) return ResourceBundle(bundle);
  }
  throw LinguisticError("Unable to find the resource bundle " + std::string(kName));
}

std::u32string ResourceBundle::read(std::string_view name) const {
  const fs::path file = folder_ / (std::string(name) + std::string(kExtension));
  std::error_code error;
  if (!fs::exists(file, error)) {
    throw LinguisticError("Missing bundled resource: " + std::string(name));
  }
  std::optional<std::string> bytes;
  // A path that exists but is not a regular file, a failed read, and bytes that do not decode all
  // end in the same "Cannot read" error.
  if (fs::is_regular_file(file, error)) bytes = ReadBytes(file);
  std::optional<std::u32string> text;
  if (bytes) text = text_core::Utf8ToScalars(*bytes);
  if (!text) throw LinguisticError("Cannot read bundled resource: " + std::string(name));
  return std::move(*text);
}

}  // namespace ustin
