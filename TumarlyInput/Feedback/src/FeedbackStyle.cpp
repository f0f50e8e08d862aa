#include "FeedbackStyle.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

namespace tumarly {
namespace {

// Rewrites a widget's style sheet from its palette whenever the palette changes.
class PaletteFollower final : public QObject {
 public:
  PaletteFollower(QWidget* widget, std::function<QString(const QPalette&)> sheet)
      : QObject(widget), widget_(widget), sheet_(std::move(sheet)) {
    widget->installEventFilter(this);
    apply();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::PaletteChange && !applying_) apply();
    return false;
  }

 private:
  void apply() {
    const QString sheet = sheet_(widget_->palette());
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

void secondary(QWidget* label) { label->setForegroundRole(QPalette::PlaceholderText); }

void outlineEditor(QPlainTextEdit* editor, int cornerRadius) {
  new PaletteFollower(editor, [cornerRadius](const QPalette& palette) {
    return QStringLiteral(
               "QPlainTextEdit { border: 1px solid %1; border-radius: %2px; "
               "background: %3; color: %4; padding: 2px; }")
        .arg(palette.color(QPalette::Mid).name(), QString::number(cornerRadius),
             palette.color(QPalette::Base).name(), palette.color(QPalette::Text).name());
  });
}

void prominent(QPushButton* button) {
  new PaletteFollower(button, [](const QPalette& palette) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border-radius: 5px; "
               "padding: 4px 12px; } "
               "QPushButton:disabled { background: %3; color: %4; }")
        .arg(palette.color(QPalette::Highlight).name(),
             palette.color(QPalette::HighlightedText).name(), palette.color(QPalette::Mid).name(),
             palette.color(QPalette::Disabled, QPalette::ButtonText).name());
  });
}

}  // namespace tumarly
