/*
 * Defines the abstract chooser behind open and save panels: a subclass shows the panel and later
 * reports the picked path, or nothing when cancelled, through an Answer callback. Static helpers
 * pair a panel name filter with the suffix to add by default. write puts bytes on disk through
 * QSaveFile, so the target is only ever replaced by a complete file.
 */
#pragma once
// Stand-in until the settings window's own chooser is merged.

#include <QSaveFile>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/DefaultsValue.h"

namespace tumarly {

class FileChooser {
 public:
  struct Type {
    QString nameFilter;
    QString defaultSuffix;
  };
  using Answer = std::function<void(const std::optional<std::filesystem::path>&)>;

  static Type tabSeparatedText() { return {"Tab-separated text (*.tsv *.tab)", "tsv"}; }
  static std::vector<Type> tabSeparatedAndPlainText() {
    return {{"Word lists (*.tsv *.tab *.txt)", "tsv"}};
  }
  static Type plainText() { return {"Plain text (*.txt)", "txt"}; }
  static Type json() { return {"JSON (*.json)", "json"}; }

  virtual ~FileChooser() = default;
  virtual void chooseFileToOpen(QWidget* parent, const std::vector<Type>& types, Answer answer) = 0;
  virtual void chooseFileToSave(QWidget* parent, const Type& type, const QString& proposedName,
                                Answer answer) = 0;
  virtual bool write(const std::filesystem::path& path, const platform::DefaultsData& bytes) {
    QSaveFile file(QString::fromStdString(path.string()));
    // With the direct-write fallback off, a folder that cannot hold the temporary file fails the
    // open instead of being written in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const auto size = static_cast<qint64>(bytes.size());
    // A short write discards the temporary file and leaves any old file at the path untouched.
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
      file.cancelWriting();
      return false;
    }
    return file.commit();
  }
};

}  // namespace tumarly
