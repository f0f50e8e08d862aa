#pragma once

#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace tumarly {

class SettingsModel;

// The sections of the settings window, in the order of its section bar. View state only:
// never stored.
enum class SettingsSection { general, keyboard, voice, conversion, dictionary, privacy, help };

inline constexpr std::array<SettingsSection, 7> kAllSettingsSections = {
    SettingsSection::general,    SettingsSection::keyboard,   SettingsSection::voice,
    SettingsSection::conversion, SettingsSection::dictionary, SettingsSection::privacy,
    SettingsSection::help};

// The section button's text in the user's language.
QString title(SettingsSection section);

// Makes a section's page for one window: the page is built afresh each time its section is
// chosen, owned by `parent`, and reads and edits everything through the model.
using SettingsPageFactory = std::function<QWidget*(SettingsModel& model, QWidget* parent)>;

}  // namespace tumarly
