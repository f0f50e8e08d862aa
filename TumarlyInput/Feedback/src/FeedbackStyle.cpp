/*
 * Gives the feedback pages their look: a fixed-width font sized like a text style, a muted colour
 * for secondary labels, a rounded outline around plain-text editors, and an accent-filled button.
 * The outline and the accent both come from the widget's palette, so they follow a palette change.
 * The outline reads palette() on each paint. The accent button keeps a PaletteFollower child that
 * reruns its function on every PaletteChange event.
 */
#include "FeedbackStyle.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace tumarly {
namespace {

// Rewrites a widget's style sheet from its palette whenever the palette changes.
class PaletteFollower final : public QObject {
 public:
  // Parented to the widget, so Qt deletes it with the widget. It applies once at construction, so
  // the widget starts out matching its current palette.
  PaletteFollower(QWidget* widget, std::function<QString(const QPalette&)> sheet)
      : QObject(widget), widget_(widget), sheet_(std::move(sheet)) {
    widget->installEventFilter(this);
    apply();
  }

 protected:
  // Only watches: returning false lets the palette change reach the widget as well. While
  // applying_ is set, a PaletteChange raised by setting the sheet is skipped, so one apply cannot
  // start another.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::PaletteChange && !applying_) apply();
    return false;
  }

 private:
  void apply() {
    const QString sheet = sheet_(widget_->palette());
    // An unchanged sheet is not set again, which spares a restyle of the widget.
    if (sheet == widget_->styleSheet()) return;
    applying_ = true;
    widget_->setStyleSheet(sheet);
    applying_ = false;
  }

  QWidget* widget_;
  std::function<QString(const QPalette&)> sheet_;
  bool applying_ = false;
};

}  // namespace

// Copies size and weight from the style's font onto the desktop's fixed-width face. It uses the
// pixel size when the style has one (pixelSize() > 0), else the point size, because a font carries
// only one of the two.
QFont monospaced(TextStyle style) {
  const QFont base = textFont(style);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (base.pixelSize() > 0) {
    fixed.setPixelSize(base.pixelSize());
  } else {
    fixed.setPointSizeF(base.pointSizeF());
  }
  fixed.setWeight(base.weight());
  return fixed;
}

// Changes the widget's foreground role, not its palette, so the muted colour follows later palette
// changes.
void secondary(QWidget* label) { label->setForegroundRole(QPalette::PlaceholderText); }

namespace {

// Paints a thin rounded outline around its one child in the palette's line colour.
class Outline final : public QWidget {
 public:
  Outline(QWidget* child, int cornerRadius, QWidget* parent)
      : QWidget(parent), cornerRadius_(cornerRadius) {
    auto* layout = new QVBoxLayout(this);
    // Clear of the corners' curve.
    const int inset = std::max(2, cornerRadius / 2 + 1);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(child);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // Half the line's width inside the edge, so the whole line shows.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_,
                            cornerRadius_);
  }

 private:
  int cornerRadius_;
};

}  // namespace

// Drops the editor's own frame so only the outline shows. The editor becomes the outline's child
// through its layout, so callers add the returned widget to their layout, not the editor.
QWidget* outlineEditor(QPlainTextEdit* editor, int cornerRadius, QWidget* parent) {
  editor->setFrameShape(QFrame::NoFrame);
  return new Outline(editor, cornerRadius, parent);
}

// The function always returns an empty sheet; the follower is used only to remap the button's
// palette, Button to Highlight and ButtonText to HighlightedText. It sets the palette only when
// that differs, so the PaletteChange this raises leads to one more pass that changes nothing.
void prominent(QPushButton* button) {
  new PaletteFollower(button, [button](const QPalette& palette) {
    QPalette own = palette;
    own.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    own.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    if (own != button->palette()) button->setPalette(own);
    return QString();
  });
}

}  // namespace tumarly
