#pragma once

#include <QWidget>
#include <vector>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tumarly {

class SettingsModel;
class SectionButton;
class SegmentedControl;
class CandidateRow;

// The General section: the input script, the typing trial with its candidates and font,
// the appearance and local learning. Keeps no state: everything is the model's.
class GeneralPage : public QWidget {
  Q_OBJECT

 public:
  // Layout figures, in logical pixels.
  static constexpr int kGroupSpacing = 20;
  static constexpr int kCandidateColumnWidth = 236;
  // The output's font is the typeface's size plus this; its least height the row's plus this.
  static constexpr int kOutputSizeExtra = 7;
  static constexpr int kOutputHeightExtra = 8;
  static constexpr int kLiteralOutputPoints = 24;
  static constexpr int kOutputMaximumLines = 2;
  // The trial shows at most this many candidates.
  static constexpr int kMaximumCandidates = 5;

  explicit GeneralPage(SettingsModel& model, QWidget* parent = nullptr);

  // The controls, for tests and for the window's own use.
  SectionButton* scriptButton(int index) const { return scriptButtons_.at(index); }
  QComboBox* fontPicker() const { return fontPicker_; }
  QLineEdit* trialField() const { return field_; }
  QLabel* output() const { return output_; }
  QWidget* candidateColumn() const { return candidateColumn_; }
  std::vector<CandidateRow*> candidateRows() const;
  SegmentedControl* appearanceControl() const { return appearance_; }
  QCheckBox* learningToggle() const { return learning_; }
  QPushButton* clearButton() const { return clear_; }
  SegmentedControl* scopeControl() const { return scope_; }
  SegmentedControl* thresholdControl() const { return threshold_; }
  QLabel* previewCaption() const { return previewCaption_; }
  QWidget* scopeRow() const { return scopeRow_; }
  QWidget* thresholdRow() const { return thresholdRow_; }

 private:
  void showPreferences();
  void showTrial();
  void showCandidates();
  void applyAppearance();

  SettingsModel& model_;
  std::vector<SectionButton*> scriptButtons_;
  QLabel* trialHeading_ = nullptr;
  QComboBox* fontPicker_ = nullptr;
  QLineEdit* field_ = nullptr;
  QLabel* output_ = nullptr;
  QWidget* trialCard_ = nullptr;
  QWidget* candidateColumn_ = nullptr;
  QWidget* candidateList_ = nullptr;
  std::vector<CandidateRow*> rows_;
  SegmentedControl* appearance_ = nullptr;
  QCheckBox* learning_ = nullptr;
  QPushButton* clear_ = nullptr;
  QWidget* scopeRow_ = nullptr;
  SegmentedControl* scope_ = nullptr;
  QWidget* thresholdRow_ = nullptr;
  SegmentedControl* threshold_ = nullptr;
  QLabel* previewCaption_ = nullptr;
  std::vector<QLabel*> mutedLabels_;
};

}  // namespace tumarly
