#pragma once

#include <QAbstractButton>
#include <QFont>
#include <memory>

#include "Appearance/TumarlyDesktopPalette.h"
#include "Panel/CandidateTextCache.h"

namespace tumarly {

// One candidate row: its rank, its word, and the selection fill when highlighted. Never takes
// focus; the panel tells it how to look.
class CandidateButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CandidateButton(QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  // Tells accessibility when the state changes; redraws once control is back in the event loop,
  // and only if the state then differs from the one it last saw there: a layout marks the first
  // row just before the controller marks its own, which must not repaint the first row.
  void setSelected(bool selected);
  // Redraws now if the mark differs from the one last seen; the panel calls it just before it
  // paints, so that a mark and the changes made with it reach the screen in one paint.
  void applySelection();

  // Sets what the row shows; redraws only when that changed.
  void showWord(int rank, const QString& word, bool rtl, const TumarlyDesktopPalette& palette,
                bool highContrast, const QFont& wordFont);

  int rank = 0;
  bool rtl = false;
  TumarlyDesktopPalette palette = TumarlyDesktopPalette::light;
  bool highContrast = false;
  QFont wordFont;
  QFont rankFont;
  // Where the row's texts are laid out; a panel shares one among its rows.
  std::shared_ptr<CandidateTextCache> texts = std::make_shared<CandidateTextCache>();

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
  bool checkedSelected_ = false;  // the state when control last returned to the event loop
  bool selectionCheckQueued_ = false;
};

}  // namespace tumarly
