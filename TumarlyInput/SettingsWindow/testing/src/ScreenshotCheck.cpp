/*
 * Test helpers that render widgets to images and look for text a user would see broken. render
 * paints a widget into a scaled image, which saveScreenshot writes as PNG. textProblems walks
 * every visible widget under a root and, by widget kind, compares the room a text has with what it
 * needs and checks each character through missingCharacters.
 */
#include "SettingsWindowTesting/ScreenshotCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include "SettingsWindow/CandidateRow.h"
#include "SettingsWindow/SectionButton.h"

namespace tumarly::testing {
namespace {

// Builds the class name, then #objectName when set, then the quoted text, e.g. QLabel#title
// "General".
QString describe(const QWidget* widget, const QString& text) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) name += QLatin1Char('#') + widget->objectName();
  return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// Walks up from the widget: any hidden widget on the way hides it, while reaching root, or the top
// of the tree, counts as visible.
bool visibleUnder(const QWidget* widget, const QWidget* root) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->isHidden()) return false;
    if (w == root) return true;
  }
  return true;
}

// The text a rich-text label shows.
QString shownText(const QLabel* label) {
  if (label->textFormat() == Qt::PlainText) return label->text();
  // Auto format counts as rich when mightBeRichText says so; the HTML is parsed and its plain text
  // returned, so markup is not measured.
  if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
  }
  return label->text();
}

void checkGlyphs(const QWidget* widget, const QString& text, const QFont& font,
                 std::vector<std::string>& problems) {
  const QString missing = missingCharacters(text, font);
  if (!missing.isEmpty())
    problems.push_back(
        (describe(widget, text) + QStringLiteral(": no glyph for \"") + missing + QLatin1Char('"'))
            .toStdString());
}

// Adds one problem line when needed exceeds room; equal counts as fitting.
void checkFits(const QWidget* widget, const QString& text, int needed, int room,
               std::vector<std::string>& problems) {
  if (needed > room)
    problems.push_back(
        (describe(widget, text) + QStringLiteral(": needs %1 px, has %2").arg(needed).arg(room))
            .toStdString());
}

}  // namespace

QImage render(QWidget* widget, qreal scale) {
  // The image is sized in device pixels, and the device pixel ratio lets the widget paint in its
  // own logical coordinates.
  QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  // Filled with the window colour first so transparent areas match the window.
  image.fill(widget->palette().color(QPalette::Window));
  QPainter painter(&image);
  widget->render(&painter, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

bool saveScreenshot(QWidget* widget, const QString& folder, const QString& name) {
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) return false;
  return render(widget).save(QDir(folder).filePath(name), "PNG");
}

QString missingCharacters(const QString& text, const QFont& font) {
  // One character at a time: Qt picks a fallback font per character, and a character that no
  // font holds keeps glyph 0, drawn as a box.
  QString missing;
  for (const char32_t c : text.toStdU32String()) {
    const QString one = QString::fromStdU32String(std::u32string(1, c));
    // Spaces, format and control characters draw nothing by design, so they are skipped.
    if (one.at(0).isSpace() || QChar::category(c) == QChar::Other_Format ||
        QChar::category(c) == QChar::Other_Control)
      continue;
    QTextLayout layout(one, font);
    layout.beginLayout();
    // Lines are created until none is left, so the character is fully laid out and its glyph runs
    // exist.
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    bool drawn = false;
    bool box = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      for (const quint32 glyph : run.glyphIndexes()) {
        drawn = true;
        if (glyph == 0) box = true;
      }
    }
    // A character that yields no glyph at all also counts, and a character repeated in the text is
    // listed once.
    if ((box || !drawn) && !missing.contains(one)) missing += one;
  }
  return missing;
}

std::vector<std::string> textProblems(QWidget* root) {
  std::vector<std::string> problems;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // root itself is checked too, not only its descendants.
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    if (!visibleUnder(widget, root)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      const QString text = shownText(label);
      if (text.trimmed().isEmpty()) continue;
      checkGlyphs(label, text, label->font(), problems);
      const QRect room = label->contentsRect();
      const QFontMetrics metrics(label->font());
      if (label->wordWrap()) {
        const QRect needed =
            metrics.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, text);
        checkFits(label, text, needed.height(),
                  std::max(room.height(), label->maximumHeight() < QWIDGETSIZE_MAX
                                              ? label->maximumHeight()
                                              : room.height()),
                  problems);
      } else {
        checkFits(label, text, metrics.horizontalAdvance(text), room.width(), problems);
      }
    } else if (auto* section = qobject_cast<SectionButton*>(widget)) {
      const QFontMetrics metrics(section->currentFont());
      const QRect room = section->textRect();
      checkGlyphs(section, section->text(), section->currentFont(), problems);
      if (section->maximumLines() == 1) {
        checkFits(section, section->text(), metrics.horizontalAdvance(section->text()),
                  room.width(), problems);
      } else {
        const QRect needed = metrics.boundingRect(
            QRect(0, 0, room.width(), 10000), Qt::AlignCenter | Qt::TextWordWrap, section->text());
        checkFits(section, section->text(), needed.width(), room.width(), problems);
        checkFits(section, section->text(), needed.height(),
                  std::min(room.height(), section->maximumLines() * metrics.lineSpacing()) + 1,
                  problems);
      }
    } else if (auto* row = qobject_cast<CandidateRow*>(widget)) {
      checkGlyphs(row, row->text(), row->wordFont(), problems);
      checkFits(row, row->text(), QFontMetrics(row->wordFont()).horizontalAdvance(row->text()),
                row->wordRect().width(), problems);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      checkGlyphs(button, button->text(), button->font(), problems);
      // Buttons compare the width their size hint asks for with their actual width.
      checkFits(button, button->text(), button->sizeHint().width(), button->width(), problems);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      checkGlyphs(combo, combo->currentText(), combo->font(), problems);
      const int needed = QFontMetrics(combo->font()).horizontalAdvance(combo->currentText());
      // 24 px of the combo's width is left out of the room for its text.
      checkFits(combo, combo->currentText(), needed, combo->width() - 24, problems);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      // An empty field is checked on its placeholder, and fields get no fit check.
      const QString text = field->text().isEmpty() ? field->placeholderText() : field->text();
      checkGlyphs(field, text, field->font(), problems);
    }
  }
  return problems;
}

}  // namespace tumarly::testing
