#pragma once

#include <QAbstractButton>
#include <QFont>

#include "Appearance/DesktopAppearance.h"

namespace tumarly {

// One candidate of the typing trial: its number on a key-coloured badge and the word, marked
// with selection and an accent edge when it is the trial's choice.
class CandidateRow : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kBadgeWidth = 21;
  static constexpr int kBadgeHeight = 20;
  static constexpr int kBadgeRadius = 5;
  static constexpr int kBadgePoints = 11;
  static constexpr int kSpacing = 10;
  static constexpr int kPadding = 8;
  static constexpr int kCornerRadius = 8;

  CandidateRow(int index, const QString& word, QWidget* parent = nullptr);

  int index() const { return index_; }
  void setWord(const QString& word);
  void setWordFont(const QFont& font, int rowHeight);
  void setRightToLeft(bool rtl);
  bool rightToLeft() const { return rtl_; }
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  void setAppearance(const DesktopAppearance& appearance);
  const QFont& wordFont() const { return wordFont_; }

  // Where the word is drawn.
  QRect wordRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int index_;
  QFont wordFont_;
  int rowHeight_ = 34;
  bool rtl_ = false;
  bool selected_ = false;
  DesktopAppearance appearance_;
};

}  // namespace tumarly
