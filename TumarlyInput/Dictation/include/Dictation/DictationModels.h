#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tumarly {

// Where the worker program and the speech-model folders are: the bundle's
// libexec/tumarly/TumarlyDictationWorker and share/tumarly/VoiceModels, or the user's folder.
struct DictationModels {
  DictationModels() = delete;

  static constexpr std::string_view kWorkerName = "TumarlyDictationWorker";
  static constexpr std::string_view kBundledFolder = "VoiceModels";

  // The running program's worker, when a regular executable file is there.
  static std::optional<std::filesystem::path> worker();
  // The worker that belongs to the bundle with this resource folder (<prefix>/share/tumarly).
  static std::optional<std::filesystem::path> worker(const std::filesystem::path& resourceFolder);

  // The files a model folder must hold for the worker's pack, in this order.
  static const std::vector<std::string>& filenames();

  // The user's folder when it is readable, else the bundled one when readable, else none.
  static std::optional<std::filesystem::path> directory(
      std::string_view preferredPath, const std::optional<std::filesystem::path>& resources);
  // The running program's resource folder, for `directory` and `bundledDirectory`.
  static std::optional<std::filesystem::path> resources();
  // resources/VoiceModels when readable, else none.
  static std::optional<std::filesystem::path> bundledDirectory(
      const std::optional<std::filesystem::path>& resources);
  // No punctuation model ships, and the worker takes only the model folder: always none.
  static std::optional<std::filesystem::path> punctuationDirectory();

  // Every file of `filenames` is a readable regular file in the folder.
  static bool isReadable(const std::filesystem::path& folder);
  // Opens and closes each file without blocking (a FIFO must not hang the program); throws
  // std::system_error with the errno of the first failure, EISDIR or EINVAL for a file that
  // is a folder or not a regular file.
  static void verifyAccess(const std::filesystem::path& folder);
};

}  // namespace tumarly
