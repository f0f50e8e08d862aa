/*
 * Measures and lays out candidate texts once and hands the results back on later requests.
 * `advance()` memoises horizontal advances for a font. `line()` builds a `LaidOutLine`, eliding it
 * to a width unless a cached advance already shows that the text fits, and caches it by text,
 * width, alignment and direction. Caches are kept per pair of measuring and drawing fonts, and
 * each one is emptied all at once when it reaches `kCachedTextsPerFont` entries. `layouts_` counts
 * every measurement or layout made on a cache miss.
 */
#include "Panel/CandidateTextCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace tumarly {
namespace {

// A line of unbounded width: the text is never wrapped, only cut by the caller's elision.
constexpr qreal kUnboundedLineWidth = 0x01000000;
// How much narrower than its room a measured text must be to be taken as fitting without being
// measured again: more than the rounding between the measures Qt compares.
constexpr qreal kFitMargin = 1;

// Left-aligned, never wrapped, in the given direction; used for the one line a plain text gets.
QTextOption drawnOption(Qt::LayoutDirection direction) {
  QTextOption option(Qt::AlignLeft);
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::NoWrap);
  return option;
}

// False when the text holds a carriage return, line feed, tab or U+009C. Such texts skip the
// prebuilt line and are drawn by `QPainter::drawText`.
bool layoutDrawsAsPainter(const QString& text) {
  return std::none_of(text.begin(), text.end(), [](QChar c) {
    return c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(ushort(0x9c));
  });
}

}  // namespace

// The text is elided using the metrics of `font` but laid out in `drawnFont`. When `knownToFit` is
// true, the text is kept whole without measuring.
LaidOutLine::LaidOutLine(const QString& text, const QFont& font, const QFont& drawnFont,
                         qreal width, bool rightAligned, Qt::LayoutDirection direction,
                         bool knownToFit)
    : shown_(knownToFit ? text : QFontMetricsF(font).elidedText(text, Qt::ElideRight, width)),
      rightAligned_(rightAligned),
      direction_(direction),
      plain_(layoutDrawsAsPainter(shown_)),
      layout_(shown_, drawnFont) {
  // Texts drawn through `drawText`, and empty texts, get no layout; their widths stay as
  // initialised.
  if (!plain_ || shown_.isEmpty()) return;
  layout_.setTextOption(drawnOption(direction));
  layout_.setCacheEnabled(true);
  layout_.beginLayout();
  QTextLine line = layout_.createLine();
  line.setLineWidth(kUnboundedLineWidth);
  line.setPosition(QPointF(0, 0));
  layout_.endLayout();
  // `naturalWidth_` and `height_` bound the drawn text for the clipping test in `draw()`;
  // `advance_` places a right-aligned line.
  naturalWidth_ = line.naturalTextWidth();
  height_ = line.ascent() + line.descent();
  advance_ = line.horizontalAdvance();
}

void LaidOutLine::draw(QPainter& painter, const QRectF& rect) const {
  if (shown_.isEmpty()) return;
  const bool rightAligned = rightAligned_;
  // Laid out by the painter on every draw, aligned within the rectangle and unwrapped.
  if (!plain_) {
    QTextOption option((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                       Qt::AlignTop);
    option.setTextDirection(direction_);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(rect, shown_, option);
    return;
  }
  // Where the laid-out text falls. Clipping is set only when that overruns the rectangle: a
  // 120-wide text in a 100-wide rectangle is clipped, while a 60-wide one is drawn without
  // touching the clip.
  const QRectF bounds(rect.x() + (rightAligned ? rect.width() - naturalWidth_ : 0), rect.y(),
                      naturalWidth_, height_);
  const bool clip = !rect.contains(bounds);
  if (clip) {
    // Saved and restored around the clip so it does not narrow later drawing with the same
    // painter.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
  }
  // Right alignment puts the end of the advance at the rectangle's right edge: a width of 100 and
  // an advance of 60 start the line at 40.
  const qreal x = rightAligned ? rect.width() - advance_ : 0;
  layout_.lineAt(0).draw(&painter, QPointF(rect.x() + x, rect.y()));
  if (clip) painter.restore();
}

// A linear search; a font pair matches only when both fonts compare equal.
const CandidateTextCache::FontTexts* CandidateTextCache::find(const QFont& font,
                                                              const QFont& drawn) const {
  for (const FontTexts& texts : fonts_) {
    if (texts.font == font && texts.drawn == drawn) return &texts;
  }
  return nullptr;
}

// Returns the existing entry for the pair, or appends an empty one.
CandidateTextCache::FontTexts& CandidateTextCache::textsOf(const QFont& font, const QFont& drawn) {
  if (const FontTexts* texts = find(font, drawn)) return const_cast<FontTexts&>(*texts);
  fonts_.push_back({font, drawn, {}, {}});
  return fonts_.back();
}

// Advances are stored under a pair made of the same font twice, which `knownToFit()` looks up the
// same way.
qreal CandidateTextCache::advance(const QString& text, const QFont& font) {
  FontTexts& texts = textsOf(font, font);
  if (const auto found = texts.advances.constFind(text); found != texts.advances.cend())
    return *found;
  // A full cache is dropped whole rather than losing one entry, which keeps it within
  // `kCachedTextsPerFont` without tracking use.
  if (texts.advances.size() >= kCachedTextsPerFont) texts.advances.clear();
  ++layouts_;
  const qreal measured = QFontMetricsF(font).horizontalAdvance(text);
  texts.advances.insert(text, measured);
  return measured;
}

// Never measures: it answers from an advance already cached, and false otherwise. The advance must
// be more than `kFitMargin` narrower than the room. An advance of 80 fits in 82 but not in 81.
bool CandidateTextCache::knownToFit(const QString& text, const QFont& font, qreal width) const {
  // A text with several variants or line breaks is cut by its own rules.
  if (!layoutDrawsAsPainter(text)) return false;
  const FontTexts* texts = find(font, font);
  if (texts == nullptr) return false;
  const auto found = texts->advances.constFind(text);
  return found != texts->advances.cend() && *found + kFitMargin < width;
}

const LaidOutLine& CandidateTextCache::line(const QString& text, const QFont& font,
                                            const QFont& drawnFont, qreal width, bool rightAligned,
                                            Qt::LayoutDirection direction) {
  FontTexts& texts = textsOf(font, drawnFont);
  // Lines differ by width, alignment and direction as well as by text, since each changes the
  // elision or placement.
  const LineKey key{text, width, rightAligned, direction == Qt::RightToLeft};
  if (const auto found = texts.lines.constFind(key); found != texts.lines.cend()) return **found;
  if (texts.lines.size() >= kCachedTextsPerFont) texts.lines.clear();
  ++layouts_;
  // Fit is checked before construction, so a text whose cached advance fits skips the elision
  // measure.
  auto made = std::make_shared<const LaidOutLine>(text, font, drawnFont, width, rightAligned,
                                                  direction, knownToFit(text, font, width));
  texts.lines.insert(key, made);
  return *made;
}

}  // namespace tumarly
