#pragma once

#include <QDialog>
#include <QPointer>

#include "SettingsEditors/LocalText.h"
#include "SettingsEditors/PublicWordSuggestion.h"

class QLineEdit;
class QPushButton;

namespace tumarly {

class FileChooser;

// The sheet in which a word for the public dictionary is drafted and exported as the core
// library's JSON line for human review. Nothing is sent anywhere.
class PublicWordSuggestionView final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 500;
  static constexpr const char* kExportName = "Tumarly-Word-Suggestion.json";

  PublicWordSuggestionView(FileChooser& files, LocalText local, QWidget* parent);

  PublicWordSuggestion draft() const;
  bool valid() const { return draft().valid(); }
  bool exportFailed() const { return exportFailed_; }
  // "Export Suggestion…".
  void exportSuggestion();

  QLineEdit* wordField() const { return word_; }
  QLineEdit* spellingField() const { return spelling_; }
  QLineEdit* contextField() const { return context_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* cancelButton() const { return cancel_; }
  QWidget* alert() const { return alert_; }

 private:
  void showExportFailure();

  FileChooser& files_;
  LocalText local_;
  bool exportFailed_ = false;
  QLineEdit* word_ = nullptr;
  QLineEdit* spelling_ = nullptr;
  QLineEdit* context_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* export_ = nullptr;
  QPointer<QWidget> alert_;
};

}  // namespace tumarly
