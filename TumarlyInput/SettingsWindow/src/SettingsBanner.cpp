/*
 * Paints the window banner as a navy base, an optional panorama clipped to the trailing part of
 * the width, and a navy gradient laid over both. In front sit an optional rounded icon and white
 * title and subtitle labels. The artwork is loaded once in the constructor. paintEvent works out
 * the panorama's place from the current width on every paint.
 */
#include "SettingsBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Settings/DictationCopy.h"
#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/TextStyle.h"

namespace tumarly {
namespace {

// Returns whichever of the three strings DictationCopy::text picks, each decoded from UTF-8.
QString local(const char* en, const char* zh, const char* kk) {
  return DictationCopy::text(QString::fromUtf8(en), QString::fromUtf8(zh), QString::fromUtf8(kk));
}

// The icon clipped to its rounded square.
class BannerIcon : public QWidget {
 public:
  // The size is fixed to the banner's icon size whatever the image's own size.
  BannerIcon(QPixmap image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setFixedSize(SettingsBanner::kIconSize, SettingsBanner::kIconSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // Clips to a rounded square; the pixmap is stretched over the whole widget.
    clip.addRoundedRect(QRectF(rect()), SettingsBanner::kIconRadius, SettingsBanner::kIconRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(rect(), image_);
  }

 private:
  QPixmap image_;
};

}  // namespace

SettingsBanner::SettingsBanner(QWidget* parent)
    : QWidget(parent), panorama_(SettingsView::artwork(QStringLiteral("TumarlyPanorama"))) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  row->setSpacing(13);
  // The icon is added only if its artwork loads; without it the texts start at the left padding.
  if (const auto icon = SettingsView::artwork(QStringLiteral("TumarlyIcon")))
    row->addWidget(new BannerIcon(*icon, this), 0, Qt::AlignVCenter);
  // Created without a parent; addLayout below makes the row its owner.
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  title_ =
      new QLabel(local("Tumarly Input Method", "Tumarly 输入法插件", "Tumarly енгізу әдісі"), this);
  title_->setFont(systemFont(kTitlePoints, QFont::DemiBold));
  subtitle_ = new QLabel(local("Three Kazakh writing systems", "哈萨克语的三种文字体系",
                               "Қазақ тілінің үш жазу жүйесі"),
                         this);
  subtitle_->setFont(textFont(TextStyle::callout));
  // One palette copy serves both labels: pure white is set for the title, then the same copy is
  // set to 88% white for the subtitle.
  QPalette white = palette();
  white.setColor(QPalette::WindowText, Qt::white);
  title_->setPalette(white);
  QColor faded(Qt::white);
  faded.setAlphaF(0.88f);
  white.setColor(QPalette::WindowText, faded);
  subtitle_->setPalette(white);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts);
  row->addStretch(1);
  // The labels' texts joined by a comma give the banner one accessible name.
  setAccessibleName(title_->text() + QStringLiteral(", ") + subtitle_->text());
}

void SettingsBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Navy is always taken from the light palette.
  const QColor navy = paletteColor(TumarlyDesktopPalette::light.navy);
  painter.fillRect(rect(), navy);
  const double width = this->width();
  const double height = this->height();
  // No panorama is drawn if the artwork is absent or empty.
  if (panorama_ && !panorama_->isNull()) {
    // Filled (aspect kept) into 1.64 widths, seen through the trailing 0.59 widths.
    const QRectF window(width * (1 - kPanoramaWindow), 0, width * kPanoramaWindow, height);
    const QSizeF frame(width * kPanoramaWidth, height);
    const QSizeF image = panorama_->deviceIndependentSize();
    // The larger ratio makes the image cover the whole frame with its aspect kept. For example, a
    // 2000×300 image in a 984×120 frame scales by max(0.492, 0.4) = 0.492 to 984×147.6 and is
    // centred 13.8 px above the top.
    const double scale = std::max(frame.width() / image.width(), frame.height() / image.height());
    const QSizeF drawn = image * scale;
    // The frame's trailing edge stands at the banner's; the image is centred in the frame.
    const QRectF frameRect(width - frame.width(), 0, frame.width(), frame.height());
    const QRectF target(frameRect.center().x() - drawn.width() / 2,
                        frameRect.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
    // save and restore keep the clip from also cutting off the gradient drawn afterwards.
    painter.save();
    painter.setClipRect(window);
    // The target is sized from the device-independent size while the source is the full pixel
    // size, so a high-density pixmap is sampled whole.
    painter.drawPixmap(target, *panorama_, QRectF(QPointF(0, 0), panorama_->size()));
    painter.restore();
  }
  // From left to right, navy stays opaque up to 41% of the width, then fades to 52% alpha at 64%
  // and to 7% at the right edge; the 0.0 stop is set last, but stops are ordered by position.
  QLinearGradient gradient(0, 0, width, 0);
  QColor stop = navy;
  gradient.setColorAt(0.41, stop);
  stop.setAlphaF(0.52f);
  gradient.setColorAt(0.64, stop);
  stop.setAlphaF(0.07f);
  gradient.setColorAt(1.0, stop);
  gradient.setColorAt(0.0, navy);
  painter.fillRect(rect(), gradient);
}

}  // namespace tumarly
