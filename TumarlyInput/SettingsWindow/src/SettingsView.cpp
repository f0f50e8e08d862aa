/*
 * Lays out the settings window as one column: banner, a bar of section buttons, a scrolling page
 * between two dividers, and a footer with the version view. The view owns the model, which pages
 * and footer read, and the model's appearance signal repaints everything through applyAppearance.
 * Choosing a section rebuilds the page from scratch. The first show starts the candidate refresh
 * and the online work.
 */
#include "SettingsWindow/SettingsView.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "Settings/DictationCopy.h"
#include "SettingsBanner.h"
#include "SettingsOnline.h"
#include "SettingsWindow/DesktopVersionView.h"
#include "SettingsWindow/GeneralPage.h"
#include "SettingsWindow/GuidePage.h"
#include "SettingsWindow/SectionButton.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/TextStyle.h"
#include "SettingsWindow/WindowPalette.h"
#include "platform/bundle/Bundle.h"
#include "platform/system_appearance/SystemAppearance.h"

namespace tumarly {
namespace {

// Gap between section buttons and the bar's top and bottom padding, in pixels.
constexpr int kBarSpacing = 8;
constexpr int kBarVerticalPadding = 11;
constexpr int kPageExtraBottom = 4;
constexpr int kFooterVerticalPadding = 9;

QString local(const char* en, const char* zh, const char* kk) {
  return DictationCopy::text(QString::fromUtf8(en), QString::fromUtf8(zh), QString::fromUtf8(kk));
}

// A one-pixel plain rule drawn in the palette's Mid colour, which windowPalette sets to the line
// colour.
QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(1);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// The footer's padlock, drawn in the text colour.
class LockIcon : public QWidget {
 public:
  explicit LockIcon(QWidget* parent) : QWidget(parent) { setFixedSize(10, 12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 1.4));
    painter.setBrush(Qt::NoBrush);
    // The shackle is the upper half of an ellipse (angles in sixteenths of a degree, so 180 * 16
    // is a half turn) with short legs down into the filled body.
    painter.drawArc(QRectF(2.2, 0.8, 5.6, 7), 0, 180 * 16);
    painter.drawLine(QPointF(2.2, 4.3), QPointF(2.2, 6));
    painter.drawLine(QPointF(7.8, 4.3), QPointF(7.8, 6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(0.5, 5.5, 9, 6.3), 1.5, 1.5);
  }
};

}  // namespace

SettingsView::SettingsView(std::unique_ptr<SettingsModel> model,
                           std::map<SettingsSection, SettingsPageFactory> pages, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), pages_(std::move(pages)) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The banner.
  column->addWidget(new SettingsBanner(this));

  // 2. The section bar.
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(kPagePadding, kBarVerticalPadding, kPagePadding, kBarVerticalPadding);
  bar->setSpacing(kBarSpacing);
  for (const SettingsSection section : kAllSettingsSections) {
    auto* button = new SectionButton(title(section), this);
    button->setMaximumLines(2);
    // Each button captures its own section, so a click selects that section.
    connect(button, &QAbstractButton::clicked, this, [this, section] { setSection(section); });
    // Stretch 1 for every button gives them equal shares of the bar's width, and two lines let
    // long titles wrap.
    bar->addWidget(button, 1);
    buttons_[section] = button;
  }
  column->addLayout(bar);

  // 3.–5. The page between dividers.
  column->addWidget(divider(this));
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The holder is resized with the viewport, so pages get the viewport's width and only scroll
  // vertically.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->viewport()->setAutoFillBackground(false);
  // Stretch 1 gives the page all spare height, while banner, bar and footer keep their own.
  column->addWidget(scroll_, 1);
  column->addWidget(divider(this));

  // 6. The footer.
  auto* footer = new QWidget(this);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(kPagePadding, kFooterVerticalPadding, kPagePadding,
                                kFooterVerticalPadding);
  footerRow->setSpacing(6);
  auto* lock = new LockIcon(footer);
  footerRow->addWidget(lock, 0, Qt::AlignVCenter);
  auto* offline = new QLabel(local("Offline input", "离线输入", "Офлайн енгізу"), footer);
  offline->setFont(textFont(TextStyle::caption));
  footerRow->addWidget(offline);
  footerRow->addStretch(1);
  footerVersion_ = new DesktopVersionView(model_->online(), model_->urlOpener(), false, footer);
  footerRow->addWidget(footerVersion_);
  footer->setForegroundRole(QPalette::PlaceholderText);
  // The lock, label and version take the placeholder colour as their text role, so they read as
  // muted.
  for (QWidget* muted : std::initializer_list<QWidget*>{lock, offline, footerVersion_})
    muted->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(footer);

  // Ctrl+W closes the window, as in the desktop's other windows.
  auto* close = new QShortcut(QKeySequence::Close, this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  // Whatever changes the model's appearance, applyAppearance recolours the window for it.
  connect(model_.get(), &SettingsModel::appearanceChanged, this, &SettingsView::applyAppearance);
  // "System" follows the desktop while the window is open.
  desktopWatch_ = std::make_unique<platform::DesktopAppearanceWatch>(
      [model = model_.get()] { model->systemAppearanceDidChange(); });
  // The palette is set before the first page is built, so the page is created under the right
  // colours.
  applyAppearance();
  setSection(Section::general);
}

// Members are destroyed before QWidget's destructor deletes the child widgets, so without these
// deletions the pages and footer would outlive model_. The watch is reset first, so the desktop
// stops calling into the model.
SettingsView::~SettingsView() {
  desktopWatch_.reset();
  // The pages read the model until they go.
  delete scroll_;
  scroll_ = nullptr;
  delete footerVersion_;
  footerVersion_ = nullptr;
}

bool SettingsView::preview() const { return model_->preview(); }

// Returns nullptr for a section that has no button.
SectionButton* SettingsView::sectionButton(Section section) const {
  const auto found = buttons_.find(section);
  return found == buttons_.end() ? nullptr : found->second;
}

// General and help are built in. Conversion and dictionary show a notice when the model has no
// dictionary. Every other case, and those two once a dictionary exists, uses the registered
// factory, and a missing or empty factory leaves the page blank.
QWidget* SettingsView::makePage(Section section, QWidget* parent) {
  switch (section) {
    case Section::general:
      return new GeneralPage(*model_, parent);
    case Section::help:
      return new GuidePage(*model_, parent);
    case Section::conversion:
    case Section::dictionary:
      if (!model_->dictionary()) {
        auto* notice = new QLabel(local("Dictionary data could not be loaded.",
                                        "无法加载词库数据。", "Сөздік деректері жүктелмеді."),
                                  parent);
        notice->setForegroundRole(QPalette::PlaceholderText);
        notice->setWordWrap(true);
        return notice;
      }
      break;
    default:
      break;
  }
  const auto found = pages_.find(section);
  if (found == pages_.end() || !found->second) return nullptr;
  return found->second(*model_, parent);
}

void SettingsView::setSection(Section section) {
  section_ = section;
  for (const auto& [each, button] : buttons_) button->setSelected(each == section);
  // A fresh page from its top: the old one and its state go.
  auto* holder = new QWidget;
  holder->setAutoFillBackground(false);
  auto* centring = new QHBoxLayout(holder);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* frame = new QWidget(holder);
  frame->setMaximumWidth(kPageMaximumWidth + 2 * kPagePadding);
  auto* frameColumn = new QVBoxLayout(frame);
  frameColumn->setContentsMargins(kPagePadding, kPagePadding, kPagePadding,
                                  kPagePadding + kPageExtraBottom);
  page_ = makePage(section, frame);
  // Full width, so wrapped texts get their height for it; the page aligns its own content.
  if (page_) frameColumn->addWidget(page_);
  // The stretch keeps a short page at the top instead of spreading it over the height.
  frameColumn->addStretch(1);
  // With stretch 0 on the spacers and 1 on the frame, the frame grows up to its maximum width,
  // then the spacers share the rest on both sides, centring it.
  centring->addStretch(0);
  centring->addWidget(frame, 1);
  centring->addStretch(0);
  // setWidget deletes the previous holder, and with it the old page.
  scroll_->setWidget(holder);
  // Every call starts at the top, including reselecting the current section.
  scroll_->verticalScrollBar()->setValue(0);
}

// The window palette and each button's appearance come from the one model value, then the whole
// view repaints.
void SettingsView::applyAppearance() {
  const DesktopAppearance appearance = model_->appearance();
  setPalette(windowPalette(appearance));
  for (const auto& [section, button] : buttons_) button->setAppearance(appearance);
  update();
}

void SettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // appeared_ limits this to the first show, so hiding and showing again does nothing more.
  if (appeared_) return;
  // Once per window: the trial, then the pending metrics and the daily check.
  appeared_ = true;
  model_->refreshCandidates();
  SettingsOnline::windowAppeared(model_->online());
  // Ready to try typing.
  if (auto* general = qobject_cast<GeneralPage*>(page_)) general->trialField()->setFocus();
}

void SettingsView::changeEvent(QEvent* event) { QWidget::changeEvent(event); }

bool SettingsView::event(QEvent* event) {
  // The desktop's theme changed: "System" follows it while the window is open.
  if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange)
    model_->systemAppearanceDidChange();
  return QWidget::event(event);
}

namespace {

// A process-wide override for the artwork folder; empty means the bundle's Images resources are
// used.
QString& artworkFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void SettingsView::setArtworkFolder(const QString& folder) { artworkFolder() = folder; }

// Loads <folder>/<name>.png, so "TumarlyIcon" with folder /a reads /a/TumarlyIcon.png. Returns
// nullopt when there is no override and no bundle or Images path, or when the file does not load
// as PNG.
std::optional<QPixmap> SettingsView::artwork(const QString& name) {
  QString folder = artworkFolder();
  if (folder.isEmpty()) {
    const auto& bundle = platform::Bundle::main();
    const auto images = bundle ? bundle->resourcePath("Images") : std::nullopt;
    if (!images) return std::nullopt;
    folder = QString::fromStdString(images->string());
  }
  QPixmap image;
  if (!image.load(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"))
    return std::nullopt;
  return image;
}

}  // namespace tumarly
