/*
 * Builds the settings pages that edit keyboard layouts, text conversion and the dictionary, each
 * from the shared SettingsModel. Pages that paint with the window's colours get the current
 * appearance now, and again on every appearanceChanged. The conversion and dictionary pages need a
 * loaded dictionary; without one, null is returned and no page is built.
 */
#include "SettingsEditors/EditorPages.h"

#include "Settings/Preferences.h"
#include "SettingsEditors/DictionarySettingsView.h"
#include "SettingsEditors/KeyboardLayoutSettings.h"
#include "SettingsEditors/TextConverterView.h"
#include "SettingsWindow/SettingsModel.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly::editor_pages {

namespace {

// Keeps a page's own drawing in the window's palette.
template <class Page>
Page* followAppearance(SettingsModel& model, Page* page) {
  // The connection uses the page as its context, so it ends when the page is destroyed. The model
  // is captured by reference and has to outlive the page.
  page->setAppearance(model.appearance());
  QObject::connect(&model, &SettingsModel::appearanceChanged, page,
                   [&model, page] { page->setAppearance(model.appearance()); });
  return page;
}

}  // namespace

QWidget* layoutPage(SettingsModel& model, QWidget* parent) {
  const ustin::LanguageData* data = ustin::languageData().data();
  // The binding reads and writes through the model on every call, so the page never holds a stale
  // copy of the preferences.
  PreferencesBinding binding{[&model] { return model.preferences(); },
                             [&model](const Preferences& p) { model.setPreferences(p); }};
  return followAppearance(
      model, new KeyboardLayoutSettings(std::move(binding), data ? &data->engine : nullptr,
                                        LocalText(), parent));
}

QWidget* conversionPage(SettingsModel& model, QWidget* parent) {
  if (model.dictionary() == nullptr) return nullptr;
  return new TextConverterView(*model.dictionary(), model.fileChooser(), model.clipboard(),
                               LocalText(), parent);
}

QWidget* dictionaryPage(SettingsModel& model, QWidget* parent) {
  if (model.dictionary() == nullptr) return nullptr;
  return followAppearance(model, new DictionarySettingsView(
                                     *model.dictionary(), [&model] { model.dictionaryDidChange(); },
                                     model.fileChooser(), LocalText(), parent));
}

}  // namespace tumarly::editor_pages
