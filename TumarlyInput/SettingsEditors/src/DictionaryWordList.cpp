/*
 * Shows the dictionary word list: a flat model holds a vector of words, and a delegate draws each
 * row as the code over its spellings, with push buttons on the right. The model answers display
 * and accessibility roles with the code, and tooltip roles with the joined spellings. The delegate
 * reads rows straight from the model it was given. It computes button rectangles with buttons() in
 * both paint and editorEvent, so drawn and clickable areas agree, and emits requested(action, row)
 * on a left click inside an enabled button. Built-in rows offer only adopt; other rows offer edit
 * and remove.
 */
#include "SettingsEditors/DictionaryWordList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include "EditorStyle.h"

namespace tumarly {

namespace {

constexpr int kLineSpacing = 3;
constexpr int kButtonSpacing = 6;
constexpr int kPinSize = 14;

// Shared by sizeHint and paint, so the row height reserved matches the text drawn.
QFont codeFont() { return monospacedFont(kCalloutPoints, QFont::DemiBold); }
QFont spellingFont() { return textFont(TextStyle::callout); }

// A push pin: a round head over a short needle.
void drawPin(QPainter* painter, const QRectF& box, const QColor& color) {
  // save and restore keep the brush, pen and antialiasing changes from leaking into the caller's
  // painting.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(color);
  const qreal w = box.width();
  // Geometry is in fractions of the box width. The head is a circle 0.6 wide, centred at the top.
  // A triangle spreads from inside the head to a shoulder at 0.62, and the needle runs from the
  // shoulder down to the bottom edge.
  painter->drawEllipse(QRectF(box.left() + w * 0.2, box.top(), w * 0.6, w * 0.6));
  QPainterPath body;
  body.moveTo(box.left() + w * 0.1, box.top() + w * 0.62);
  body.lineTo(box.right() - w * 0.1, box.top() + w * 0.62);
  body.lineTo(box.left() + w * 0.5, box.top() + w * 0.4);
  body.closeSubpath();
  painter->drawPath(body);
  painter->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter->drawLine(QPointF(box.left() + w * 0.5, box.top() + w * 0.62),
                    QPointF(box.left() + w * 0.5, box.bottom()));
  painter->restore();
}

}  // namespace

void DictionaryWordListModel::setWords(std::vector<DictionaryWord> words) {
  // The reset brackets tell attached views to drop all rows and cached indexes before the vector
  // is swapped.
  beginResetModel();
  words_ = std::move(words);
  endResetModel();
}

int DictionaryWordListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(words_.size());
}

QVariant DictionaryWordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DictionaryWord& w = word(index.row());
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    return QString::fromStdString(w.code);
  }
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
    return DictionaryWordDelegate::spellings(w);
  }
  return {};
}

DictionaryWordDelegate::DictionaryWordDelegate(const DictionaryWordListModel& model,
                                               LocalText local, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), local_(local) {}

// Empty spellings are skipped rather than leaving a bare separator. A word with only Cyrillic and
// Latin yields those two joined once; a word with none yields an empty string.
QString DictionaryWordDelegate::spellings(const DictionaryWord& word) {
  QStringList parts;
  for (const std::string* spelling : {&word.arabic, &word.cyrillic, &word.latin}) {
    if (!spelling->empty()) parts << QString::fromStdString(*spelling);
  }
  return parts.join(QString::fromUtf8(kSpellingSeparator));
}

std::vector<DictionaryWordDelegate::Action> DictionaryWordDelegate::actions() const {
  if (builtIn_) return {Action::adopt};
  return {Action::edit, Action::remove};
}

QString DictionaryWordDelegate::title(Action action) const {
  switch (action) {
    case Action::adopt:
      return local_("Use in My Words…", "加入个人词库…", "Жеке сөздікке қосу…");
    case Action::edit:
      return local_("Edit…", "编辑…", "Өңдеу…");
    case Action::remove:
      return local_("Remove…", "移除…", "Жою…");
  }
  return {};
}

// Measures the title in the application font and lets the current style turn that into a full
// push-button size with its own frame and margins.
QSize DictionaryWordDelegate::buttonSize(Action action) const {
  QStyleOptionButton option;
  option.text = title(action);
  option.fontMetrics = QFontMetrics(QApplication::font());
  const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
  // Room on both sides of the title, whichever fallback font draws it.
  return QApplication::style()->sizeFromContents(QStyle::CT_PushButton, &option, text) +
         QSize(2 * kButtonSpacing, 0);
}

std::vector<std::pair<DictionaryWordDelegate::Action, QRect>> DictionaryWordDelegate::buttons(
    const QRect& rect) const {
  // Buttons are laid from the right edge leftwards, and each is inserted at the front, so the
  // result reads left to right in actions() order. For example, with rect.right() - kPadding at
  // 390 and a button 80 wide, the button spans x 311 to 390 (QRect right is inclusive), and the
  // next one must end at 305.
  std::vector<std::pair<Action, QRect>> placed;
  int right = rect.right() - kPadding;
  const std::vector<Action> list = actions();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const QSize size = buttonSize(*it);
    const QRect button(right - size.width() + 1, rect.center().y() - size.height() / 2,
                       size.width(), size.height());
    placed.insert(placed.begin(), {*it, button});
    right = button.left() - kButtonSpacing;
  }
  return placed;
}

QSize DictionaryWordDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
  const int text =
      QFontMetrics(codeFont()).height() + kLineSpacing + QFontMetrics(spellingFont()).height();
  // Every row takes its height from the edit button, built-in or not.
  const int button = buttonSize(Action::edit).height();
  return {option.rect.width(), std::max(text, button) + 2 * kPadding};
}

void DictionaryWordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= model_.rowCount()) return;
  const DictionaryWord& word = model_.word(index.row());
  const QRect rect = option.rect;
  painter->save();

  const auto placed = buttons(rect);
  // Text stops kSpacing short of the leftmost button, or short of the padding when there are no
  // buttons. A pinned word's pin then takes its own slot and narrows the text further.
  int textRight =
      (placed.empty() ? rect.right() - kPadding : placed.front().second.left()) - kSpacing;
  if (word.pinned) {
    const QRectF pin(textRight - kPinSize, rect.center().y() - kPinSize / 2.0, kPinSize, kPinSize);
    drawPin(painter, pin, appearance_.color(&TumarlyDesktopPalette::accent));
    textRight = static_cast<int>(pin.left()) - kSpacing;
  }

  const QFontMetrics codeMetrics(codeFont());
  const QFontMetrics spellingMetrics(spellingFont());
  const int textHeight = codeMetrics.height() + kLineSpacing + spellingMetrics.height();
  const int left = rect.left() + kPadding;
  const int width = std::max(0, textRight - left);
  int top = rect.center().y() - textHeight / 2;
  painter->setPen(appearance_.color(&TumarlyDesktopPalette::ink));
  painter->setFont(codeFont());
  const QString code = QString::fromStdString(word.code);
  painter->drawText(QRect(left, top, width, codeMetrics.height()),
                    Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter,
                    codeMetrics.elidedText(code, Qt::ElideRight, width));
  top += codeMetrics.height() + kLineSpacing;
  painter->setPen(appearance_.color(&TumarlyDesktopPalette::muted));
  painter->setFont(spellingFont());
  // One line, read left to right as a whole; each spelling keeps its own direction inside.
  QTextOption line(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
  line.setTextDirection(Qt::LeftToRight);
  line.setWrapMode(QTextOption::NoWrap);
  painter->drawText(QRectF(left, top, width, spellingMetrics.height()),
                    spellingMetrics.elidedText(spellings(word), Qt::ElideRight, width), line);

  for (const auto& [action, box] : placed) {
    QStyleOptionButton button;
    button.rect = box;
    button.text = title(action);
    button.state = QStyle::State_Raised;
    // A button is drawn enabled only when enabled(action) holds, matching the check in
    // editorEvent.
    if (enabled(action)) button.state |= QStyle::State_Enabled;
    button.palette = option.palette;
    button.fontMetrics = QFontMetrics(QApplication::font());
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
  }

  // The divider is drawn under every row except the last.
  if (index.row() + 1 < model_.rowCount()) {
    painter->setPen(QPen(appearance_.color(&TumarlyDesktopPalette::line), 1));
    painter->drawLine(rect.left() + kPadding, rect.bottom(), rect.right() - kPadding,
                      rect.bottom());
  }
  painter->restore();
}

bool DictionaryWordDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                         const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
  // Only a left-button release is handled; presses and other buttons are left to the view.
  if (event->type() != QEvent::MouseButtonRelease || !index.isValid()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  // The first enabled button under the pointer consumes the click. A click on a disabled button,
  // or outside all buttons, returns false and leaves the event to the view.
  for (const auto& [action, box] : buttons(option.rect)) {
    if (box.contains(mouse->position().toPoint()) && enabled(action)) {
      Q_EMIT requested(action, index.row());
      return true;
    }
  }
  return false;
}

}  // namespace tumarly
