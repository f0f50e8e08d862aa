#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace tumarly::testing {

// Drawn as on a dense screen, to be looked at.
inline constexpr qreal kScreenshotScale = 2;

// The widget (shown, laid out) drawn with its children, as the screen would show it.
QImage render(QWidget* widget, qreal scale = kScreenshotScale);
// Renders and writes a PNG into `folder` (made when missing); false when it could not be saved.
bool saveScreenshot(QWidget* widget, const QString& folder, const QString& name);

// The characters of `text` that no font draws for `font` (after Qt's fallbacks): each would
// show as a box.
QString missingCharacters(const QString& text, const QFont& font);

// Every visible label, button, check box and field under `root`, checked for what a user
// would see broken: a one-line text cut short by its box, or a character with no glyph.
// One line per problem, naming the widget and its text; empty when all is well.
std::vector<std::string> textProblems(QWidget* root);

}  // namespace tumarly::testing
