/*
 * Builds the guide page of the settings window as one column. The column holds a version row, a
 * rule, a bold heading, three plain-text paragraphs in the current dictation language, and a
 * website link. The link does not open through Qt: activating it sends website() to the model's
 * UrlOpener. The link text is rebuilt whenever the page's palette changes.
 */
#include "SettingsWindow/GuidePage.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "Settings/DictationCopy.h"
#include "SettingsWindow/DesktopVersionView.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/TextStyle.h"
#include "SettingsWindow/UrlOpener.h"

#ifndef TUMARLY_WEBSITE_URL
// Used only when the build defines no TUMARLY_WEBSITE_URL of its own.
#define TUMARLY_WEBSITE_URL "https://tumarly.example/"
#endif

namespace tumarly {
namespace {

// Returns the English, Chinese or Kazakh string that DictationCopy::text picks; the literals are
// decoded as UTF-8 because they carry Chinese and Cyrillic text.
QString local(const char* en, const char* zh, const char* kk) {
  return DictationCopy::text(QString::fromUtf8(en), QString::fromUtf8(zh), QString::fromUtf8(kk));
}

// Creates a wrapping body-text label owned by parent.
QLabel* paragraph(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(textFont(TextStyle::body));
  label->setWordWrap(true);
  // Plain text, so characters such as < or & in the copy are shown as they are rather than read as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

void GuidePage::showLink() {
  // Rebuilds the link label's text with linkText, which is handed the page itself.
  link_->setText(linkText(linkTitle_, website().toString(QUrl::FullyEncoded), *this));
}

void GuidePage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The base handler runs first; the null check skips palette changes that arrive before the
  // constructor has created link_.
  if (event->type() == QEvent::PaletteChange && link_) showLink();
}

// Built fresh on each call from the compile-time string.
QUrl GuidePage::website() { return QUrl(QStringLiteral(TUMARLY_WEBSITE_URL)); }

GuidePage::GuidePage(SettingsModel& model, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The column has no outer margin, so the page sits flush in whatever frame holds it.
  column->setSpacing(kSpacing);

  // 1., 2. The version row, and a line under it.
  version_ = new DesktopVersionView(model.online(), model.urlOpener(), true, this);
  column->addWidget(version_);
  // A one-pixel horizontal rule drawn in the palette's Mid colour, between the version row and the
  // heading.
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  column->addWidget(line);

  // 3. The heading, 4. three paragraphs; the desktop's input sources stand where another
  // system's input menu would.
  auto* heading = new QLabel(local("Using Tumarly", "使用 Tumarly", "Tumarly қолдану"), this);
  // A copy of the title2 font with its weight raised to bold; the shared style itself stays
  // unchanged.
  QFont bold = textFont(TextStyle::title2);
  bold.setWeight(QFont::Bold);
  heading->setFont(bold);
  column->addWidget(heading);
  column->addWidget(paragraph(
      local("Choose Tumarly among your desktop's input sources (IBus). Use the arrows to select a "
            "candidate, then confirm with Space, Tab, or Return. Keys 1–5 select directly.",
            "在桌面的输入源（IBus）中选择 Tumarly。用方向键选中候选后，按空格、Tab "
            "或回车确认。数字 1–5 "
            "可直接选词。",
            "Жұмыс үстеліңіздің енгізу көздерінен (IBus) Tumarly таңдаңыз. Нұсқаны меңзер "
            "пернелерімен таңдап, бос орын, Tab немесе Return пернесімен растаңыз. 1–5 пернелері "
            "нұсқаны тікелей таңдайды."),
      this));
  column->addWidget(paragraph(local("Confirming a candidate adds a space after the word.",
                                    "确认候选后，词尾会自动补一个空格。",
                                    "Нұсқаны растағанда сөзден кейін бос орын қойылады."),
                              this));
  column->addWidget(paragraph(
      local("Press Backspace to shorten the current word or Esc to close candidates. If a function "
            "key changes volume or brightness, press it with Fn.",
            "退格可缩短当前音码，Esc 可关闭候选。如果功能键会调节音量或亮度，请同时按 Fn。",
            "Backspace кодты қысқартады, Esc нұсқаларды жабады. Функциялық перне медиа перне "
            "болса, Fn пернесін бірге басыңыз."),
      this));

  // 5. The website, through the model's opener.
  link_ = new QLabel(this);
  const QString text = local("Tumarly website", "Tumarly 官网", "Tumarly сайты");
  // The label is rich text, so the URL and the title are both HTML-escaped; a quote or an
  // ampersand in either cannot break the anchor.
  link_->setText(
      QStringLiteral("<a href=\"%1\">%2</a>")
          .arg(website().toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped()));
  link_->setTextFormat(Qt::RichText);
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With external opening off, a click only emits linkActivated, and the lambda below decides how
  // the link is opened.
  link_->setOpenExternalLinks(false);
  // Screen readers get the plain title instead of the anchor markup.
  link_->setAccessibleName(text);
  link_->setFont(textFont(TextStyle::body));
  UrlOpener* urls = &model.urlOpener();
  // The href passed by the signal is ignored; website() is opened again through the model's
  // opener. The raw pointer is captured, so the model's UrlOpener must outlive this page.
  connect(link_, &QLabel::linkActivated, this, [urls] { urls->open(website()); });
  column->addWidget(link_);
  // The trailing stretch keeps every row at the top when the page is taller than its content.
  column->addStretch(1);
}

}  // namespace tumarly
