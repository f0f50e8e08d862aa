#pragma once

class QWidget;

namespace tumarly {
class SettingsModel;
}

// The settings window's Layout, Text Conversion and Dictionary pages, made over a window's
// model: the factories the program registers for those sections.
namespace tumarly::editor_pages {

QWidget* layoutPage(SettingsModel& model, QWidget* parent);
// Null without a candidate service (the window then says the data could not be loaded).
QWidget* conversionPage(SettingsModel& model, QWidget* parent);
QWidget* dictionaryPage(SettingsModel& model, QWidget* parent);

}  // namespace tumarly::editor_pages
