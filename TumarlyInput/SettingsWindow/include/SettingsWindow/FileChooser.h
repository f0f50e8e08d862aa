#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tumarly {

// The desktop's file chooser, window-modal over a window of ours and answered later, so that
// no event loop runs inside another. Tests answer it with a fake.
class FileChooser {
 public:
  struct Request {
    QString title;
    // Save: the name offered; open: ignored.
    QString suggestedName;
    // Qt name filters, for example "Text (*.txt *.tsv)"; empty allows every file.
    QStringList nameFilters;
    // Where the chooser starts; empty lets the desktop choose.
    QString folder;
  };
  // The chosen path, or nothing when the user cancelled.
  using Done = std::function<void(std::optional<QString> path)>;

  virtual ~FileChooser() = default;

  // A file to write; the desktop asks before replacing an existing one.
  virtual void chooseFileToSave(QWidget* parent, const Request& request, Done done) = 0;
  // An existing file to read.
  virtual void chooseFileToOpen(QWidget* parent, const Request& request, Done done) = 0;
  // An existing folder.
  virtual void chooseFolder(QWidget* parent, const Request& request, Done done) = 0;
};

// QFileDialog, shown with open(): `done` runs once, after the chooser closed.
class DesktopFileChooser final : public FileChooser {
 public:
  void chooseFileToSave(QWidget* parent, const Request& request, Done done) override;
  void chooseFileToOpen(QWidget* parent, const Request& request, Done done) override;
  void chooseFolder(QWidget* parent, const Request& request, Done done) override;
};

}  // namespace tumarly
