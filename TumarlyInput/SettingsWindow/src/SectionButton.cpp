/*
 * Draws a section button of its own: a rounded box filled and stroked from the palette set by
 * setAppearance, plus centred text. Selection switches the fill, the pen colours and the font
 * weight. Every size is measured in the DemiBold weight, so selecting a button never changes its
 * size. The title can wrap up to maximumLines_ lines, and heightForWidth works out how many lines
 * a given width needs. A focus ring appears only after Tab or Backtab focus.
 */
#include "SettingsWindow/SectionButton.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include "SettingsWindow/TextStyle.h"

namespace tumarly {
namespace {

// Used only for sizeHint's width; the painted text rect and the wrapped sizes use kTightPadding.
constexpr int kHorizontalPadding = 12;
// The least room beside a wrapped title.
constexpr int kTightPadding = 4;
// Applies at the top and bottom, both in the size hints and in the painted text rect.
constexpr int kVerticalPadding = 4;

}  // namespace

SectionButton::SectionButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(title);
  setCheckable(false);
}

void SectionButton::setSelected(bool selected) {
  // Setting the same state again causes no accessibility update, relayout or repaint.
  if (selected == selected_) return;
  selected_ = selected;
  // Read by accessibility as the selected state.
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  updateGeometry();
  update();
}

void SectionButton::setAppearance(const DesktopAppearance& appearance) {
  appearance_ = appearance;
  update();
}

QFont SectionButton::currentFont() const {
  // Selected text paints DemiBold and the rest Medium, while the size hints always measure
  // DemiBold.
  return systemFont(kFontPoints, selected_ ? QFont::DemiBold : QFont::Medium);
}

void SectionButton::setMaximumLines(int lines) {
  // Values below one are clamped; for example 0 or -3 both give one line.
  maximumLines_ = std::max(1, lines);
  updateGeometry();
}

int SectionButton::flags() const {
  // Word wrap is enabled only when more than one line is allowed; the text is centred in either
  // case.
  return Qt::AlignCenter | (maximumLines_ > 1 ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QRect SectionButton::textRect() const {
  // The drawing area is the widget inset by 4 px on every side.
  return rect().adjusted(kTightPadding, kVerticalPadding, -kTightPadding, -kVerticalPadding);
}

QSize SectionButton::sizeHint() const {
  // Measured in the bolder (selected) weight, so choosing a button moves nothing.
  const QFontMetrics metrics(systemFont(kFontPoints, QFont::DemiBold));
  // For example, a title 80 px wide gives 80 + 2·12 = 104 px; the height is never below
  // kMinimumHeight.
  return QSize(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding,
               std::max(kMinimumHeight, metrics.height() + 2 * kVerticalPadding));
}

QSize SectionButton::minimumSizeHint() const {
  const QFontMetrics metrics(systemFont(kFontPoints, QFont::DemiBold));
  // A single-line button can be no narrower than its whole title.
  if (maximumLines_ == 1) return sizeHint();
  // Wrapped, the longest word is the least width.
  int widest = 0;
  for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  // For example, if the widest word is 50 px, the minimum width is 50 + 8 + 2 = 60 px and the
  // height is heightForWidth(60).
  return QSize(widest + 2 * kTightPadding + 2, heightForWidth(widest + 2 * kTightPadding + 2));
}

int SectionButton::heightForWidth(int width) const {
  const QFontMetrics metrics(systemFont(kFontPoints, QFont::DemiBold));
  // The 1000 px height leaves boundingRect unbounded vertically; the width loses both tight
  // paddings and is at least 1.
  const QRect room(0, 0, std::max(1, width - 2 * kTightPadding), 1000);
  // The line count is the wrapped height divided by the line spacing, clamped to between 1 and
  // maximumLines_. For example, a 45 px block with 15 px spacing is 3 lines; with a maximum of 2,
  // the height is 2·15 + 8 = 38 px, or kMinimumHeight if that is larger.
  const int lines =
      std::min(maximumLines_, std::max(1, metrics.boundingRect(room, flags(), text()).height() /
                                              std::max(1, metrics.lineSpacing())));
  return std::max(kMinimumHeight, lines * metrics.lineSpacing() + 2 * kVerticalPadding);
}

void SectionButton::focusInEvent(QFocusEvent* event) {
  // The ring shows where the keyboard is, not where the mouse was.
  keyboardFocus_ =
      event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(event);
}

void SectionButton::focusOutEvent(QFocusEvent* event) {
  // Cleared on focus loss together with the ring; paintEvent also checks hasFocus().
  keyboardFocus_ = false;
  QAbstractButton::focusOutEvent(event);
}

void SectionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Looks up a palette field of the current appearance as a colour.
  const auto color = [this](std::uint32_t TumarlyDesktopPalette::*field) {
    return appearance_.color(field);
  };
  // The half-pixel inset puts the 1 px stroke on pixel centres, inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, kCornerRadius, kCornerRadius);
  painter.fillPath(
      path, color(selected_ ? &TumarlyDesktopPalette::selection : &TumarlyDesktopPalette::surface));
  painter.setPen(
      QPen(color(selected_ ? &TumarlyDesktopPalette::accent : &TumarlyDesktopPalette::line), 1));
  painter.drawPath(path);
  // The ring is 2 px wide and sits 1.5 px inside the border, with a radius one less so it follows
  // the corner.
  if (hasFocus() && keyboardFocus_) {
    painter.setPen(QPen(color(&TumarlyDesktopPalette::accent), 2));
    painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1,
                            kCornerRadius - 1);
  }
  painter.setFont(currentFont());
  painter.setPen(color(selected_ ? &TumarlyDesktopPalette::accent : &TumarlyDesktopPalette::ink));
  // The text is drawn with the same flags that heightForWidth measured with.
  painter.drawText(textRect(), flags(), text());
}

}  // namespace tumarly
