#include "Panel/CandidatePanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tumarly {
namespace {

constexpr int kHeaderLabelGap = 9;   // between logo and code
constexpr int kHeaderBareStart = 2;  // code start without a logo
constexpr int kHeaderTrailing = 14 + 4;
constexpr int kLabelLeftMargin = 7;

int rightEdge(const QRect& r) { return r.x() + r.width(); }
int bottomEdge(const QRect& r) { return r.y() + r.height(); }

}  // namespace

CandidatePanelGeometry candidatePanelGeometry(const CandidatePanelMeasures& m) {
  CandidatePanelGeometry g;
  const int count = int(m.wordAdvances.size());

  // 1. Header.
  const int logoSize = m.hasLogo ? kPanelLogoSize : 0;
  const int labelStart = logoSize == 0 ? kHeaderBareStart : logoSize + kHeaderLabelGap;
  const int headerWidth = int(std::ceil(labelStart + m.codeAdvance + kHeaderTrailing));

  // 2. Row widths.
  std::vector<int> widths;
  widths.reserve(m.wordAdvances.size());
  for (qreal advance : m.wordAdvances) widths.push_back(int(std::ceil(advance)) + kRowTextPadding);

  // 3. Vertical and horizontal widths.
  int verticalWidth = std::max(kPanelMinimumVerticalWidth, headerWidth);
  for (int w : widths) verticalWidth = std::max(verticalWidth, w + 2 * kPanelRowInset);
  int horizontalWidth = 2 * kPanelRowInset + std::accumulate(widths.begin(), widths.end(), 0) +
                        kPanelRowGap * std::max(count - 1, 0);
  horizontalWidth = std::max({horizontalWidth, headerWidth, kPanelMinimumHorizontalWidth});

  // 4. Limits: the screen and the room beside the caret in the writing direction.
  const int maximumWidth = std::min(m.visible.width(), kPanelMaximumWidth);
  const int room =
      m.rtl ? rightEdge(m.anchor) - m.visible.x() : rightEdge(m.visible) - m.anchor.x();

  // 5. One line when it fits.
  g.horizontal = horizontalWidth <= maximumWidth && horizontalWidth <= room;
  const int width = std::min(g.horizontal ? horizontalWidth : verticalWidth, maximumWidth);
  const int height = (m.rowHeight + kPanelRowGap) * (g.horizontal ? 1 : count) + kPanelChromeHeight;

  // 6. Below the caret; above the line when that would leave the screen, never past its top, and
  // in the end never past its bottom. (Screen y grows downwards here.)
  int top = bottomEdge(m.anchor) + kPanelCaretGap;
  if (top + height > bottomEdge(m.visible)) {
    top = std::max(m.visible.y(), m.anchor.y() - kPanelCaretGap - height);
    top = std::min(top, bottomEdge(m.visible) - height);
  }

  // 7. Aligned with the caret's leading edge, then kept on the screen.
  int left = m.rtl ? rightEdge(m.anchor) - width : m.anchor.x();
  left = std::max(left, m.visible.x());
  left = std::min(left, rightEdge(m.visible) - width);
  g.frame = QRect(left, top, width, height);

  // 11. Header.
  g.logo = QRect(kPanelLogoLeft, kPanelHeaderTop, logoSize, logoSize);
  g.label = QRect(labelStart + kLabelLeftMargin, kPanelHeaderTop,
                  std::max(width - 2 * kPanelRowInset - labelStart, 0), kPanelLabelHeight);

  // 12. Rows.
  g.rows.reserve(widths.size());
  int x = m.rtl ? width - kPanelRowInset : kPanelRowInset;
  for (int i = 0; i < count; ++i) {
    if (g.horizontal) {
      const int w = widths[i];
      g.rows.emplace_back(m.rtl ? x - w : x, kPanelRowsTop, w, m.rowHeight);
      x += m.rtl ? -(w + kPanelRowGap) : w + kPanelRowGap;
    } else {
      g.rows.emplace_back(kPanelRowInset, kPanelRowsTop + (m.rowHeight + kPanelRowGap) * i,
                          width - 2 * kPanelRowInset, m.rowHeight);
    }
  }
  return g;
}

QRect logicalFromDevicePixels(const QRect& device, QPoint origin, qreal ratio) {
  if (ratio <= 0) return device;
  const QPointF topLeft = QPointF(origin) + QPointF(device.topLeft() - origin) / ratio;
  const QSizeF size = QSizeF(device.size()) / ratio;
  return QRectF(topLeft, size).toAlignedRect();
}

}  // namespace tumarly
