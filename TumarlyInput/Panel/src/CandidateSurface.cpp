/*
 * Paints the panel's card: a rounded rectangle filled with `background` and outlined with
 * `border`, then `logo` scaled into `logoFrame`. `CandidatePanel` sets these four fields and calls
 * `update()` only when the border, background or logo frame changed, so everything drawn here
 * comes from what the panel last stored.
 */
#include "Panel/CandidateSurface.h"

#include <QPainter>
#include <QPainterPath>

namespace tumarly {
namespace {

// The stroke width of the card's outline.
constexpr qreal kBorderWidth = 1;

}  // namespace

CandidateSurface::CandidateSurface(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Leaves what lies outside the rounded card unpainted, so the window's corners can show through.
  setAttribute(Qt::WA_TranslucentBackground);
}

void CandidateSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  // The border lies inside the bounds, as a layer's border does.
  const qreal half = kBorderWidth / 2;
  QPainterPath card;
  // The path is inset by half the stroke so the whole stroke falls inside the widget, with the
  // radius shrunk to match. For a 200x73 surface and a 1-pixel border, the path runs from 0.5 to
  // 199.5 across.
  card.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half),
                      kSurfaceCornerRadius - half, kSurfaceCornerRadius - half);
  painter.fillPath(card, background);
  painter.setPen(QPen(border, kBorderWidth));
  painter.drawPath(card);

  // A null logo or an empty frame draws no logo; the frame is empty when the panel has no logo.
  if (!logo.isNull() && !logoFrame.isEmpty()) {
    // Scaled proportionally into the logo's square, centred.
    QSizeF size = QSizeF(logo.size()).scaled(QSizeF(logoFrame.size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(logoFrame).center());
    painter.drawImage(target, logo);
  }
}

}  // namespace tumarly
