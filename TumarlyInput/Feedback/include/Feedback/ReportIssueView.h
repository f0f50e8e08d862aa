#pragma once

#include <QWidget>

#include "Feedback/ReportIssueCopy.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tumarly {

class IssueReportForm;
class ReportIssueWindow;

// The problem-report form: language and category, the description, exactly what goes with
// it, and Copy and Send. Everything it shows comes from the form state, which it edits as the
// user types; laid out right to left for the Arabic-based form language.
class ReportIssueView final : public QWidget {
  Q_OBJECT

 public:
  // Layout figures, in logical pixels.
  static constexpr int kWidth = 530;
  static constexpr int kPadding = 22;
  static constexpr int kSpacing = 12;
  static constexpr int kLanguagePickerWidth = 132;
  static constexpr int kEditorHeight = 130;
  static constexpr int kEditorCornerRadius = 5;

  // `holder` tells which sends are under way across forms; it may be null in tests of the
  // form alone.
  ReportIssueView(IssueReportForm& form, ReportIssueWindow* holder, QWidget* parent = nullptr);

  IssueReportForm& form() const { return form_; }
  FormLanguage language() const;
  // The form's heading in its language.
  QString title() const;

  // The parts tests look at.
  QLabel* heading() const { return heading_; }
  QComboBox* languagePicker() const { return languagePicker_; }
  QLabel* categoryLabel() const { return categoryLabel_; }
  QComboBox* categoryPicker() const { return categoryPicker_; }
  QLabel* question() const { return question_; }
  QPlainTextEdit* editor() const { return editor_; }
  QLabel* versionLine() const { return versionLine_; }
  QLabel* privacyNote() const { return privacyNote_; }
  QLabel* receiptLine() const { return receiptLine_; }
  QLabel* notice() const { return notice_; }
  QPushButton* copyButton() const { return copyButton_; }
  QPushButton* sendButton() const { return sendButton_; }

  // The version line: "Tumarly <version> · Linux <major> · <script>".
  static QString versionText(const std::string& version, long long osMajor,
                             const std::string& script);

 private:
  void retranslate();
  void refresh();
  void showStoredDraft();
  void draftEdited();
  void send();

  IssueReportForm& form_;
  ReportIssueWindow* holder_;
  bool showingDraft_ = false;
  QLabel* heading_ = nullptr;
  QComboBox* languagePicker_ = nullptr;
  QLabel* categoryLabel_ = nullptr;
  QComboBox* categoryPicker_ = nullptr;
  QLabel* question_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  QLabel* versionLine_ = nullptr;
  QLabel* privacyNote_ = nullptr;
  QLabel* receiptLine_ = nullptr;
  QLabel* notice_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* sendButton_ = nullptr;
};

}  // namespace tumarly
