/*
 * DesktopFileChooser's three requests, saving, opening an existing file or choosing a folder,
 * share one helper. The helper configures a QFileDialog, shows it without blocking and passes the
 * first chosen path, or nullopt, to the caller's callback.
 */
#include "SettingsWindow/FileChooser.h"

#include <QFileDialog>
#include <memory>

namespace tumarly {
namespace {

// The dialog belongs to the window and goes once answered; `done` runs exactly once.
void ask(QWidget* parent, const FileChooser::Request& request, QFileDialog::AcceptMode mode,
         QFileDialog::FileMode files, FileChooser::Done done) {
  // The dialog is parented to the window and deletes itself when closed.
  auto* dialog = new QFileDialog(parent, request.title, request.folder);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(files);
  // In folder mode, only folders are listed.
  if (files == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
  // An empty filter list keeps the dialog's default filter.
  if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
  // The suggested name applies only when saving.
  if (mode == QFileDialog::AcceptSave && !request.suggestedName.isEmpty())
    dialog->selectFile(request.suggestedName);
  // The callback is moved out and cleared on its first run, so a later finished signal finds it
  // empty.
  auto callback = std::make_shared<FileChooser::Done>(std::move(done));
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, callback](int result) {
    if (!*callback) return;
    FileChooser::Done run = std::move(*callback);
    *callback = nullptr;
    const QStringList chosen = dialog->selectedFiles();
    // Cancel, or acceptance with nothing selected, gives nullopt; otherwise only the first
    // selected path is passed.
    if (result == QDialog::Accepted && !chosen.isEmpty())
      run(chosen.front());
    else
      run(std::nullopt);
  });
  // Returns at once; the answer comes through finished.
  dialog->open();
}

}  // namespace

void DesktopFileChooser::chooseFileToSave(QWidget* parent, const Request& request, Done done) {
  ask(parent, request, QFileDialog::AcceptSave, QFileDialog::AnyFile, std::move(done));
}

void DesktopFileChooser::chooseFileToOpen(QWidget* parent, const Request& request, Done done) {
  ask(parent, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, std::move(done));
}

void DesktopFileChooser::chooseFolder(QWidget* parent, const Request& request, Done done) {
  ask(parent, request, QFileDialog::AcceptOpen, QFileDialog::Directory, std::move(done));
}

}  // namespace tumarly
