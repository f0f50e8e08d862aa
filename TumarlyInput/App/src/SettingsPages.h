#pragma once

namespace tumarly {

class SettingsWindow;

// Gives the settings window the pages of the program's other areas, one factory per section.
void registerSettingsPages(SettingsWindow& window);

}  // namespace tumarly
