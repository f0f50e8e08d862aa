/*
 * Draws the dictation status window: a borderless, non-focusing window that passes input through,
 * holding a rounded gradient Surface laid out either for recording (red dot, level waveform,
 * shortcut keycap) or for a message (spinner or tinted symbol beside elided text). present()
 * places it at the bottom centre of the primary screen's available area and refreshes colours.
 * showRecording and showMessage each call resetContent first, so only one layout is visible at a
 * time. A meter timer samples the level function into the waveform, and a single-shot timer hides
 * brief messages.
 */
#include "DictationControl/DictationStatusPanel.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "Settings/DictationCopy.h"
#include "platform/bundle/Bundle.h"
#include "platform/compositing/Compositing.h"
#include "platform/system_appearance/SystemAppearance.h"

namespace tumarly {
namespace {

// A tool-tip window is override-redirect under X11: no window manager places or focuses it.
// Input passes through it to whatever lies beneath.
constexpr Qt::WindowFlags kPanelFlags = Qt::ToolTip | Qt::FramelessWindowHint |
                                        Qt::WindowDoesNotAcceptFocus |
                                        Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint;

// Plate opacity, applied to both gradient stops.
constexpr double kGradientAlpha = 0.96;
constexpr int kMessageFontSize = 13;
constexpr int kKeycapFontSize = 11;
constexpr int kKeycapRadius = 7;
constexpr int kKeycapPadding = 12;
constexpr int kSymbolSize = 16;
// With 8 spokes a full turn of the spinner takes 8 × 83 = 664 ms.
constexpr int kSpinnerIntervalMs = 83;
constexpr int kSpinnerSpokes = 8;

struct Colours {
  QColor text, bars, gradientFirst, gradientSecond, border, keycapFill;
};

// Forces full opacity, so a 0xRRGGBB value becomes an opaque colour.
QColor rgb(unsigned value) { return QColor::fromRgb(QRgb(0xFF000000u | value)); }

QColor systemColor(QPalette::ColorRole role) {
  return QGuiApplication::palette().color(QPalette::Active, role);
}

// High contrast ignores dark and uses only the system window and text colours; fields go text,
// bars, gradient ends, border, keycap fill.
Colours coloursFor(bool dark, bool highContrast) {
  if (highContrast) {
    const QColor label = systemColor(QPalette::WindowText);
    const QColor window = systemColor(QPalette::Window);
    return {label, label, window, window, label, window};
  }
  if (dark)
    return {rgb(0xF0F6FC), rgb(0x95DDF8), rgb(0x29495F),
            rgb(0x172737), rgb(0x364D60), rgb(0x263A4D)};
  return {rgb(0x132D41), rgb(0x30546C), rgb(0xDDEFF9), rgb(0xFCFEFF), rgb(0xD4E3EB), rgb(0xE9F1F6)};
}

// Empty when there is no main bundle or Images resource; the symbol images then fail to load and
// icons stay blank.
QString bundleSymbolFolder() {
  const auto& bundle = platform::Bundle::main();
  if (!bundle) return {};
  const auto images = bundle->resourcePath("Images");
  return images ? QString::fromStdString(images->string()) : QString();
}

// No primary screen gives null, which makes present() refuse to show the panel.
std::optional<QRect> primaryVisibleFrame() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  return screen->availableGeometry();
}

}  // namespace

// The rounded plate: the gradient, its border, and the accessible element of the panel.
class DictationStatusPanel::Surface final : public QWidget {
 public:
  explicit Surface(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  Colours colours;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the 1 px border on whole pixels and inside the widget.
    const qreal half = 0.5;
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kCornerRadius - half,
                         kCornerRadius - half);
    // From the top leading corner to the bottom trailing one.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    // Copies, so the stored colours keep their full alpha.
    QColor first = colours.gradientFirst;
    QColor second = colours.gradientSecond;
    first.setAlphaF(kGradientAlpha);
    second.setAlphaF(kGradientAlpha);
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillPath(plate, gradient);
    painter.setPen(QPen(colours.border, 1));
    painter.drawPath(plate);
  }
};

class DictationStatusPanel::Keycap final : public QWidget {
 public:
  explicit Keycap(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kKeycapFontSize);
    font.setWeight(QFont::DemiBold);
  }
  QString text;
  QFont font;
  QColor fill, border, ink;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kKeycapRadius - 0.5,
                       kKeycapRadius - 0.5);
    painter.fillPath(cap, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(cap);
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, text);
  }
};

// A small busy indicator: spokes that turn while it is animating.
class DictationStatusPanel::Spinner final : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    timer.setInterval(kSpinnerIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, this, [this] {
      // phase cycles 0 to 7; each tick moves the brightest spoke one step round.
      phase = (phase + 1) % kSpinnerSpokes;
      update();
    });
  }
  void start() {
    phase = 0;
    timer.start();
    show();
  }
  void stop() {
    timer.stop();
    hide();
  }
  QColor ink;
  QTimer timer;
  int phase = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // One pixel short of half the smaller side, leaving room for the pen.
    const double outer = std::min(width(), height()) / 2.0 - 1;
    for (int i = 0; i < kSpinnerSpokes; ++i) {
      const double angle = 2 * M_PI * i / kSpinnerSpokes;
      QColor spoke = ink;
      // Alpha runs from 0.25 to 1: at phase 0 spoke 0 gets 0.25 and spoke 7 gets 1; raising phase
      // turns the bright end round.
      spoke.setAlphaF(float(0.25 + 0.75 * ((i - phase + kSpinnerSpokes) % kSpinnerSpokes) /
                                       double(kSpinnerSpokes - 1)));
      painter.setPen(QPen(spoke, 1.8, Qt::SolidLine, Qt::RoundCap));
      const QPointF direction(std::sin(angle), -std::cos(angle));
      // Each spoke runs from 45% of the radius out to the rim.
      painter.drawLine(centre + direction * (outer * 0.45), centre + direction * outer);
    }
  }
};

DictationStatusPanel::DictationStatusPanel() : DictationStatusPanel(bundleSymbolFolder()) {}

DictationStatusPanel::DictationStatusPanel(const QString& symbolFolder)
    : QWidget(nullptr, kPanelFlags),
      visibleFrame(primaryVisibleFrame),
      reducesMotion(platform::desktopReducesMotion),
      increasesContrast(tumarly::increasesContrast),
      translucentWindowsShow(platform::translucentWindowsShow),
      surface_(new Surface(this)),
      recordingDot_(new QWidget(surface_)),
      waveform_(new DictationWaveformView(surface_)),
      keycap_(new Keycap(surface_)),
      activity_(new Spinner(surface_)),
      icon_(new QLabel(surface_)),
      message_(new QLabel(surface_)) {
  setWindowTitle(QStringLiteral("Tumarly Dictation"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  resize(0, kHeight);

  surface_->setAccessibleName(QString());
  recordingDot_->setAttribute(Qt::WA_StyledBackground);
  messageFont_ = QGuiApplication::font();
  messageFont_.setPixelSize(kMessageFontSize);
  messageFont_.setWeight(QFont::Medium);
  message_->setFont(messageFont_);
  message_->setTextFormat(Qt::PlainText);
  icon_->setScaledContents(true);

  // Only the images that load are stored; tinted() gives a null image for any other symbol.
  for (const char* name : {"waveform", "exclamationmark.circle"}) {
    const QImage image(symbolFolder + "/" + name + ".png");
    if (!image.isNull()) symbols_[name] = image;
  }

  meterTimer_.setInterval(kMeterIntervalMs);
  meterTimer_.setTimerType(Qt::PreciseTimer);
  // Each tick appends the current level, or 0 when no level function is set.
  connect(&meterTimer_, &QTimer::timeout, this,
          [this] { waveform_->append(level_ ? level_() : 0.0f); });
  dismissal_.setSingleShot(true);
  dismissal_.setInterval(kBriefMs);
  // A brief message clears and hides itself after kBriefMs.
  connect(&dismissal_, &QTimer::timeout, this, [this] {
    resetContent();
    hide();
  });
  // The panel starts with every child hidden.
  resetContent();
}

DictationStatusPanel::~DictationStatusPanel() {
  meterTimer_.stop();
  dismissal_.stop();
}

bool DictationStatusPanel::present(int preferredWidth, const QString& accessibilityText) {
  // 1. Only on a screen that can be found.
  const std::optional<QRect> visible = visibleFrame ? visibleFrame() : std::nullopt;
  if (!visible) return false;
  // 2. Centred at the bottom of the visible frame, no wider than it.
  const int width = std::min(visible->width(), preferredWidth);
  const QRect frame(visible->x() + (visible->width() - width) / 2,
                    visible->y() + visible->height() - kBottomMargin - kHeight, width, kHeight);
  setGeometry(frame);
  surface_->setGeometry(0, 0, width, kHeight);
  // Without translucency the rounded shape is cut out by a mask; when that function is unset no
  // mask is applied.
  if (translucentWindowsShow && !translucentWindowsShow()) {
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, width, kHeight), kCornerRadius, kCornerRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
  } else {
    clearMask();
  }
  // 3. Named for assistive technology, coloured, shown in front.
  surface_->setAccessibleName(accessibilityText);
  refreshColours();
  QWidget::show();
  raise();
  // 4. Qt has no announcement request: a changed name and an alert on the element.
  if (QAccessible::isActive()) {
    QAccessibleEvent named(surface_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(surface_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
  return true;
}

void DictationStatusPanel::refreshColours() {
  // Dark follows the panel's appearance mode together with the system appearance.
  dark_ = usesDarkPalette(appearance_, currentSystemAppearance());
  const bool highContrast = increasesContrast && increasesContrast();
  const Colours colours = coloursFor(dark_, highContrast);
  text_ = colours.text;
  surface_->colours = colours;
  // The recording dot is the same red in every palette.
  recordingDot_->setStyleSheet(QStringLiteral("background-color: #FF3B30; border-radius: 4px;"));
  waveform_->tint = colours.bars;
  keycap_->fill = colours.keycapFill;
  keycap_->border = colours.border;
  keycap_->ink = colours.text;
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, colours.text);
  message_->setPalette(palette);
  activity_->ink = colours.text;
  // Re-tints the symbol on show so it follows the new text colour.
  if (!symbolName_.empty()) icon_->setPixmap(QPixmap::fromImage(tinted(symbolName_)));
  surface_->update();
  waveform_->update();
  keycap_->update();
}

QImage DictationStatusPanel::tinted(const std::string& symbol) const {
  const auto found = symbols_.find(symbol);
  if (found == symbols_.end()) return {};
  QImage image = found->second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // SourceIn keeps each pixel's alpha and replaces its colour with text_.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), text_);
  return image;
}

void DictationStatusPanel::showRecording(const std::string& shortcut,
                                         std::function<float()> level) {
  // 1. Clear what was shown; the meter stands still when motion is reduced.
  resetContent();
  // With reduced motion the waveform stands still and the meter timer is never started.
  const bool still = reducesMotion && reducesMotion();
  waveform_->reset(still);
  // 2. Present the panel, its spoken name saying how to finish.
  const QString title = QString::fromStdString(shortcut);
  const QString spoken = QString::fromStdString(DictationCopy::text<std::string>(
      "Recording. Press " + shortcut + " to finish.", "正在录音。按 " + shortcut + " 结束。",
      "Жазылуда. Аяқтау үшін " + shortcut + " басыңыз."));
  // Without a screen nothing is laid out and level_ is not kept.
  if (!present(kRecordingWidth, spoken)) return;
  // 3. The dot, the meter and the shortcut's keycap.
  const int w = surface_->width();
  // "Alt+F8" is longer than the one sign a Mac shows for Option: such a keycap grows to fit.
  const int advance = int(std::ceil(QFontMetricsF(keycap_->font).horizontalAdvance(title)));
  // Keycap width is at least 33 for titles under three characters, else 39, widened to the text
  // plus padding: a 50 px title gives 62.
  const int u = std::max(title.size() < 3 ? 33 : 39, advance + kKeycapPadding);
  recordingDot_->setGeometry(16, 20, 8, 8);
  // The waveform starts at x 37 and ends 14 px before the keycap, which sits 12 px from the right
  // edge.
  waveform_->setGeometry(37, 10, std::max(0, w - 63 - u), 28);
  keycap_->setGeometry(w - u - 12, 13, u, 22);
  keycap_->text = title;
  recordingDot_->show();
  waveform_->show();
  keycap_->show();
  // 4. The meter follows the input level.
  level_ = std::move(level);
  if (!still) meterTimer_.start();
}

void DictationStatusPanel::showMessage(const std::string& text, std::string_view symbol,
                                       bool busy) {
  // 1. Clear what was shown and measure the message.
  resetContent();
  const QString shown = QString::fromStdString(text);
  const double t = std::ceil(QFontMetricsF(messageFont_).horizontalAdvance(shown));
  // 2. Present the panel, wide enough for the message.
  if (!present(std::max(int(t) + 58, kMinimumMessageWidth), shown)) return;
  // 3. The message, cut short with an ellipsis when it does not fit.
  const int w = surface_->width();
  // Centres the 16 px symbol, its 10 px gap and the text as one group of t + 26, but never closer
  // than 15 px to the left edge.
  const int x = std::max(int((w - (t + 26)) / 2), 15);
  // Leaves 39 px on the right; when the screen caps the width, the text is elided to fit this.
  const int messageWidth = std::max(0, w - x - 39);
  message_->setGeometry(x + 26, 14, messageWidth, 20);
  message_->setText(QFontMetricsF(messageFont_).elidedText(shown, Qt::ElideRight, messageWidth));
  message_->show();
  // 4. A busy indicator, or the symbol.
  if (busy && !(reducesMotion && reducesMotion())) {
    activity_->setGeometry(x, 16, kSymbolSize, kSymbolSize);
    activity_->start();
  } else {
    symbolName_ = std::string(symbol);
    icon_->setGeometry(x, 16, kSymbolSize, kSymbolSize);
    icon_->setPixmap(QPixmap::fromImage(tinted(symbolName_)));
    icon_->show();
  }
}

void DictationStatusPanel::showBriefly(const std::string& text, std::string_view symbol) {
  showMessage(text, symbol, false);
  // Dismissal starts only if the panel actually showed.
  if (isVisible()) dismissal_.start();
}

// Also forgets the symbol, so refreshColours has nothing to re-tint.
void DictationStatusPanel::resetContent() {
  meterTimer_.stop();
  dismissal_.stop();
  level_ = nullptr;
  activity_->stop();
  recordingDot_->hide();
  waveform_->hide();
  keycap_->hide();
  icon_->hide();
  icon_->clear();
  message_->hide();
  message_->clear();
  symbolName_.clear();
}

// Accessors over the children's current geometry and text.
QRect DictationStatusPanel::keycapGeometry() const { return keycap_->geometry(); }
QString DictationStatusPanel::keycapText() const { return keycap_->text; }
QRect DictationStatusPanel::messageGeometry() const { return message_->geometry(); }
QString DictationStatusPanel::messageText() const { return message_->text(); }
QRect DictationStatusPanel::symbolGeometry() const { return icon_->geometry(); }
bool DictationStatusPanel::spinnerShown() const { return !activity_->isHidden(); }
bool DictationStatusPanel::recordingDotShown() const { return !recordingDot_->isHidden(); }
QString DictationStatusPanel::accessibleText() const { return surface_->accessibleName(); }

}  // namespace tumarly
