#include "SettingsPages.h"

#include "Feedback/ProductFeedbackView.h"
#include "SettingsWindow/SettingsWindow.h"
#include "VoiceSettings/VoiceSettingsView.h"

namespace tumarly {

// The General and Guide pages belong to the window itself; a section nobody fills shows
// nothing.
void registerSettingsPages(SettingsWindow& window) {
  window.setPage(SettingsSection::voice, &VoiceSettingsView::page);
  window.setPage(SettingsSection::privacy, &ProductFeedbackView::page);
}

}  // namespace tumarly
