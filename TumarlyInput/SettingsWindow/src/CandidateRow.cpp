/*
 * A clickable row of the trial's candidate list. It paints a badge numbered index + 1 in the key
 * colours, then the word in a font set from outside, cut to fit and aligned left or right. A
 * selected row gets a rounded fill in selection with an accent edge. Each setter stores its value
 * and repaints; setWordFont also fixes the row's height.
 */
#include "SettingsWindow/CandidateRow.h"

#include <QPainter>
#include <QPainterPath>

#include "SettingsWindow/TextStyle.h"

namespace tumarly {

// index_ is zero-based while the badge and the accessible name count from one: index 2 with
// "kitap" reads "3. kitap".
CandidateRow::CandidateRow(int index, const QString& word, QWidget* parent)
    : QAbstractButton(parent), index_(index) {
  setText(word);
  setCursor(Qt::PointingHandCursor);
  // Clicking a row does not move keyboard focus to it.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(QString::number(index + 1) + QStringLiteral(". ") + word);
}

void CandidateRow::setWord(const QString& word) {
  setText(word);
  setAccessibleName(QString::number(index_ + 1) + QStringLiteral(". ") + word);
  update();
}

void CandidateRow::setWordFont(const QFont& font, int rowHeight) {
  wordFont_ = font;
  rowHeight_ = rowHeight;
  // The fixed height makes the layout give every row exactly rowHeight. updateGeometry tells the
  // layout the size hint changed.
  setFixedHeight(rowHeight);
  updateGeometry();
  update();
}

void CandidateRow::setRightToLeft(bool rtl) {
  rtl_ = rtl;
  update();
}

void CandidateRow::setSelected(bool selected) {
  selected_ = selected;
  // Only the selected row carries the "selected" description for screen readers.
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  update();
}

void CandidateRow::setAppearance(const DesktopAppearance& appearance) {
  appearance_ = appearance;
  update();
}

// The word box starts after the padding, the badge and the spacing, and keeps padding on the
// right. The width is clamped at zero, so a row narrower than those fixed parts gets an empty box
// rather than a negative one.
QRect CandidateRow::wordRect() const {
  const int start = kPadding + kBadgeWidth + kSpacing;
  return QRect(start, 0, std::max(0, width() - start - kPadding), height());
}

// Asks for the whole, uncut word plus the fixed parts, at the stored row height.
QSize CandidateRow::sizeHint() const {
  const QFontMetrics metrics(wordFont_);
  return QSize(kPadding * 2 + kBadgeWidth + kSpacing + metrics.horizontalAdvance(text()),
               rowHeight_);
}

void CandidateRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto color = [this](std::uint32_t TumarlyDesktopPalette::*field) {
    return appearance_.color(field);
  };
  if (selected_) {
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel edge inside the widget so it is not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                        kCornerRadius);
    painter.fillPath(path, color(&TumarlyDesktopPalette::selection));
    painter.setPen(QPen(color(&TumarlyDesktopPalette::accent), 1));
    painter.drawPath(path);
  }
  // The badge, then the word in the remaining width.
  const QRectF badge(kPadding, (height() - kBadgeHeight) / 2.0, kBadgeWidth, kBadgeHeight);
  QPainterPath badgePath;
  badgePath.addRoundedRect(badge, kBadgeRadius, kBadgeRadius);
  painter.fillPath(badgePath, color(&TumarlyDesktopPalette::key));
  painter.setPen(color(&TumarlyDesktopPalette::keyInk));
  painter.setFont(monospacedFont(kBadgePoints, QFont::DemiBold));
  painter.drawText(badge, Qt::AlignCenter, QString::number(index_ + 1));

  painter.setFont(wordFont_);
  painter.setPen(color(&TumarlyDesktopPalette::ink));
  // For right-to-left words, AlignAbsolute makes "right" mean the physical right whatever the
  // layout direction is.
  const int align = Qt::AlignVCenter | Qt::TextSingleLine |
                    (rtl_ ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeft);
  const QFontMetrics metrics(wordFont_);
  const QRect room = wordRect();
  // The word is cut with an ellipsis to the box's width.
  painter.drawText(room, align, metrics.elidedText(text(), Qt::ElideRight, room.width()));
}

}  // namespace tumarly
