#pragma once

#include <QWidget>
#include <optional>

#include "Candidates/DesktopCandidates.h"
#include "SettingsEditors/LocalText.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tumarly {

class Clipboard;
class FileChooser;

// The Text Conversion page: a passage converted between two scripts by the candidate service,
// its ambiguous spellings counted, the result copied or exported. It keeps nothing.
class TextConverterView final : public QWidget {
  Q_OBJECT

 public:
  // The longest original that can be converted, in UTF-16 code units.
  static constexpr qsizetype kMaxOriginalUnits = 16'384;

  static constexpr const char* kExportName = "Tumarly-Conversion.txt";

  TextConverterView(DesktopCandidates& dictionary, FileChooser& files, Clipboard& clipboard,
                    LocalText local, QWidget* parent);

  // As wide as the settings window lets a page be.
  QSize sizeHint() const override;

  Script source() const { return source_; }
  Script target() const { return target_; }
  void setSource(Script script);
  void setTarget(Script script);
  QString original() const;
  void setOriginal(const QString& text);

  const std::optional<DesktopCandidates::ConvertedText>& output() const { return output_; }
  const std::optional<QString>& feedback() const { return feedback_; }
  bool canConvert() const;

  // The buttons' actions.
  void preview();
  void copyResult();
  void exportText();

  QPlainTextEdit* originalEditor() const { return originalEditor_; }
  QPlainTextEdit* resultView() const { return resultView_; }
  QPushButton* previewButton() const { return previewButton_; }
  QLabel* tooLongText() const { return tooLong_; }
  QLabel* reviewText() const { return review_; }
  QLabel* feedbackText() const { return feedbackLabel_; }

 private:
  void clearResult();
  void refresh();
  void setFeedback(std::optional<QString> feedback);

  DesktopCandidates& dictionary_;
  FileChooser& files_;
  Clipboard& clipboard_;
  LocalText local_;
  Script source_ = Script::cyrillic;
  Script target_ = Script::arabic;
  std::optional<DesktopCandidates::ConvertedText> output_;
  std::optional<QString> feedback_;

  QComboBox* sourcePicker_ = nullptr;
  QComboBox* targetPicker_ = nullptr;
  QPlainTextEdit* originalEditor_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QLabel* tooLong_ = nullptr;
  QGroupBox* resultBox_ = nullptr;
  QPlainTextEdit* resultView_ = nullptr;
  QLabel* review_ = nullptr;
  QWidget* resultActions_ = nullptr;
  QLabel* feedbackLabel_ = nullptr;
};

}  // namespace tumarly
