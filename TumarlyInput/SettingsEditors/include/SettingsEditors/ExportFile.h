#pragma once

#include <QString>
#include <string_view>

namespace tumarly {

// A file the editors export: replaced as a whole or not at all (written beside it and moved
// into place; through a symbolic link into its target, keeping the target's mode), never
// written in place, and never a folder.
struct ExportFile {
  ExportFile() = delete;

  // The chosen path with `suffix` added when its name has none.
  static QString withSuffix(const QString& path, const QString& suffix);
  // True when the file now holds exactly `bytes`.
  static bool write(const QString& path, std::string_view bytes);
};

}  // namespace tumarly
