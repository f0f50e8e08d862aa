#include "SettingsPages.h"

#include "Feedback/ProductFeedbackView.h"
#include "SettingsEditors/EditorPages.h"
#include "SettingsWindow/SettingsWindow.h"
#include "VoiceSettings/VoiceSettingsView.h"

namespace tumarly {

// The General and Guide pages belong to the window itself; a section nobody fills shows
// nothing.
void registerSettingsPages(SettingsWindow& window) {
  window.setPage(SettingsSection::keyboard, editor_pages::layoutPage);
  window.setPage(SettingsSection::conversion, editor_pages::conversionPage);
  window.setPage(SettingsSection::dictionary, editor_pages::dictionaryPage);
  window.setPage(SettingsSection::voice, &VoiceSettingsView::page);
  window.setPage(SettingsSection::privacy, &ProductFeedbackView::page);
}

}  // namespace tumarly
