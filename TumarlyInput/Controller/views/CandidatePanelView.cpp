/*
 * Adapts the platform's candidate requests to a Qt CandidatePanel that the view owns. layout turns
 * the UTF-16 words and codes into QStrings and the platform rectangles into whole-pixel QRects,
 * wraps the selection callback, and hands everything to the panel in one call. The other methods
 * pass showing, marking, hiding and queries straight through to the panel. desktopScreens reports,
 * for each Qt screen, its full and its available geometry in the platform's rectangle type.
 */
#include "Controller/CandidatePanelView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "Appearance/CandidateTypeface.h"
#include "Panel/CandidatePanel.h"

namespace tumarly {
namespace {

// toAlignedRect gives the smallest whole-pixel rectangle that covers the fractional one. For
// example, x 10.5 with width 20 spans 10.5 to 30.5, so it becomes x 10 with width 21.
QRect toQRect(const platform::Rect& rect) {
  return QRectF(rect.x, rect.y, rect.width, rect.height).toAlignedRect();
}

platform::Rect fromQRect(const QRect& rect) {
  return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

}  // namespace

CandidatePanelView::CandidatePanelView() : panel_(std::make_unique<CandidatePanel>()) {}

CandidatePanelView::~CandidatePanelView() = default;

void CandidatePanelView::layout(const CandidateLayout& request) {
  QStringList words;
  for (const std::u16string& word : request.words) {
    words.append(QString::fromUtf16(word.data(), qsizetype(word.size())));
  }
  std::function<void(int)> onSelect;
  if (request.onSelect) {
    // The panel reports rows as int, and a negative index is dropped here, so the caller only ever
    // receives non-negative indices as size_t. When the request carries no callback, onSelect
    // stays empty.
    onSelect = [select = request.onSelect](int index) {
      if (index >= 0) select(static_cast<std::size_t>(index));
    };
  }
  panel_->layout(words, QString::fromUtf16(request.codes.data(), qsizetype(request.codes.size())),
                 request.rtl, toQRect(request.anchor), toQRect(request.visible), request.appearance,
                 // The typeface's own font when it registered, else the desktop's font of its size.
                 request.typeface.wordFont(), request.typeface.row().rowHeight,
                 std::move(onSelect));
}

void CandidatePanelView::orderFront() { panel_->orderFront(); }

void CandidatePanelView::markRows(std::size_t selected) {
  // The size_t row is narrowed to int, the type the panel counts rows in.
  panel_->markSelected(static_cast<int>(selected));
}

void CandidatePanelView::orderOut() { panel_->dismiss(); }

bool CandidatePanelView::isVisible() const { return panel_->shown(); }

bool CandidatePanelView::horizontal() const { return panel_->horizontal(); }

std::size_t CandidatePanelView::count() const {
  return static_cast<std::size_t>(panel_->candidateCount());
}

// The font's line height is rounded up to whole pixels, so 17.3 becomes 18.
double CandidatePanelView::lineHeight(const CandidateTypeface& typeface) const {
  return std::ceil(QFontMetricsF(typeface.wordFont()).height());
}

std::vector<platform::Screen> desktopScreens() {
  std::vector<platform::Screen> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back({fromQRect(screen->geometry()), fromQRect(screen->availableGeometry())});
  }
  return screens;
}

}  // namespace tumarly
