/*
 * Lays out one checkable tool button per option in a gapless row, all held in an exclusive
 * QButtonGroup. Each button's id is its option index, and selected(), setSelected() and button()
 * are all addressed by that index. A user click re-emits the id as chosen. setAppearance restyles
 * every segment through one style sheet built from the palette.
 */
#include "SettingsWindow/SegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tumarly {

SegmentedControl::SegmentedControl(const QStringList& options, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  // Checking one segment unchecks the others.
  group_->setExclusive(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Zero spacing makes the buttons touch, so they read as one segmented bar.
  row->setSpacing(0);
  for (int i = 0; i < options.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(options[i]);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAccessibleName(options[i]);
    // The id is the index in options, which ties every index-based accessor to the option's
    // position.
    group_->addButton(button, i);
    row->addWidget(button);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // idClicked follows user clicks; setSelected's setChecked emits no click, so chosen does not
  // fire for it.
  connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::chosen);
}

// QButtonGroup reports -1 while no segment is checked, as it is before any selection.
int SegmentedControl::selected() const { return group_->checkedId(); }

void SegmentedControl::setSelected(int index) {
  // An index with no button, such as -1 or count(), is ignored.
  if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
}

int SegmentedControl::count() const { return int(group_->buttons().size()); }

QAbstractButton* SegmentedControl::button(int index) const { return group_->button(index); }

void SegmentedControl::setAppearance(const DesktopAppearance& appearance) {
  // Turns a palette field into a #rrggbb string for the style sheet.
  const auto hex = [&appearance](std::uint32_t TumarlyDesktopPalette::*field) {
    return appearance.color(field).name(QColor::HexRgb);
  };
  // The accent (%5) serves as both the checked text colour and the checked border colour.
  setStyleSheet(
      QStringLiteral(
          "QToolButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 9px; }"
          "QToolButton:checked { background: %4; color: %5; border-color: %5; }"
          "QToolButton:disabled { color: %6; }")
          .arg(hex(&TumarlyDesktopPalette::surface), hex(&TumarlyDesktopPalette::ink),
               hex(&TumarlyDesktopPalette::line), hex(&TumarlyDesktopPalette::selection),
               hex(&TumarlyDesktopPalette::accent), hex(&TumarlyDesktopPalette::muted)));
}

}  // namespace tumarly
