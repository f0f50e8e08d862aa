#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>
#include <array>
#include <vector>

namespace tumarly {

// The live level meter of a recording: fifteen bars, oldest at the left.
class DictationWaveformView : public QWidget {
 public:
  static constexpr int kBarCount = 15;
  // Shown when motion is reduced.
  static constexpr std::array<double, kBarCount> kStillPattern = {
      0.09, 0.18, 0.31, 0.23, 0.55, 0.79, 0.48, 0.94, 0.66, 0.42, 0.62, 0.35, 0.22, 0.31, 0.14};

  explicit DictationWaveformView(QWidget* parent = nullptr);

  // The still pattern, or all bars at rest.
  void reset(bool still);
  // One level reading (RMS of a block): the envelope follows it in decibels.
  void append(float rms);

  // The bars, drawn into a painter over the view's own rectangle.
  void draw(QPainter& painter) const;

  const std::vector<double>& levels() const { return levels_; }
  double envelope() const { return envelope_; }
  QColor tint;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<double> levels_;
  double envelope_ = 0;
};

// The level of an RMS reading on the meter's scale: its decibels from -65 to -22 mapped to
// 0...1; a reading that is not finite counts as -100 dB.
double waveformLevel(float rms);

}  // namespace tumarly
