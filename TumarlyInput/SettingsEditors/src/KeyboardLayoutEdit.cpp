/*
 * Helpers over keyboard preferences: which layout to show for a script, whether a custom layout
 * exists, and how saving one key turns into new preferences. Custom layouts and per-script choices
 * are keyed by the script's raw number.
 */
#include "SettingsEditors/KeyboardLayoutEdit.h"

namespace tumarly::keyboard_layout_edit {

namespace {
int number(Script script) { return static_cast<int>(text_core::RawValue(script)); }
}  // namespace

const DesktopKeyboardLayout& shownLayout(const DesktopKeyboardPreferences& keyboard,
                                         Script script) {
  const DesktopKeyboardLayout* active = keyboard.activeLayout(script);
  // Falls back to the phonetic layout when the script has no active layout.
  return active != nullptr ? *active : DesktopKeyboardLayout::phonetic();
}

bool offersCustom(const DesktopKeyboardPreferences& keyboard, Script script) {
  return keyboard.custom.contains(number(script));
}

std::optional<DesktopKeyboardPreferences> savedKey(const DesktopKeyboardPreferences& keyboard,
                                                   Script script, std::size_t key,
                                                   std::string_view normal, std::string_view shift,
                                                   const ustin::MappingEngine* engine) {
  if (key >= DesktopKeyboardLayout::kKeyCount) return std::nullopt;
  const auto stored = keyboard.custom.find(number(script));
  const bool keepsStored = stored != keyboard.custom.end() && stored->second.isComplete();
  // The first save for a script starts from the layout being shown, so the custom copy inherits
  // every other key. Later saves edit the stored custom layout, unless it is incomplete.
  DesktopKeyboardLayout edited = keepsStored ? stored->second : shownLayout(keyboard, script);
  if (!edited.isComplete()) return std::nullopt;

  const std::optional<std::string> n =
      DesktopKeyboardLayout::validatedBinding(normal, edited.direct, engine);
  const std::optional<std::string> s =
      DesktopKeyboardLayout::validatedBinding(shift, edited.direct, engine);
  // Both layers must validate; one bad binding rejects the whole save.
  if (!n || !s) return std::nullopt;

  edited.normal[key] = *n;
  edited.shift[key] = *s;
  // The result is a changed copy that also switches the script to its custom layout; the input
  // preferences are left as they were.
  DesktopKeyboardPreferences saved = keyboard;
  saved.custom[number(script)] = std::move(edited);
  saved.choices[number(script)] = DesktopKeyboardLayout::Choice::custom;
  return saved;
}

}  // namespace tumarly::keyboard_layout_edit
