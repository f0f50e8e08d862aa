/*
 * Shows the installed version from the bundle and, when the online client knows of a newer
 * release, a link that opens its download page. With controls it adds a label, a Check for Updates
 * button and a status line. refresh() rebuilds the link, the button state and the status line from
 * SettingsVersionSource. It runs on construction, on each change the source reports, after a
 * button press and on a palette change. Without an online client there is no link and the button
 * stays disabled.
 */
#include "SettingsWindow/DesktopVersionView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Settings/DictationCopy.h"
#include "SettingsVersionSource.h"
#include "SettingsWindow/TextStyle.h"
#include "SettingsWindow/UrlOpener.h"
#include "platform/bundle/Bundle.h"

namespace tumarly {
namespace {

// Hands the English, Chinese and Kazakh texts to DictationCopy::text, which returns the one to
// show.
QString local(const QString& en, const QString& zh, const QString& kk) {
  return DictationCopy::text(en, zh, kk);
}
// The same, for UTF-8 literals.
QString local(const char* en, const char* zh, const char* kk) {
  return local(QString::fromUtf8(en), QString::fromUtf8(zh), QString::fromUtf8(kk));
}

}  // namespace

// A missing bundle or value leaves that part empty: "1.2 (34)" normally, " ()" when both are
// missing.
QString DesktopVersionView::installedVersion() {
  const auto& bundle = platform::Bundle::main();
  const std::string shortVersion = bundle ? bundle->shortVersion().value_or("") : "";
  const std::string build = bundle ? bundle->buildNumber().value_or("") : "";
  return QString::fromStdString(shortVersion + " (" + build + ")");
}

DesktopVersionView::DesktopVersionView(DesktopOnline* online, UrlOpener& urls, bool showControls,
                                       QWidget* parent)
    : QWidget(parent), online_(online), urls_(urls), showControls_(showControls) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  // The full view uses body text; the compact footer uses caption size.
  const QFont font = showControls ? textFont(TextStyle::body) : textFont(TextStyle::caption);
  if (showControls) {
    label_ = new QLabel(local("Current version", "当前版本", "Ағымдағы нұсқа"), this);
    label_->setFont(font);
    row->addWidget(label_);
  }
  version_ = new QLabel(installedVersion(), this);
  version_->setFont(font);
  version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(version_);
  link_ = new QLabel(this);
  link_->setFont(font);
  link_->setTextFormat(Qt::RichText);
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // External links are off, so activation reaches the lambda below; the "download" href is only a
  // marker.
  link_->setOpenExternalLinks(false);
  connect(link_, &QLabel::linkActivated, this, [this] {
    if (online_) {
      // An invalid page address opens nothing.
      const QUrl page = SettingsVersionSource::downloadPage(*online_);
      if (page.isValid()) urls_.open(page);
    }
  });
  row->addWidget(link_);
  if (showControls) {
    button_ = new QPushButton(local("Check for Updates", "检查更新", "Жаңартуларды тексеру"), this);
    connect(button_, &QPushButton::clicked, this, [this] {
      // Disabled while a check runs, so a second press cannot start another.
      if (online_ && !SettingsVersionSource::checking(*online_))
        SettingsVersionSource::check(*online_);
      // Refreshes right after the press, so the button and status show whatever state the call
      // left.
      refresh();
    });
    row->addWidget(button_);
  }
  // The stretch keeps the controls at the left.
  if (showControls) row->addStretch(1);
  column->addLayout(row);
  if (showControls) {
    status_ = new QLabel(this);
    status_->setFont(textFont(TextStyle::body));
    status_->setForegroundRole(QPalette::PlaceholderText);
    status_->setWordWrap(true);
    column->addWidget(status_);
  }
  if (online_) SettingsVersionSource::observe(*online_, this, [this] { refresh(); });
  refresh();
}

void DesktopVersionView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Rebuilt because linkText embeds the palette's link colour in the rich text.
  if (event->type() == QEvent::PaletteChange && link_) refresh();
}

void DesktopVersionView::refresh() {
  const std::optional<QString> release =
      online_ ? SettingsVersionSource::releaseVersion(*online_) : std::nullopt;
  // The link shows only while a release version is known.
  link_->setVisible(release.has_value());
  if (release) {
    const QString text = local(QStringLiteral("Version ") + *release + QStringLiteral(" available"),
                               QStringLiteral("新版 ") + *release + QStringLiteral(" 可用"),
                               *release + QStringLiteral(" нұсқасы қолжетімді"));
    link_->setText(linkText(text, QStringLiteral("download"), *this));
    link_->setAccessibleName(text);
  }
  // The compact footer has only the version and the link.
  if (!showControls_) return;
  using Status = SettingsVersionSource::Status;
  const Status status = online_ ? SettingsVersionSource::status(*online_) : Status::idle;
  // Disabled without a client and while a check runs.
  button_->setEnabled(online_ != nullptr && status != Status::checking);
  QString line;
  // Order matters: unavailable comes first, and "latest version" shows only when no release is
  // pending. Idle falls to the daily-check note, and so does current with a release: status
  // current with release "2.0" shows the link plus that note.
  if (status == Status::unavailable)
    line = local("Update check unavailable. Try again later.", "暂时无法检查更新，请稍后再试。",
                 "Жаңартуды тексеру мүмкін емес. Кейін қайталаңыз.");
  else if (status == Status::current && !release)
    line = local("You have the latest version.", "当前已是最新版本。", "Соңғы нұсқа орнатылған.");
  else if (status == Status::checking)
    line = local("Checking…", "正在检查…", "Тексеріліп жатыр…");
  else
    line = local("Checks daily when you open Settings.", "打开设置时每天检查一次。",
                 "Параметрлерді ашқанда күніне бір рет тексереді.");
  status_->setText(line);
}

}  // namespace tumarly
