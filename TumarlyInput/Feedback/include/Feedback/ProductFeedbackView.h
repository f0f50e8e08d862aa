#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "Feedback/ProductFeedbackCopy.h"

class QCheckBox;
class QDialog;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace tumarly {

class DesktopOnline;
class FileChooser;
class ProductMetrics;
class SettingsModel;

// The Product Improvement page: taking part in the usage counters and sharing them, each
// confirmed first and stopped at once; the report exactly as it would leave the machine, its
// export and an immediate send; how the last upload went; and the problem-report window.
class ProductFeedbackView final : public QWidget {
  Q_OBJECT

 public:
  // Layout figures, in logical pixels.
  static constexpr int kSpacing = 14;
  static constexpr int kGroupSpacing = 12;
  static constexpr int kGroupPadding = 9;
  static constexpr int kSheetWidth = 580;
  static constexpr int kSheetHeight = 260;
  static constexpr int kSheetPadding = 22;
  static constexpr int kSheetSpacing = 12;

  struct Services {
    ProductMetrics* metrics = nullptr;
    DesktopOnline* online = nullptr;
    FileChooser* fileChooser = nullptr;
    // Opens the problem-report window; the program's shared one when unset.
    std::function<void()> openReport;
    // The host the summaries go to; the service's build setting when empty.
    QString host;
  };

  // The settings window's page factory.
  static QWidget* page(SettingsModel& model, QWidget* parent);

  explicit ProductFeedbackView(Services services, QWidget* parent = nullptr);

  // What the switches show; read from the store once, then changed together with it.
  bool enabled() const { return enabled_; }
  bool sharing() const { return sharing_; }

  // The user flips a switch.
  void changeParticipation(bool value);
  void changeSharing(bool value);
  void showReport();
  void exportReport();

  // The delivery status text for the service client's state now.
  QString deliveryText() const;

  // The parts tests look at.
  QPushButton* problemButton() const { return problemButton_; }
  QCheckBox* participationSwitch() const { return participation_; }
  QLabel* participationNote() const { return participationNote_; }
  QCheckBox* sharingSwitch() const { return sharingSwitch_; }
  QLabel* sharingNote() const { return sharingNote_; }
  QPushButton* previewButton() const { return previewButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QWidget* sendRow() const { return sendRow_; }
  QPushButton* sendButton() const { return sendButton_; }
  QLabel* deliveryStatus() const { return deliveryStatus_; }
  // The alert or sheet that is open now, if any.
  QMessageBox* alert() const;
  QDialog* reportSheet() const;

 private:
  void refresh();
  // Stops an upload under way and shows no delivery state.
  void stopDelivery();

  Services services_;
  ProductFeedbackCopy copy_;
  bool enabled_ = false;
  bool sharing_ = false;
  QPushButton* problemButton_ = nullptr;
  QCheckBox* participation_ = nullptr;
  QLabel* participationNote_ = nullptr;
  QCheckBox* sharingSwitch_ = nullptr;
  QLabel* sharingNote_ = nullptr;
  QWidget* reportRow_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QWidget* sendRow_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  QLabel* deliveryStatus_ = nullptr;
  QPointer<QMessageBox> alert_;
  QPointer<QDialog> sheet_;
};

}  // namespace tumarly
