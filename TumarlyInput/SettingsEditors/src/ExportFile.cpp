/*
 * Saves exported bytes to a file in one step and adds a default suffix to paths that lack one.
 */
#include "SettingsEditors/ExportFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace tumarly {

QString ExportFile::withSuffix(const QString& path, const QString& suffix) {
  // A path with any suffix is kept: "words" with suffix "txt" becomes "words.txt", while
  // "words.csv" is returned as is.
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path + QStringLiteral(".") + suffix;
}

bool ExportFile::write(const QString& path, std::string_view bytes) {
  QSaveFile file(path);
  // Writing in place would leave a half-written file behind a failure.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto size = static_cast<qint64>(bytes.size());
  // A short write discards the temporary file and leaves any existing file untouched.
  if (file.write(bytes.data(), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace tumarly
