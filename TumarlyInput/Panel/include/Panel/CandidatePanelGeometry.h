#pragma once

#include <QRect>
#include <span>
#include <vector>

namespace tumarly {

// The panel's measures, in logical pixels.
inline constexpr int kPanelLogoSize = 18;
inline constexpr int kPanelMaximumWidth = 440;
inline constexpr int kPanelMinimumVerticalWidth = 238;
inline constexpr int kPanelMinimumHorizontalWidth = 148;
inline constexpr int kPanelCaretGap = 4;
inline constexpr int kPanelRowInset = 7;
inline constexpr int kPanelRowGap = 2;
inline constexpr int kPanelRowsTop = 32;
inline constexpr int kPanelChromeHeight = 37;  // header and margins around the rows
inline constexpr int kPanelLabelHeight = 19;
inline constexpr int kPanelHeaderTop = 8;
inline constexpr int kPanelLogoLeft = 11;
inline constexpr int kRowTextPadding = 37;  // rank column and margins beside a word

// What sizing and placing the panel needs: text advances measured in the panel's fonts and the
// caret and screen in Qt's global coordinates, where y grows downwards.
struct CandidatePanelMeasures {
  bool hasLogo = false;
  qreal codeAdvance = 0;
  std::vector<qreal> wordAdvances;
  bool rtl = false;
  QRect anchor;   // the caret rectangle
  QRect visible;  // the screen's available geometry
  int rowHeight = 0;
};

// The panel's frame on screen and its parts inside it.
struct CandidatePanelGeometry {
  QRect frame;
  bool horizontal = false;
  QRect logo;
  QRect label;
  std::vector<QRect> rows;
};

CandidatePanelGeometry candidatePanelGeometry(const CandidatePanelMeasures& measures);

// A rectangle in the X root window's device pixels on a screen whose top-left corner is `origin`
// and which Qt scales by `ratio`, in Qt's global coordinates: Qt keeps each screen's origin and
// divides the distances from it.
QRect logicalFromDevicePixels(const QRect& device, QPoint origin, qreal ratio);

}  // namespace tumarly
