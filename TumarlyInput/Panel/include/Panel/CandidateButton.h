#pragma once

#include <QAbstractButton>
#include <QFont>

#include "Appearance/TumarlyDesktopPalette.h"

namespace tumarly {

// One candidate row: its rank, its word, and the selection fill when highlighted. Never takes
// focus; the panel tells it how to look.
class CandidateButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CandidateButton(QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  // Redraws and tells accessibility when the state changes.
  void setSelected(bool selected);

  int rank = 0;
  bool rtl = false;
  TumarlyDesktopPalette palette = TumarlyDesktopPalette::light;
  bool highContrast = false;
  QFont wordFont;
  QFont rankFont;

  // The colours the row is drawn in; exposed so tests can check the high-contrast path.
  QColor textColor() const;
  QColor selectionFill() const;
  QColor rankColor() const;

  // The rectangles the rank and the word are drawn in.
  QRectF rankRect() const;
  QRectF wordRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_ = false;
};

}  // namespace tumarly
