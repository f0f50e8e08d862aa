/*
 * Holds the settings window's state: preferences, a trial sample, the suggestions for its last
 * code, and any candidate chosen from them. Injected services are used when present; otherwise the
 * model creates and owns desktop defaults. Every preference or sample change flows through
 * trialStartsOver, which drops the chosen spelling and fetches suggestions again. Signals report
 * each change, and result() gives the text the trial produces.
 */
#include "SettingsWindow/SettingsModel.h"

#include <QChar>
#include <QRegularExpression>

#include "SettingsOnline.h"
#include "SettingsWindow/Clipboard.h"
#include "SettingsWindow/FileChooser.h"
#include "SettingsWindow/UrlOpener.h"

namespace tumarly {
namespace {

// The last code of the trial text: its last piece between whitespace, or empty.
QString lastCode(const QString& sample) {
  // For example, "salem dos" gives "dos", while an empty or all-space sample gives an empty
  // string.
  const QStringList pieces =
      sample.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.back();
}

}  // namespace

// An owned dictionary wins over a borrowed one; language data falls back to ustin::languageData().
SettingsModel::SettingsModel(Services services, QObject* parent)
    : QObject(parent),
      preview_(services.preview),
      defaults_(services.defaults),
      ownDictionary_(std::move(services.ownDictionary)),
      dictionary_(ownDictionary_ ? ownDictionary_.get() : services.dictionary),
      metrics_(std::move(services.metrics)),
      online_(std::move(services.online)),
      systemAppearance_(std::move(services.systemAppearance)),
      languageData_(services.languageData ? services.languageData : &ustin::languageData()),
      sample_(QString::fromUtf8(kInitialSample)) {
  // A desktop implementation is created only when none was injected; each service pointer below
  // then refers to the injected object or the owned one.
  if (!services.fileChooser) ownFileChooser_ = std::make_unique<DesktopFileChooser>();
  if (!services.urlOpener) ownUrlOpener_ = std::make_unique<DesktopUrlOpener>();
  if (!services.clipboard) ownClipboard_ = std::make_unique<DesktopClipboard>();
  fileChooser_ = services.fileChooser ? services.fileChooser : ownFileChooser_.get();
  urlOpener_ = services.urlOpener ? services.urlOpener : ownUrlOpener_.get();
  clipboard_ = services.clipboard ? services.clipboard : ownClipboard_.get();
  // Without an injected source, the system appearance is read through currentSystemAppearance.
  if (!systemAppearance_) systemAppearance_ = currentSystemAppearance;
  // Loaded once, also in preview; never reloaded while the window is open.
  if (defaults_) preferences_ = Preferences::load(*defaults_);
}

SettingsModel::~SettingsModel() = default;

// A preview owns a bundled dictionary, which is null if loading fails, and then offers no
// suggestions. Otherwise the model borrows the native one.
std::unique_ptr<SettingsModel> SettingsModel::make(bool preview) {
  Services services;
  services.preview = preview;
  services.defaults = platform::DefaultsStore::standard();
  if (preview) {
    // Nothing of the preview's learning, metrics or service state is stored.
    services.ownDictionary = DesktopCandidates::bundled(nullptr).valueOr(nullptr);
  } else {
    services.dictionary = DesktopCandidates::native();
  }
  SettingsOnline online = SettingsOnline::make(preview, services.defaults);
  services.metrics = std::move(online.metrics);
  services.online = std::move(online.online);
  return std::make_unique<SettingsModel>(std::move(services));
}

void SettingsModel::setPreferences(const Preferences& preferences) {
  // Equal preferences cause no save, no signal and no trial restart.
  if (preferences == preferences_) return;
  const Preferences previous = preferences_;
  // Read before assignment, because dark() reads preferences_.
  const bool wasDark = dark();
  preferences_ = preferences;
  // Saved only outside preview and only with a store; the previous values go to saveChanges, and
  // its status is kept in lastSaveStatus_.
  if (!preview_ && defaults_) lastSaveStatus_ = preferences_.saveChanges(previous, *defaults_);
  Q_EMIT preferencesChanged();
  // appearanceChanged follows preferencesChanged and fires only if the appearance mode or the
  // effective darkness differs.
  if (previous.appearance != preferences_.appearance || wasDark != dark())
    Q_EMIT appearanceChanged();
  trialStartsOver();
}

// The edit works on a copy, so an edit that changes nothing emits nothing.
void SettingsModel::editPreferences(const std::function<void(Preferences&)>& edit) {
  Preferences changed = preferences_;
  edit(changed);
  setPreferences(changed);
}

void SettingsModel::setSample(const QString& sample) {
  if (sample == sample_) return;
  sample_ = sample;
  Q_EMIT sampleChanged();
  trialStartsOver();
}

void SettingsModel::trialStartsOver() {
  // selectedSpellingChanged fires only if a spelling was chosen.
  if (selectedSpelling_) {
    selectedSpelling_.reset();
    Q_EMIT selectedSpellingChanged();
  }
  refreshCandidates();
}

void SettingsModel::refreshCandidates() {
  // 1. The code being typed at the end of the sample.
  const QString word = lastCode(sample_);
  // Even the absent case emits suggestionsChanged, so views clear any old list.
  const auto absent = [this] {
    suggestions_.reset();
    Q_EMIT suggestionsChanged();
  };
  // 2.–4. No candidates for literal typing, after a space, or without a service.
  if (preferences_.literal) return absent();
  // A trailing space means the last code is finished; for example, "salem " gives no candidates
  // although lastCode would give "salem".
  if (!sample_.isEmpty() && sample_.back().isSpace()) return absent();
  if (!dictionary_) return absent();
  // 5., 6. The trial never confirms, so it teaches the core nothing.
  suggestions_ =
      dictionary_->suggest(word.toStdString(), preferences_.script, preferences_.localLearning);
  Q_EMIT suggestionsChanged();
}

void SettingsModel::confirmCandidate(int index) {
  // Indexes outside the current list are ignored; for example, index 3 of a three-word list
  // changes nothing.
  if (!suggestions_ || index < 0 || index >= int(suggestions_->words().size())) return;
  selectedSpelling_ = QString::fromStdString(suggestions_->words()[std::size_t(index)]);
  Q_EMIT selectedSpellingChanged();
}

void SettingsModel::clearLearning() {
  // The suggestions are fetched again after clearing, so the list no longer comes from the old
  // state.
  if (dictionary_) dictionary_->clearLearning();
  refreshCandidates();
}

// Called from outside when the dictionary changes; the chosen spelling is dropped and the list
// fetched again.
void SettingsModel::dictionaryDidChange() { trialStartsOver(); }

bool SettingsModel::dark() const {
  return usesDarkPalette(preferences_.appearance, systemAppearance_());
}

DesktopAppearance SettingsModel::appearance() const {
  return DesktopAppearance{dark() ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light};
}

CandidateTypeface SettingsModel::typeface() const {
  return preferences_.candidateTypeface(preferences_.script);
}

// Literal mode returns the sample as typed. A chosen candidate comes next. Otherwise the whole
// sample is rendered in the current script, or the result is empty if no language data is loaded.
QString SettingsModel::result() const {
  if (preferences_.literal) return sample_;
  if (selectedSpelling_) return *selectedSpelling_;
  const ustin::LanguageData* data = languageData_->data();
  if (!data) return {};
  const std::u32string rendered =
      data->engine.render(sample_.toStdU32String(), preferences_.script);
  return QString::fromStdU32String(rendered);
}

void SettingsModel::systemAppearanceDidChange() {
  // Only the system appearance mode follows changes in the system's appearance.
  if (preferences_.appearance == AppearanceMode::system) Q_EMIT appearanceChanged();
}

}  // namespace tumarly
