/*
 * Turns the desktop colour set into a QPalette with the same roles in the active, inactive and
 * disabled groups. explicitPalette copies a palette so that every role counts as set.
 */
#include "SettingsWindow/WindowPalette.h"

namespace tumarly {

QPalette windowPalette(const TumarlyDesktopPalette& colors) {
  const QColor page = paletteColor(colors.page);
  const QColor surface = paletteColor(colors.surface);
  const QColor ink = paletteColor(colors.ink);
  const QColor muted = paletteColor(colors.muted);
  const QColor line = paletteColor(colors.line);
  const QColor accent = paletteColor(colors.accent);
  const QColor selection = paletteColor(colors.selection);
  const QColor key = paletteColor(colors.key);
  // The surface colour is reused as the colour drawn on the accent, for highlighted and bright
  // text.
  const QColor onAccent = paletteColor(colors.surface);

  QPalette palette;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Only the text roles dim when disabled; backgrounds keep their colours.
    const bool disabled = group == QPalette::Disabled;
    palette.setColor(group, QPalette::Window, page);
    palette.setColor(group, QPalette::WindowText, disabled ? muted : ink);
    palette.setColor(group, QPalette::Base, surface);
    palette.setColor(group, QPalette::AlternateBase, selection);
    palette.setColor(group, QPalette::Text, disabled ? muted : ink);
    palette.setColor(group, QPalette::PlaceholderText, muted);
    palette.setColor(group, QPalette::Button, key);
    palette.setColor(group, QPalette::ButtonText, disabled ? muted : ink);
    palette.setColor(group, QPalette::BrightText, onAccent);
    palette.setColor(group, QPalette::ToolTipBase, surface);
    palette.setColor(group, QPalette::ToolTipText, ink);
    palette.setColor(group, QPalette::Highlight, accent);
    palette.setColor(group, QPalette::HighlightedText, onAccent);
    palette.setColor(group, QPalette::Link, accent);
    palette.setColor(group, QPalette::LinkVisited, accent);
    palette.setColor(group, QPalette::Light, surface);
    palette.setColor(group, QPalette::Midlight, key);
    // Mid, Dark and Shadow all take the line colour, so frames and dividers drawn from them match.
    palette.setColor(group, QPalette::Mid, line);
    palette.setColor(group, QPalette::Dark, line);
    palette.setColor(group, QPalette::Shadow, line);
  }
  return palette;
}

// Each brush is set role by role, and setBrush marks that role as set in the new palette. A widget
// given it therefore keeps all its colours rather than taking unset ones from its parent.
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

}  // namespace tumarly
