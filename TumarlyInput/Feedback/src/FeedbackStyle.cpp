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

QWidget* outlineEditor(QPlainTextEdit* editor, int cornerRadius, QWidget* parent) {
  editor->setFrameShape(QFrame::NoFrame);
  return new Outline(editor, cornerRadius, parent);
}

void dressAlert(QMessageBox* alert, const QWidget* owner) {
  if (!alert) return;
  const QString message = alert->text();
  alert->setText(alert->windowTitle());
  alert->setInformativeText(message);
  QFont bold = alert->font();
  bold.setBold(true);
  if (auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    label->setFont(bold);
  alert->setPalette(explicitPalette(owner->palette()));
}

QPalette explicitPalette(const QPalette& palette) {
  QPalette own;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      own.setBrush(g, r, palette.brush(g, r));
    }
  }
  return own;
}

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
