#include "SettingsPages.h"

#include "SettingsEditors/EditorPages.h"
#include "SettingsWindow/SettingsWindow.h"

namespace tumarly {

// The General and Guide pages belong to the window itself; a section nobody fills shows
// nothing.
void registerSettingsPages(SettingsWindow& window) {
  window.setPage(SettingsSection::keyboard, editor_pages::layoutPage);
  window.setPage(SettingsSection::conversion, editor_pages::conversionPage);
  window.setPage(SettingsSection::dictionary, editor_pages::dictionaryPage);
}

}  // namespace tumarly
