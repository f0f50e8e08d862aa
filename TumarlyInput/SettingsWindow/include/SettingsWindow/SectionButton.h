#pragma once

#include <QAbstractButton>

#include "Appearance/DesktopAppearance.h"

namespace tumarly {

// The settings window's flat button of the section bar and of the script row: a rounded card
// filled with selection and edged with accent when selected, surface and line otherwise.
class SectionButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kMinimumHeight = 35;
  static constexpr int kCornerRadius = 8;
  static constexpr int kFontPoints = 13;

  explicit SectionButton(const QString& title, QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  void setSelected(bool selected);
  void setAppearance(const DesktopAppearance& appearance);
  // The section bar lets a long title wrap onto a second line; the script row keeps one.
  void setMaximumLines(int lines);
  int maximumLines() const { return maximumLines_; }
  QFont currentFont() const;
  // The box the text is drawn in.
  QRect textRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return maximumLines_ > 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int flags() const;
  bool keyboardFocus_ = false;

  bool selected_ = false;
  int maximumLines_ = 1;
  DesktopAppearance appearance_;
};

}  // namespace tumarly
