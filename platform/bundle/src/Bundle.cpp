/*
 * Reads a bundle's Info.json into a key map once, at construction, and finds a bundle's resource
 * folder from an executable's path. Bundle::main keeps the running program's bundle in a
 * function-local static, so /proc/self/exe is read at most once. Later lookups touch only the map
 * or the filesystem, never Info.json again.
 */
#include "platform/bundle/Bundle.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

// Info.json is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxInfoBytes = 64 * 1024;

}  // namespace

Bundle::Bundle(fs::path resourceFolder) : resourceFolder_(std::move(resourceFolder)) {
  QFile file(QString::fromStdString((resourceFolder_ / kInfoFile).string()));
  // A file over the limit is refused before reading, so the bounded read never cuts valid JSON
  // short; an absent file leaves hasInfo_ false.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxInfoBytes) return;
  const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxInfoBytes));
  if (!document.isObject()) return;
  hasInfo_ = true;
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    std::optional<std::string> value;
    // A value that is not a string is kept as nullopt: hasInfoKey still finds the key ("Other":
    // 7), while infoString answers nothing.
    if (it.value().isString()) value = it.value().toString().toStdString();
    info_.emplace(it.key().toStdString(), std::move(value));
  }
}

std::optional<fs::path> Bundle::resourceFolderFor(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  std::error_code error;
  // For /p/bin/X the first prefix is /p, and for /p/libexec/tumarly/X the second one is. The first
  // prefix holding share/tumarly/Info.json wins, and a filesystem error counts as absent.
  for (const fs::path& prefix : {folder.parent_path(), folder.parent_path().parent_path()}) {
    const fs::path share = prefix / "share" / "tumarly";
    if (fs::is_regular_file(share / kInfoFile, error)) return share;
  }
  return std::nullopt;
}

const std::optional<Bundle>& Bundle::main() {
  static const std::optional<Bundle> bundle = []() -> std::optional<Bundle> {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    const std::optional<fs::path> folder = resourceFolderFor(executable);
    if (!folder) return std::nullopt;
    return Bundle(*folder);
  }();
  return bundle;
}

std::optional<fs::path> Bundle::resourcePath(std::string_view name) const {
  // Names that could leave the folder or name the folder itself are refused, so ".." and
  // "../tumarly" both answer nothing.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    return std::nullopt;
  const fs::path path = resourceFolder_ / name;
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  return path;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
  const auto found = info_.find(key);
  if (found == info_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform
