/*
 * A frameless window that takes no focus and shows numbered candidate words at another program's
 * caret, with a header holding an optional logo and the typed code. Each `layout()` call runs a
 * fixed sequence of steps. It measures the code and every word, with word advances going through
 * the shared `texts_` cache. It asks `candidatePanelGeometry` for the frame, header and row
 * rectangles, then sizes the window and its `CandidateSurface`, picks colours, updates the header
 * label, reuses or creates one `CandidateButton` per word, and finally highlights the first row.
 * Most steps only touch a widget when its value actually differs, so showing the same list again
 * repaints little. Clicking a row calls `select()`, which hands the row index to the action from
 * the latest `layout()`; `dismiss()` hides the panel and drops the typed text and the cached
 * measures.
 */
#include "Panel/CandidatePanel.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QScreen>
#include <utility>

#include "platform/bundle/Bundle.h"

namespace tumarly {
namespace {

// Pixel size of the header's code label; `labelFont_` uses it both to draw the code and to measure
// it in `layout()`.
constexpr int kLabelFontSize = 13;

// A tool-tip window is override-redirect under X11: the window manager neither places, decorates
// nor focuses it, which is what a window at another program's caret needs.
constexpr Qt::WindowFlags kPanelFlags =
    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;

// Returns a null image when there is no main bundle or it has no Images resource path; a null logo
// later makes the header lay out without one.
QImage readBundleLogo() {
  const auto& bundle = platform::Bundle::main();
  if (!bundle) return {};
  const auto images = bundle->resourcePath("Images");
  if (!images) return {};
  return QImage(QString::fromStdString((*images / "TumarlyCandidateIcon.png").string()));
}

// Every session's panel shows the same image.
const QImage& bundleLogo() {
  // A function-local static, so the bundle is read on the first call only and every later call
  // returns that same image.
  static const QImage logo = readBundleLogo();
  return logo;
}

// The rounded card turned into an integer polygon, so the corners outside the curve are cut out of
// the window when it is used as a mask.
QRegion roundedRegion(QSize size) {
  QPainterPath card;
  card.addRoundedRect(QRectF(QPointF(), size), kSurfaceCornerRadius, kSurfaceCornerRadius);
  return QRegion(card.toFillPolygon().toPolygon());
}

// Always the Active colour group, whether or not the panel's window is active, since the panel
// never takes focus.
QColor systemColor(QPalette::ColorRole role) {
  return QGuiApplication::palette().color(QPalette::Active, role);
}

}  // namespace

// The logo is not read here but on this panel's first `layout()`, through `readsBundleLogo_`.
CandidatePanel::CandidatePanel() : CandidatePanel(QImage()) { readsBundleLogo_ = true; }

// The surface is a child of the panel and the code label a child of the surface, so the label
// draws over the card.
CandidatePanel::CandidatePanel(const QImage& logoImage)
    : QWidget(nullptr, kPanelFlags),
      surface_(new CandidateSurface(this)),
      codeLabel_(new QLabel(surface_)) {
  setWindowTitle(QStringLiteral("Tumarly Candidates"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  // Closing the window must not destroy it: one panel is hidden and shown again many times.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  // The real size comes from the first `layout()`.
  resize(0, 0);

  // A null image means `hasLogo` is false in `layout()`, and the code label then starts at the
  // left edge.
  surface_->logo = logoImage;

  labelFont_ = QGuiApplication::font();
  labelFont_.setPixelSize(kLabelFontSize);
  labelFont_.setWeight(QFont::DemiBold);
  codeLabel_->setFont(labelFont_);
  codeLabel_->setTextFormat(Qt::PlainText);
  // The code is laid out left to right and pinned left whatever the candidates' writing direction,
  // because `layout()` passes `rtl` only to the rows.
  codeLabel_->setLayoutDirection(Qt::LeftToRight);
  codeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
  codeLabel_->setFocusPolicy(Qt::NoFocus);
}

// Must run before each showing; `orderFront()` and `markSelected()` are meant to follow it. The
// numbered steps inside match the step numbers in `candidatePanelGeometry`.
void CandidatePanel::layout(const QStringList& words, const QString& code, bool rtl,
                            const QRect& anchor, const QRect& visible, AppearanceMode mode,
                            const QFont& wordFont, int rowHeight,
                            std::function<void(int)> onSelect) {
  // `std::exchange` returns the old flag and clears it, so a default-constructed panel reads the
  // bundle logo on its first layout only.
  if (std::exchange(readsBundleLogo_, false)) surface_->logo = bundleLogo();

  // 1-7. Sizes and place.
  CandidatePanelMeasures measures;
  measures.hasLogo = !surface_->logo.isNull();
  measures.codeAdvance = QFontMetricsF(labelFont_).horizontalAdvance(code);
  for (const QString& word : words)
    measures.wordAdvances.push_back(texts_->advance(word, wordFont));
  measures.rtl = rtl;
  measures.anchor = anchor;
  measures.visible = visible;
  measures.rowHeight = rowHeight;
  const CandidatePanelGeometry geometry = candidatePanelGeometry(measures);
  horizontal_ = geometry.horizontal;

  // 8. Frame and action.
  if (this->geometry() != geometry.frame) setGeometry(geometry.frame);
  surface_->setGeometry(0, 0, geometry.frame.width(), geometry.frame.height());
  // Decided only while hidden, so a shown panel never switches between a masked and an unmasked
  // window. When no `translucentWindowsShow` check is set, the corners are not cut; when the check
  // says translucent windows do not show, they are.
  if (!isVisible()) cutsCorners_ = translucentWindowsShow && !translucentWindowsShow();
  applyMask(cutsCorners_);
  // Replaced on every layout, so a click always reports to the action for the words now shown.
  onSelect_ = std::move(onSelect);

  // 9-10. Palette and colours.
  const bool dark = usesDarkPalette(mode, currentSystemAppearance());
  highContrast_ = increasesContrast();
  const TumarlyDesktopPalette& palette =
      dark ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light;
  // True when the border or background changed, which the card must be repainted for.
  bool cardChanged = applyColours(palette, highContrast_);

  // 11. Header.
  cardChanged = cardChanged || surface_->logoFrame != geometry.logo;
  surface_->logoFrame = geometry.logo;
  // Skipped when the code and its rectangle are unchanged, so the label does not repaint for the
  // same code.
  if (code != code_ || codeLabel_->geometry() != geometry.label) {
    codeLabel_->setGeometry(geometry.label);
    codeLabel_->setText(
        QFontMetricsF(labelFont_).elidedText(code, Qt::ElideRight, geometry.label.width()));
    // The accessible name carries the full code even when the shown text is elided.
    codeLabel_->setAccessibleName(code);
    code_ = code;
  }

  // 12-13. Rows.
  matchButtons(int(words.size()));
  for (int i = 0; i < int(words.size()); ++i) {
    CandidateButton* button = buttons_[i];
    button->setGeometry(geometry.rows[i]);
    // Rows are numbered from 1 for the user: index 0 shows as 1.
    button->showWord(i + 1, words[i], rtl, palette, highContrast_, wordFont);
    const QString name = QStringLiteral("%1. %2").arg(i + 1).arg(words[i]);
    if (button->accessibleName() != name) button->setAccessibleName(name);
  }

  // 14. The first row until the controller marks its highlight.
  markSelected(0);
  // Only the card needs an explicit update: the label and buttons repaint themselves when their
  // own properties change.
  if (cardChanged) surface_->update();
}

// `maskedSize_` holds the size the current mask was cut for, and is empty when there is no mask. A
// mask is cut again only when the panel's size differs from it, and cleared only when one was set.
void CandidatePanel::applyMask(bool masked) {
  if (!masked) {
    if (maskedSize_) clearMask();
    maskedSize_.reset();
  } else if (maskedSize_ != size()) {
    setMask(roundedRegion(size()));
    maskedSize_ = size();
  }
}

bool CandidatePanel::applyColours(const TumarlyDesktopPalette& palette, bool highContrast) {
  QColor border;
  QColor background;
  QColor label;
  // With increased contrast, the system palette replaces the panel's own colours, and the border
  // takes the same colour as the label text.
  if (highContrast) {
    border = systemColor(QPalette::WindowText);
    background = systemColor(QPalette::Window);
    label = systemColor(QPalette::WindowText);
  } else {
    const bool dark = palette == TumarlyDesktopPalette::dark;
    border = paletteColor(palette.line);
    // Dark mode fills with the dark palette's surface colour, light mode with the light palette's
    // page colour.
    background = paletteColor(dark ? TumarlyDesktopPalette::dark.surface
                                   : TumarlyDesktopPalette::light.page);
    label = paletteColor(palette.muted);
  }
  // The label's palette is set only when its text colour changes, which keeps the label from
  // repainting.
  if (codeLabel_->palette().color(QPalette::WindowText) != label) {
    QPalette labelPalette = codeLabel_->palette();
    labelPalette.setColor(QPalette::WindowText, label);
    codeLabel_->setPalette(labelPalette);
  }
  const bool changed = surface_->border != border || surface_->background != background;
  surface_->border = border;
  surface_->background = background;
  return changed;
}

// Rows are removed and added only at the back. Each button's click lambda holds the index it was
// created at, which therefore always stays its position in `buttons_`.
void CandidatePanel::matchButtons(int count) {
  while (int(buttons_.size()) > count) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (int(buttons_.size()) < count) {
    auto* button = new CandidateButton(surface_);
    button->texts = texts_;
    const int index = int(buttons_.size());
    connect(button, &QAbstractButton::clicked, this, [this, index] { select(index); });
    button->show();
    buttons_.push_back(button);
  }
}

// Just before the window handles a pending repaint, every button is told to apply its selection.
// This happens first, so the paint that follows draws the state set by the last `markSelected()`,
// however many calls came before it.
bool CandidatePanel::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest) {
    for (CandidateButton* button : buttons_) button->applySelection();
  }
  return QWidget::event(event);
}

// Copying `onSelect_` keeps the callable alive while it runs, even when the action calls
// `layout()` or `dismiss()` on this panel.
void CandidatePanel::select(int index) {
  // Held here: the action usually hides or refills this panel, which replaces onSelect_.
  const std::function<void(int)> action = onSelect_;
  if (action) action(index);
}

void CandidatePanel::markSelected(int index) {
  // An index outside `0..count-1`, such as -1, clears the highlight on every row.
  for (int i = 0; i < int(buttons_.size()); ++i) buttons_[i]->setSelected(i == index);
}

void CandidatePanel::orderFront() {
  show();
  // The offscreen platform cannot raise a window, and says so in a warning each time.
  static const bool raises = QGuiApplication::platformName() != QLatin1String("offscreen");
  if (raises) raise();
}

void CandidatePanel::dismiss() {
  // Cleared so that a click arriving after hiding reaches no action.
  onSelect_ = nullptr;
  horizontal_ = false;
  hide();
  // What the user typed stays out of hidden widgets; the rows themselves are kept for reuse.
  codeLabel_->clear();
  codeLabel_->setAccessibleName({});
  code_.clear();
  for (CandidateButton* button : buttons_) {
    button->setText({});
    button->setAccessibleName({});
  }
  // The measure and layout caches are emptied too, so the next showing measures its words again.
  texts_->clear();
}

std::optional<QRect> CandidatePanel::visibleFrameFor(const QRect& anchor) {
  // Grown by one pixel on each side so a caret of zero width or height, or one lying on a screen's
  // edge, still meets a screen. For example, `(100,100,0,0)` becomes `(99,99,2,2)`.
  const QRect grown = anchor.adjusted(-1, -1, 1, 1);
  for (const QScreen* screen : QGuiApplication::screens()) {
    // The first screen met wins; the result is its available area, which leaves out panels and
    // docks.
    if (screen->geometry().intersects(grown)) return screen->availableGeometry();
  }
  return std::nullopt;
}

// The rectangle is in root-window device pixels. A screen's device extent runs from its logical
// origin over its size times its pixel ratio. For example, a screen at `(1920,0)` of 1920x1080
// with ratio 2 covers `x` from 1920 to 5760, and the device rectangle `(2220,100,4,40)` becomes
// `(2070,50,2,20)`. A rectangle on no screen comes back unchanged.
QRect CandidatePanel::anchorFromRootWindow(const QRect& device) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    const QRect native(origin, (QSizeF(screen->geometry().size()) * ratio).toSize());
    if (native.contains(device.topLeft())) return logicalFromDevicePixels(device, origin, ratio);
  }
  return device;
}

}  // namespace tumarly
