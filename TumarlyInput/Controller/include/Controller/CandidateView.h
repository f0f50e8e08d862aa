#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Appearance/AppearanceMode.h"
#include "Appearance/CandidateTypeface.h"
#include "platform/input/TextRange.h"

namespace tumarly {

// What the controller hands a candidate view for one display.
struct CandidateLayout {
  std::vector<std::u16string> words;  // in rank order, shown numbered from 1
  std::u16string codes;               // the typed phonetic code, for the header
  bool rtl = false;                   // the Arabic-based script
  platform::Rect anchor;              // the caret's line rectangle
  platform::Rect visible;             // the usable part of the caret's screen
  CandidateTypeface typeface;         // chosen for the script
  AppearanceMode appearance = AppearanceMode::system;
  // Called with a row's index when the user clicks it.
  std::function<void(std::size_t)> onSelect;
};

// Where the controller shows its candidates: our own panel at the caret (X11), or the
// desktop's IBus panel through a lookup table (Wayland).
class CandidateView {
 public:
  virtual ~CandidateView() = default;

  // Sizes, places and fills the view and keeps the selection action; the caller then shows
  // it with orderFront(). Afterwards the first row is marked.
  virtual void layout(const CandidateLayout& request) = 0;
  // Shows the view above every window, without taking focus.
  virtual void orderFront() = 0;
  // Marks the row at `selected` and no other.
  virtual void markRows(std::size_t selected) = 0;
  // Hides the view, drops its selection action and forgets that it was laid out in one row.
  virtual void orderOut() = 0;

  virtual bool isVisible() const = 0;
  // The last layout put the candidates in one row.
  virtual bool horizontal() const = 0;
  // The candidates of the last layout.
  virtual std::size_t count() const = 0;
  // False for a view that the desktop places itself (an IBus lookup table): then the
  // controller asks for no caret rectangle or screen before showing it.
  virtual bool followsCaret() const { return true; }
  // The height of a line of text in the typeface's word font: what a caret reported as a
  // point (no height) stands for. 0 when the view cannot say.
  virtual double lineHeight(const CandidateTypeface& typeface) const {
    (void)typeface;
    return 0;
  }
};

}  // namespace tumarly
