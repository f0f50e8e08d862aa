#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

namespace tumarly {

// How many texts of one font are kept; past it the font's texts are laid out afresh.
inline constexpr int kCachedTextsPerFont = 256;

// One line of text cut at its tail to a width and laid out once, drawn as
// `QPainter::drawText(rect, text, option)` draws it (same glyphs at the same positions).
class LaidOutLine {
 public:
  // `rightAligned` sets the line against the right edge, else the left; `direction` is the
  // text's own.
  // The text is cut in `font` and laid out in `drawnFont`, the font as a painter holds it; a
  // text `knownToFit` the width is not measured again to be cut.
  LaidOutLine(const QString& text, const QFont& font, const QFont& drawnFont, qreal width,
              bool rightAligned, Qt::LayoutDirection direction, bool knownToFit = false);

  // Draws into `rect` (of the width given above), at its top.
  void draw(QPainter& painter, const QRectF& rect) const;

  const QString& shown() const { return shown_; }

 private:
  QString shown_;
  bool rightAligned_;
  Qt::LayoutDirection direction_;
  // Texts with line breaks or tabs are drawn the ordinary way.
  bool plain_ = true;
  QTextLayout layout_;
  qreal naturalWidth_ = 0;
  qreal height_ = 0;
  qreal advance_ = 0;
};

// The panel's texts measured and laid out, kept between presentations: typing one word shows
// many of the same candidates again, and a moved highlight redraws rows whose texts are unchanged.
class CandidateTextCache {
 public:
  // What `QFontMetricsF(font).horizontalAdvance(text)` gives.
  qreal advance(const QString& text, const QFont& font);

  // The text cut at its tail to `width` in `font` and laid out in `drawnFont`.
  const LaidOutLine& line(const QString& text, const QFont& font, const QFont& drawnFont,
                          qreal width, bool rightAligned, Qt::LayoutDirection direction);

  // Forgets every text (what the user typed stays out of a hidden panel).
  void clear() { fonts_.clear(); }

  // How many texts were measured or laid out since the start: what the cache saved.
  int layouts() const { return layouts_; }

 private:
  struct LineKey {
    QString text;
    qreal width;
    bool rightAligned;
    bool rtl;
    friend bool operator==(const LineKey&, const LineKey&) = default;
    friend size_t qHash(const LineKey& key, size_t seed = 0) {
      return qHashMulti(seed, key.text, key.width, key.rightAligned, key.rtl);
    }
  };
  struct FontTexts {
    QFont font;
    QFont drawn;
    QHash<QString, qreal> advances;
    QHash<LineKey, std::shared_ptr<const LaidOutLine>> lines;
  };

  const FontTexts* find(const QFont& font, const QFont& drawn) const;
  FontTexts& textsOf(const QFont& font, const QFont& drawn);
  // Whether `text` was measured in `font` and is narrower than `width` by a clear margin.
  bool knownToFit(const QString& text, const QFont& font, qreal width) const;

  std::vector<FontTexts> fonts_;
  int layouts_ = 0;
};

}  // namespace tumarly
