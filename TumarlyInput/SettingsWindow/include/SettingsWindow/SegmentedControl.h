#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "Appearance/DesktopAppearance.h"

namespace tumarly {

// A row of exclusive checkable buttons standing for one choice among a few, at its natural
// size. Options are addressed by position.
class SegmentedControl : public QWidget {
  Q_OBJECT

 public:
  explicit SegmentedControl(const QStringList& options, QWidget* parent = nullptr);

  int selected() const;
  // Marks an option without reporting it.
  void setSelected(int index);
  int count() const;
  QAbstractButton* button(int index) const;
  // Colours the segments: the chosen one in selection and accent.
  void setAppearance(const DesktopAppearance& appearance);

 Q_SIGNALS:
  // The user chose an option.
  void chosen(int index);

 private:
  QButtonGroup* group_;
};

}  // namespace tumarly
