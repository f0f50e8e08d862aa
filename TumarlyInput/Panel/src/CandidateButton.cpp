/*
 * Draws one candidate row and presents it to accessibility as a pressable, selectable button that
 * never takes focus. The first row constructed installs a process-wide accessibility factory. That
 * factory wraps each CandidateButton in an interface that reports the row's selection and offers a
 * press action that clicks it. setSelected notifies accessibility at once but defers the repaint
 * to a queued applySelection. paintEvent draws the fill, rank and word through the shared text
 * cache, in palette colours or, under high contrast, system colours.
 */
#include "Panel/CandidateButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace tumarly {
namespace {

// Row metrics in logical pixels; for example a 200-pixel row leaves the word 200 - 16 - 19 = 165
// pixels.
constexpr int kRankWidth = 19;
constexpr int kRankInset = 8;
constexpr int kWordLeftToRight = 27;
constexpr int kWordRightToLeft = 8;
constexpr int kWordSideMargins = 16;
constexpr qreal kSelectionRadius = 8;
constexpr qreal kSelectionInset = 0.5;
constexpr int kWordFontSize = 17;
constexpr int kRankFontSize = 11;

QColor systemColor(QPalette::ColorRole role) {
  return QGuiApplication::palette().color(QPalette::Active, role);
}

// A rectangle inset from above and below so that one line of the font sits in its middle.
QRectF centredLine(QRectF rect, const QFont& font) {
  // Example: a font height of 20.3 gives ceil 21 + 2 = 23, so a 36-pixel row is inset 6.5 above
  // and below; the max keeps a short row from being inverted.
  const qreal lineHeight = std::ceil(QFontMetricsF(font).height()) + 2;
  const qreal inset = std::max((rect.height() - lineHeight) / 2, qreal(0));
  return rect.adjusted(0, inset, 0, -inset);
}

void drawLine(QPainter& painter, CandidateTextCache& texts, const QRectF& rect, const QString& text,
              const QFont& font, Qt::Alignment alignment, Qt::LayoutDirection direction) {
  // The font is set first so that painter.font() is the font as the painter resolves it; the cache
  // cuts the text in `font` but lays it out in that drawn font.
  painter.setFont(font);
  texts.line(text, font, painter.font(), rect.width(), alignment == Qt::AlignRight, direction)
      .draw(painter, rect);
}

// What accessibility sees of a row: a button that can be pressed, with its selection.
class AccessibleCandidateButton : public QAccessibleWidget {
 public:
  explicit AccessibleCandidateButton(CandidateButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // Rows use Qt::NoFocus, so they are reported as not focusable; selection comes from the
    // button's own flag, not from a checked state.
    state.focusable = false;
    state.selectable = true;
    state.selected = button()->selected();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // Any other action name is ignored.
    if (action == pressAction()) button()->click();
  }

 private:
  CandidateButton* button() const { return static_cast<CandidateButton*>(widget()); }
};

QAccessibleInterface* candidateButtonAccessible(const QString& className, QObject* object) {
  // Returning null for other classes leaves them to Qt's other accessibility factories.
  if (className != QLatin1String(CandidateButton::staticMetaObject.className())) return nullptr;
  auto* button = qobject_cast<CandidateButton*>(object);
  return button != nullptr ? new AccessibleCandidateButton(button) : nullptr;
}

}  // namespace

CandidateButton::CandidateButton(QWidget* parent) : QAbstractButton(parent) {
  // The function-local static runs its lambda on the first construction only, so the factory is
  // installed once however many rows are made.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(candidateButtonAccessible);
    return true;
  }();
  (void)factoryInstalled;
  setFocusPolicy(Qt::NoFocus);
  wordFont = QGuiApplication::font();
  wordFont.setPixelSize(kWordFontSize);
  wordFont.setWeight(QFont::Medium);
  rankFont = QGuiApplication::font();
  rankFont.setPixelSize(kRankFontSize);
  rankFont.setWeight(QFont::DemiBold);
}

void CandidateButton::setSelected(bool selected) {
  // An unchanged state neither queues a check nor sends an accessibility event.
  if (selected == selected_) return;
  selected_ = selected;
  // At most one check is queued at a time; later changes only update selected_, and the check
  // compares the final state, so false→true→false before the event loop runs causes no repaint.
  if (!selectionCheckQueued_) {
    selectionCheckQueued_ = true;
    QMetaObject::invokeMethod(this, &CandidateButton::applySelection, Qt::QueuedConnection);
  }
  QAccessible::State changes;
  changes.selected = true;
  QAccessibleStateChangeEvent event(this, changes);
  QAccessible::updateAccessibility(&event);
}

void CandidateButton::applySelection() {
  // Cleared first so that a later setSelected can queue a fresh check.
  selectionCheckQueued_ = false;
  if (selected_ != checkedSelected_) update();
  checkedSelected_ = selected_;
}

void CandidateButton::showWord(int newRank, const QString& word, bool newRtl,
                               const TumarlyDesktopPalette& newPalette, bool newHighContrast,
                               const QFont& newWordFont) {
  // Re-laying out the same words leaves every unchanged row unpainted.
  if (rank == newRank && text() == word && rtl == newRtl && palette == newPalette &&
      highContrast == newHighContrast && wordFont == newWordFont) {
    return;
  }
  rank = newRank;
  setText(word);
  rtl = newRtl;
  palette = newPalette;
  highContrast = newHighContrast;
  wordFont = newWordFont;
  update();
}

QColor CandidateButton::textColor() const {
  if (highContrast)
    return systemColor(selected_ ? QPalette::HighlightedText : QPalette::WindowText);
  return paletteColor(selected_ ? palette.accent : palette.ink);
}

QColor CandidateButton::selectionFill() const {
  return highContrast ? systemColor(QPalette::Highlight) : paletteColor(palette.selection);
}

QColor CandidateButton::rankColor() const {
  return highContrast ? textColor() : paletteColor(palette.muted);
}

QRectF CandidateButton::rankRect() const {
  // Right-to-left rows put the rank at the right edge; a 200-pixel row gives x = 200 - 8 - 19 =
  // 173.
  const qreal x = rtl ? width() - kRankInset - kRankWidth : kRankInset;
  return centredLine(QRectF(x, 0, kRankWidth, height()), rankFont);
}

QRectF CandidateButton::wordRect() const {
  const qreal x = rtl ? kWordRightToLeft : kWordLeftToRight;
  // Clamped at zero so that a row narrower than its margins gets an empty word rectangle, not a
  // negative width.
  const qreal w = std::max(width() - kWordSideMargins - kRankWidth, 0);
  return centredLine(QRectF(x, 0, w, height()), wordFont);
}

void CandidateButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // 2. Selection fill.
  if (selected_) {
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()).adjusted(kSelectionInset, kSelectionInset, -kSelectionInset,
                                                -kSelectionInset),
                        kSelectionRadius, kSelectionRadius);
    painter.fillPath(fill, selectionFill());
  }

  // 3. Rank, always written left to right.
  painter.setPen(rankColor());
  drawLine(painter, *texts, rankRect(), QString::number(rank), rankFont,
           rtl ? Qt::AlignRight : Qt::AlignLeft, Qt::LeftToRight);

  // 4. Word, in the script's direction.
  painter.setPen(textColor());
  drawLine(painter, *texts, wordRect(), text(), wordFont, rtl ? Qt::AlignRight : Qt::AlignLeft,
           rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace tumarly
