#include "SettingsPages.h"

#include "SettingsWindow/SettingsWindow.h"

namespace tumarly {

// The General and Guide pages belong to the window itself; a section nobody fills shows
// nothing.
void registerSettingsPages(SettingsWindow&) {}

}  // namespace tumarly
