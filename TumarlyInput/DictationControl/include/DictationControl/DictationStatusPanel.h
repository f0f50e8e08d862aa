#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Appearance/AppearanceMode.h"
#include "DictationControl/DictationStatusView.h"
#include "DictationControl/DictationWaveformView.h"

namespace tumarly {

// The small floating panel near the bottom of the screen that tells what dictation is
// doing: recording with a live meter and the shortcut's keycap, a busy message while the
// worker runs, brief messages for errors and hints. It never takes focus or mouse events: on
// IBus a focus change would end the dictation it shows.
class DictationStatusPanel final : public QWidget, public DictationStatusView {
 public:
  static constexpr int kHeight = 48;
  static constexpr int kBottomMargin = 36;
  static constexpr int kRecordingWidth = 192;
  static constexpr int kMinimumMessageWidth = 192;
  static constexpr int kCornerRadius = 24;
  static constexpr int kMeterIntervalMs = 33;  // 30 readings a second
  static constexpr int kBriefMs = 3500;

  // The symbols from the bundle's Images folder.
  DictationStatusPanel();
  // The symbols from this folder ("<name>.png" each).
  explicit DictationStatusPanel(const QString& symbolFolder);
  ~DictationStatusPanel() override;

  // DictationStatusView
  void setAppearance(AppearanceMode mode) override { appearance_ = mode; }
  void showRecording(const std::string& shortcut, std::function<float()> level) override;
  void showMessage(const std::string& text, std::string_view symbol, bool busy) override;
  void showBriefly(const std::string& text, std::string_view symbol) override;
  void resetContent() override;
  void orderOut() override { hide(); }

  // The screen area the panel stands in (the primary screen's available geometry); nothing
  // when there is no screen. Replaceable for tests.
  std::function<std::optional<QRect>()> visibleFrame;
  // The desktop's accessibility settings, asked at each show. Replaceable for tests.
  std::function<bool()> reducesMotion;
  std::function<bool()> increasesContrast;
  // Whether clear pixels show what lies beneath (else the corners are cut by a mask).
  std::function<bool()> translucentWindowsShow;

  // For tests and the accessibility layer.
  const DictationWaveformView& waveform() const { return *waveform_; }
  QRect keycapGeometry() const;
  QString keycapText() const;
  QRect messageGeometry() const;
  QString messageText() const;
  QRect symbolGeometry() const;
  std::string symbolShown() const { return symbolName_; }
  bool spinnerShown() const;
  bool recordingDotShown() const;
  bool meterRunning() const { return meterTimer_.isActive(); }
  bool dismissalPending() const { return dismissal_.isActive(); }
  QString accessibleText() const;
  QColor textColor() const { return text_; }
  QColor waveformColor() const { return waveform_->tint; }
  bool darkAppearance() const { return dark_; }

 private:
  class Surface;
  class Keycap;
  class Spinner;

  // Places, colours and orders the panel front; false without a screen.
  bool present(int preferredWidth, const QString& accessibilityText);
  void refreshColours();
  QImage tinted(const std::string& symbol) const;

  Surface* surface_;
  QWidget* recordingDot_;
  DictationWaveformView* waveform_;
  Keycap* keycap_;
  Spinner* activity_;
  QLabel* icon_;
  QLabel* message_;
  QTimer meterTimer_;
  QTimer dismissal_;
  std::function<float()> level_;
  std::map<std::string, QImage> symbols_;
  std::string symbolName_;
  AppearanceMode appearance_ = AppearanceMode::system;
  bool dark_ = false;
  QColor text_;
  QFont messageFont_;
};

}  // namespace tumarly
