#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Appearance/AppearanceMode.h"
#include "Appearance/TumarlyDesktopPalette.h"
#include "Panel/CandidateButton.h"
#include "Panel/CandidatePanelGeometry.h"
#include "Panel/CandidateSurface.h"
#include "Panel/CandidateTextCache.h"
#include "platform/compositing/Compositing.h"

class QLabel;

namespace tumarly {

// The floating window of candidates beside the caret. It never takes focus or activates: the
// client keeps the keyboard while the user picks with keys or the mouse.
class CandidatePanel : public QWidget {
 public:
  // Shows the bundle's candidate icon in the header (none when the image is missing). The icon
  // is read when the panel is first laid out, once for every panel: reading an image loads
  // Qt's image plugins, work that has no place in the key that makes a session's panel.
  CandidatePanel();
  // With the given header image; a null image leaves the header without a logo.
  explicit CandidatePanel(const QImage& logoImage);

  // Sizes, places and colours the panel for the words, the typed code and the caret. The anchor
  // and the visible frame are in Qt's global coordinates (y grows downwards). The caller then
  // shows the panel with `orderFront()`. Only what differs from the last layout is redrawn, and
  // texts measured before are not measured again.
  void layout(const QStringList& words, const QString& code, bool rtl, const QRect& anchor,
              const QRect& visible, AppearanceMode mode, const QFont& wordFont, int rowHeight,
              std::function<void(int)> onSelect);

  // A row's action: calls the selection action with the row's index.
  void select(int index);

  // Marks the row with this index selected and every other one not.
  void markSelected(int index);

  void orderFront();
  // Hides the panel, forgets the selection action, the one-line layout and the texts shown.
  void dismiss();

  // What the keyboard's arrows need to know: shown, in one line, how many rows.
  bool horizontal() const { return horizontal_; }
  int candidateCount() const { return int(buttons_.size()); }
  bool shown() const { return isVisible(); }

  // The screen that holds the caret (the first whose frame meets it grown by one point), as its
  // available geometry; nothing when no screen does.
  static std::optional<QRect> visibleFrameFor(const QRect& anchor);

  // The caret rectangle the input-method server reports in the X root window's device pixels,
  // in the Qt global coordinates `layout` takes (they differ when Qt scales a dense screen).
  static QRect anchorFromRootWindow(const QRect& device);

  // Asked at a layout while the panel is hidden, not again while it stays up (the answer costs a
  // round trip to the X server): without a compositor the clear corners would show black, so a
  // window mask cuts them off instead.
  std::function<bool()> translucentWindowsShow = platform::translucentWindowsShow;

  const CandidateSurface& surface() const { return *surface_; }
  const QLabel& codeLabel() const { return *codeLabel_; }
  const std::vector<CandidateButton*>& buttons() const { return buttons_; }
  bool highContrast() const { return highContrast_; }
  const CandidateTextCache& texts() const { return *texts_; }

 protected:
  bool event(QEvent* event) override;

 private:
  // Whether the card's colours changed.
  bool applyColours(const TumarlyDesktopPalette& palette, bool highContrast);
  void applyMask(bool masked);
  void matchButtons(int count);

  CandidateSurface* surface_;
  QLabel* codeLabel_;
  std::vector<CandidateButton*> buttons_;
  std::shared_ptr<CandidateTextCache> texts_ = std::make_shared<CandidateTextCache>();
  std::function<void(int)> onSelect_;
  bool horizontal_ = false;
  bool highContrast_ = false;
  QFont labelFont_;
  QString code_;
  // The window size the corner mask was cut for; nothing while no mask is set.
  std::optional<QSize> maskedSize_;
  // Whether the corners are cut, as the compositor was when the panel last came up.
  bool cutsCorners_ = false;
  // Whether the bundle's icon is still to be read into the header.
  bool readsBundleLogo_ = false;
};

}  // namespace tumarly
