#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace tumarly {

inline constexpr qreal kSurfaceCornerRadius = 14;

// The panel's content: a rounded, bordered card that draws the logo (decoration only, so it is
// no part of what accessibility reads) and holds the code label and the rows.
class CandidateSurface : public QWidget {
 public:
  explicit CandidateSurface(QWidget* parent = nullptr);

  QColor border;
  QColor background;
  QImage logo;
  QRect logoFrame;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tumarly
