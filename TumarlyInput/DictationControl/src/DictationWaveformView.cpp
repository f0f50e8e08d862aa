/*
 * Draws a scrolling bar meter of microphone levels. waveformLevel maps an RMS reading onto 0..1 on
 * a decibel scale. append smooths that value into envelope_, rising faster than it falls, drops
 * the oldest bar and adds the newest at the right. draw paints one rounded bar per level, with the
 * middle bars taller and opacity growing toward the right. reset either zeroes the bars or loads
 * kStillPattern, and always zeroes the envelope.
 */
#include "DictationControl/DictationWaveformView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tumarly {
namespace {

constexpr double kQuietestRms = 0.00001;
constexpr double kFloorOffsetDb = 65;  // -65 dB sits at the bottom of the scale
constexpr double kNotFiniteDb = -35;   // what a reading that is not finite counts as, offset
constexpr double kRangeDb = 43;
constexpr double kRise = 0.74;
constexpr double kFall = 0.4;

}  // namespace

double waveformLevel(float rms) {
  // For example, rms 0.01 gives -40 dB + 65 = 25, so the level is 25/43 ≈ 0.58. Rms 0 is raised to
  // 1e-5, giving -100 + 65 = -35, and that clamps to 0, the same as a non-finite reading.
  const double d = std::isfinite(rms)
                       ? 20 * std::log10(std::max(double(rms), kQuietestRms)) + kFloorOffsetDb
                       : kNotFiniteDb;
  return std::clamp(d / kRangeDb, 0.0, 1.0);
}

DictationWaveformView::DictationWaveformView(QWidget* parent)
    : QWidget(parent), levels_(kBarCount, 0.0) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  // The tint is read from the palette once, at construction.
  tint = palette().color(QPalette::WindowText);
}

void DictationWaveformView::reset(bool still) {
  if (still) {
    levels_.assign(kStillPattern.begin(), kStillPattern.end());
  } else {
    levels_.assign(levels_.size(), 0.0);
  }
  envelope_ = 0;
  update();
}

void DictationWaveformView::append(float rms) {
  const double v = waveformLevel(rms);
  // For example, from envelope 0 a reading of 1 moves it to 0.74, and a following reading of 0
  // brings it down by 0.4 × 0.74 to 0.444.
  envelope_ += (v > envelope_ ? kRise : kFall) * (v - envelope_);
  // Removing one bar before adding one keeps the bar count unchanged.
  if (!levels_.empty()) levels_.erase(levels_.begin());
  levels_.push_back(envelope_);
  update();
}

void DictationWaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(painter);
}

void DictationWaveformView::draw(QPainter& painter) const {
  const std::size_t n = levels_.size();
  if (n == 0) return;
  const double w = width();
  const double h = height();
  const double step = w / double(n);
  // Each bar takes 55% of its slot, capped at 2.75 px. A widget with no width gives a zero width
  // and nothing is drawn.
  const double barWidth = std::min(step * 0.55, 2.75);
  if (barWidth <= 0) return;
  const double radius = barWidth / 2;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (std::size_t i = 0; i < n; ++i) {
    const double p = n > 1 ? double(i) / double(n - 1) : 0.0;
    const double level = levels_[i];
    // The sine scales the middle bars to the full h − 4 and the end bars to 57%. The +3 keeps a
    // silent bar visible. With h 24, level 0.5 and p 0.5: 0.5 × 20 × 1 + 3 = 13.
    const double barHeight = level * (h - 4) * (0.57 + 0.43 * std::sin(p * std::numbers::pi)) + 3;
    const double x = step * (double(i) + 0.5) - radius;
    const double y = (h - barHeight) / 2;
    QColor fill = tint;
    // Alpha is at least 0.45 and follows whichever is larger of the level and the position.
    fill.setAlphaF(float(std::min(1.0, 0.45 + 0.55 * std::max(level, p))));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(x, y, barWidth, barHeight), radius, radius);
    painter.fillPath(bar, fill);
  }
}

}  // namespace tumarly
