#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Appearance/AppearanceMode.h"
#include "Appearance/CandidateTypeface.h"
#include "Appearance/DesktopAppearance.h"
#include "Candidates/DesktopCandidates.h"
#include "Settings/Preferences.h"
#include "platform/defaults/DefaultsStore.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly {

class ProductMetrics;
class DesktopOnline;
class FileChooser;
class UrlOpener;
class Clipboard;

// The settings window's model, one per window, main thread only: the preferences as edited
// in this window, the typing trial's state, and the services the pages work on.
//
// Every real change of the preferences is stored at once (never in preview mode), writing
// only the keys whose values changed, so a value another writer stored meanwhile (a script
// chosen from the input menu) is never written back to an older one. The preferences are
// loaded once, when the model is made, and never reloaded.
class SettingsModel : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kInitialSample = "qaz";

  // What a model works on. Borrowed pointers must outlive the model; a null helper is
  // replaced by the desktop's own.
  struct Services {
    bool preview = false;
    // Read when the model is made; written on every real change unless `preview`.
    platform::DefaultsStore* defaults = nullptr;
    // The candidate service, borrowed or owned; none when it could not be loaded.
    DesktopCandidates* dictionary = nullptr;
    std::unique_ptr<DesktopCandidates> ownDictionary;
    // The metrics store and the service client; shared so the model may own them or not.
    std::shared_ptr<ProductMetrics> metrics;
    std::shared_ptr<DesktopOnline> online;
    FileChooser* fileChooser = nullptr;
    UrlOpener* urlOpener = nullptr;
    Clipboard* clipboard = nullptr;
    // The desktop's appearance, read when the appearance setting is "system".
    std::function<SystemAppearance()> systemAppearance;
    // The language data the trial draws with; the process's when null.
    const ustin::LanguageDataHolder* languageData = nullptr;
  };

  // The program's model: the standard defaults store; in preview a candidate service,
  // metrics store and client of its own that store nothing, otherwise the shared ones.
  static std::unique_ptr<SettingsModel> make(bool preview);

  explicit SettingsModel(Services services, QObject* parent = nullptr);
  ~SettingsModel() override;

  bool preview() const { return preview_; }

  // The preferences as edited here. Every assignment that changes them stores the changed
  // keys, clears the chosen candidate and refreshes the trial.
  const Preferences& preferences() const { return preferences_; }
  void setPreferences(const Preferences& preferences);
  // Changes a copy and assigns it: `model.editPreferences([](Preferences& p) { ... })`.
  void editPreferences(const std::function<void(Preferences&)>& edit);
  // The outcome of the last store write (ok when nothing needed writing).
  platform::DefaultsStatus lastSaveStatus() const { return lastSaveStatus_; }

  // The typing trial.
  const QString& sample() const { return sample_; }
  void setSample(const QString& sample);
  const std::optional<QString>& selectedSpelling() const { return selectedSpelling_; }
  const DesktopCandidates::Suggestions* suggestions() const {
    return suggestions_ ? &*suggestions_ : nullptr;
  }
  // Recomputes the trial candidates for the last code of the sample.
  void refreshCandidates();
  // Makes candidate i the trial's output; nothing for a position outside the list.
  void confirmCandidate(int index);
  // Forgets what was learnt (when there is a candidate service) and refreshes the trial.
  void clearLearning();
  // The Dictionary page changed the personal words: the trial starts over.
  void dictionaryDidChange();

  // The services the pages work on; null when absent.
  DesktopCandidates* dictionary() const { return dictionary_; }
  ProductMetrics* metrics() const { return metrics_.get(); }
  DesktopOnline* online() const { return online_.get(); }
  FileChooser& fileChooser() const { return *fileChooser_; }
  UrlOpener& urlOpener() const { return *urlOpener_; }
  Clipboard& clipboard() const { return *clipboard_; }

  // What the views derive from the model.
  // Whether the window is dark: the appearance setting, or the desktop's for "system".
  bool dark() const;
  DesktopAppearance appearance() const;
  // The candidate typeface of the current script.
  CandidateTypeface typeface() const;
  // The trial's output: the sample as typed in literal mode, else the chosen candidate,
  // else the sample rendered in the script (empty when the language data failed to load).
  QString result() const;
  // The trial cannot draw: the language data failed to load for good.
  bool languageDataFailed() const { return languageData_->data() == nullptr; }

  // The desktop's appearance changed (the window calls this when it sees the change).
  void systemAppearanceDidChange();

 Q_SIGNALS:
  void preferencesChanged();
  void sampleChanged();
  void selectedSpellingChanged();
  void suggestionsChanged();
  // dark() or appearance() may have changed.
  void appearanceChanged();

 private:
  void trialStartsOver();

  bool preview_;
  platform::DefaultsStore* defaults_;
  std::unique_ptr<DesktopCandidates> ownDictionary_;
  DesktopCandidates* dictionary_;
  std::shared_ptr<ProductMetrics> metrics_;
  std::shared_ptr<DesktopOnline> online_;
  std::unique_ptr<FileChooser> ownFileChooser_;
  std::unique_ptr<UrlOpener> ownUrlOpener_;
  std::unique_ptr<Clipboard> ownClipboard_;
  FileChooser* fileChooser_;
  UrlOpener* urlOpener_;
  Clipboard* clipboard_;
  std::function<SystemAppearance()> systemAppearance_;
  const ustin::LanguageDataHolder* languageData_;

  Preferences preferences_;
  platform::DefaultsStatus lastSaveStatus_ = platform::DefaultsStatus::ok;
  QString sample_;
  std::optional<QString> selectedSpelling_;
  std::optional<DesktopCandidates::Suggestions> suggestions_;
};

}  // namespace tumarly
