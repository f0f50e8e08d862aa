#pragma once

#include <QFont>

#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/TextStyle.h"

namespace tumarly {

// A page as wide as the settings window lets one be.
inline constexpr int kPageWidth = SettingsView::kPageMaximumWidth - 2 * SettingsView::kPagePadding;

// The callout style's size in the window's design, for the monospaced codes drawn in it.
inline constexpr int kCalloutPoints = 12;

// A text style at another weight: "the callout font of medium weight".
inline QFont styledFont(TextStyle style, QFont::Weight weight) {
  QFont font = textFont(style);
  font.setWeight(weight);
  return font;
}

}  // namespace tumarly
