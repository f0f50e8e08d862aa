/*
 * Builds the offline-dictation page as two group boxes and writes every control change straight
 * into the model's preferences. refresh redraws everything from the preferences, the model paths
 * and the microphone. It runs at construction, on every preferencesChanged, after each models
 * button, on each show, and whenever the top-level window is activated, through an event filter
 * that showEvent installs on that window. The lookups for the worker, resources and punctuation
 * model can be injected through Services and otherwise fall back to DictationModels. The
 * microphone is either borrowed or made here as a child.
 */
#include "VoiceSettings/VoiceSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <system_error>

#include "Dictation/DictationModels.h"
#include "Settings/Preferences.h"
#include "SettingsWindow/Alert.h"
#include "SettingsWindow/FileChooser.h"
#include "SettingsWindow/PlainButton.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/TextStyle.h"
#include "VoiceSettings/DefaultMicrophone.h"

namespace tumarly {
namespace {

// The placeholder text role draws the note dimmed, in the palette's secondary colour.
QLabel* calloutNote(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(textFont(TextStyle::callout));
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// A label, then a control at its natural size.
QHBoxLayout* row(QLabel* label, QWidget* control) {
  // The trailing stretch keeps the label and the control packed to the left at their natural
  // sizes.
  auto* layout = new QHBoxLayout;
  layout->addWidget(label);
  layout->addWidget(control);
  layout->addStretch(1);
  return layout;
}

// The same file list feeds the choose-models note and the refusal alert, so both name the same
// files.
QStringList modelFiles() {
  QStringList files;
  for (const std::string& name : DictationModels::filenames())
    files.push_back(QString::fromStdString(name));
  return files;
}

}  // namespace

// Only the file chooser comes from the model; the constructor fills in the other services with the
// running program's.
QWidget* VoiceSettingsView::page(SettingsModel& model, QWidget* parent) {
  Services services;
  services.fileChooser = &model.fileChooser();
  return new VoiceSettingsView(model, std::move(services), parent);
}

VoiceSettingsView::VoiceSettingsView(SettingsModel& model, Services services, QWidget* parent)
    : QWidget(parent),
      model_(model),
      services_(std::move(services)),
      language_(DictationCopy::userLanguage()) {
  // The language is read once, so the texts do not follow a language change while the page exists.
  copy_ = VoiceSettingsCopy::of(language_);
  if (!services_.worker) services_.worker = [] { return DictationModels::worker(); };
  if (!services_.resources) services_.resources = [] { return DictationModels::resources(); };
  if (!services_.punctuation)
    services_.punctuation = [] { return DictationModels::punctuationDirectory(); };
  // A microphone made here is owned through its QObject parent; a borrowed one is never deleted by
  // the page.
  if (!services_.microphone) services_.microphone = new DefaultMicrophone(QString(), this);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kSpacing);
  stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);

  // 1. The dictation group.
  dictationGroup_ = new QGroupBox(this);
  auto* first = new QVBoxLayout(dictationGroup_);
  first->setContentsMargins(kGroupPadding, kGroupPadding, kGroupPadding, kGroupPadding);
  first->setSpacing(kFirstGroupSpacing);
  enable_ = new QCheckBox(copy_.enable, dictationGroup_);
  first->addWidget(enable_);
  shortcut_ = new QComboBox(dictationGroup_);
  // Items carry the shortcut's raw value as data. showPreferences selects by that data, so a
  // stored value missing from the choices gives index -1 and an empty selection.
  for (const DictationShortcut& choice : DictationShortcut::choices())
    shortcut_->addItem(QString::fromStdString(choice.title()),
                       QString::fromStdString(choice.rawValue));
  shortcut_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* shortcutLabel = new QLabel(copy_.shortcut, dictationGroup_);
  shortcutLabel->setBuddy(shortcut_);
  first->addLayout(row(shortcutLabel, shortcut_));
  first->addWidget(calloutNote(copy_.shortcutNote, dictationGroup_));
  desktopKeysNote_ = calloutNote(copy_.desktopKeysNote, dictationGroup_);
  first->addWidget(desktopKeysNote_);
  stack->addWidget(dictationGroup_);

  // 2. The voice options group.
  auto* options = new QGroupBox(copy_.voiceOptions, this);
  auto* second = new QVBoxLayout(options);
  second->setContentsMargins(kGroupPadding, kGroupPadding, kGroupPadding, kGroupPadding);
  second->setSpacing(kSecondGroupSpacing);
  output_ = new QComboBox(options);
  // Item data is the enum's integer value, turned back into a choice by dictationOutputFromRaw
  // when the user picks one.
  for (DictationOutput choice : {DictationOutput::followInput, DictationOutput::cyrillic,
                                 DictationOutput::arabic, DictationOutput::latin})
    output_->addItem(QString::fromStdString(title(choice)), static_cast<int>(choice));
  output_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* outputLabel = new QLabel(copy_.output, options);
  outputLabel->setBuddy(output_);
  second->addLayout(row(outputLabel, output_));
  punctuation_ = new QCheckBox(copy_.punctuation, options);
  second->addWidget(punctuation_);
  microphoneValue_ = new QLabel(options);
  second->addLayout(row(new QLabel(copy_.microphone, options), microphoneValue_));

  auto* models = new QHBoxLayout;
  models->setSpacing(kModelsRowSpacing);
  models->addWidget(new QLabel(copy_.models, options), 0, Qt::AlignVCenter);
  modelsStatus_ = new QLabel(options);
  models->addWidget(modelsStatus_, 0, Qt::AlignVCenter);
  chooseFolder_ = plainButton(copy_.chooseFolder, options);
  models->addWidget(chooseFolder_, 0, Qt::AlignVCenter);
  useBuiltIn_ = plainButton(copy_.useBuiltIn, options);
  models->addWidget(useBuiltIn_, 0, Qt::AlignVCenter);
  models->addStretch(1);
  second->addLayout(models);
  note_ = calloutNote(QString(), options);
  second->addWidget(note_);
  stack->addWidget(options);

  // toggled also fires on programmatic setChecked, hence the signal blockers in showPreferences.
  // The combo boxes listen to activated, which only user choices emit, so they need no blocker.
  connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
    model_.editPreferences([on](Preferences& p) { p.dictationEnabled = on; });
  });
  connect(shortcut_, &QComboBox::activated, this, [this](int index) {
    const auto chosen =
        DictationShortcut::fromRawValue(shortcut_->itemData(index).toString().toStdString());
    // An item whose data no longer maps to a shortcut changes nothing.
    if (chosen) model_.editPreferences([&](Preferences& p) { p.dictationShortcut = *chosen; });
  });
  connect(output_, &QComboBox::activated, this, [this](int index) {
    const auto chosen = dictationOutputFromRaw(output_->itemData(index).toInt());
    if (chosen) model_.editPreferences([&](Preferences& p) { p.dictationOutput = *chosen; });
  });
  connect(punctuation_, &QCheckBox::toggled, this, [this](bool on) {
    model_.editPreferences([on](Preferences& p) { p.dictationPunctuation = on; });
  });
  connect(chooseFolder_, &QPushButton::clicked, this, [this] {
    chooseSpeechModels();
    // The chooser answers through a callback, which refreshes again once a folder is accepted;
    // this refresh covers the cancelled and refused cases.
    refresh();
  });
  connect(useBuiltIn_, &QPushButton::clicked, this, [this] {
    model_.editPreferences([](Preferences& p) { p.dictationModels.clear(); });
    refresh();
  });
  connect(&model_, &SettingsModel::preferencesChanged, this, &VoiceSettingsView::refresh);
  // Microphone answers arrive on their own, so only the microphone row is redrawn for them.
  connect(services_.microphone, &DefaultMicrophone::changed, this,
          &VoiceSettingsView::showMicrophone);
  refresh();
}

VoiceSettingsView::~VoiceSettingsView() {
  // The window may outlive the page, so the filter has to come off it; the QPointer is null if the
  // window is already gone.
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

QMessageBox* VoiceSettingsView::alert() const { return alert_; }

// The model folder is only looked up when a worker exists, so without one available() is false and
// the note is noEngine. customFolder is true whenever the preference is non-empty.
VoiceSettingsView::ModelsState VoiceSettingsView::modelsState() const {
  ModelsState state;
  const std::string& preferred = model_.preferences().dictationModels;
  const std::optional<Path> resources = services_.resources();
  state.worker = services_.worker().has_value();
  if (state.worker) state.modelDirectory = DictationModels::directory(preferred, resources);
  state.builtIn = DictationModels::bundledDirectory(resources);
  state.customFolder = !preferred.empty();
  return state;
}

void VoiceSettingsView::refresh() {
  showPreferences();
  // The microphone answers asynchronously. showMicrophone draws the name known now, and a
  // different later answer arrives through changed.
  services_.microphone->refresh();
  showMicrophone();

  const ModelsState state = modelsState();
  // Without a worker only the dictation group is disabled; the voice options stay usable.
  dictationGroup_->setEnabled(state.worker);
  if (state.available()) {
    // Example: with an empty preference, if the folder found equals the bundled one, the status
    // reads "Built-in models ready". With a custom folder that resolves it reads "Ready", and the
    // Use Built-in Models button appears if a bundled folder exists.
    modelsStatus_->setText(state.usesBuiltIn() ? copy_.builtInReady : copy_.ready);
    modelsStatus_->setForegroundRole(QPalette::WindowText);
  } else {
    modelsStatus_->setText(copy_.unavailable);
    modelsStatus_->setForegroundRole(QPalette::PlaceholderText);
  }
  chooseFolder_->setVisible(state.showsChooseFolder());
  useBuiltIn_->setVisible(state.showsUseBuiltIn());
  switch (state.note()) {
    case ModelsState::Note::noEngine:
      note_->setText(copy_.noEngine);
      break;
    case ModelsState::Note::chooseModels:
      note_->setText(VoiceSettingsCopy::chooseModelsNote(language_, modelFiles()));
      break;
    case ModelsState::Note::limit:
      note_->setText(copy_.limitNote);
      break;
  }
}

void VoiceSettingsView::showPreferences() {
  const Preferences& preferences = model_.preferences();
  // The blockers last until this function returns, so none of the setters below write back into
  // the preferences.
  const QSignalBlocker blockEnable(enable_);
  const QSignalBlocker blockPunctuation(punctuation_);
  enable_->setChecked(preferences.dictationEnabled);
  shortcut_->setCurrentIndex(
      shortcut_->findData(QString::fromStdString(preferences.dictationShortcut.rawValue)));
  output_->setCurrentIndex(output_->findData(static_cast<int>(preferences.dictationOutput)));
  // Without a punctuation model the switch cannot act, but shows what is stored.
  punctuation_->setChecked(preferences.dictationPunctuation);
  // Enablement is read again on each refresh, so a punctuation model that appears later enables
  // the switch.
  punctuation_->setEnabled(services_.punctuation().has_value());
}

void VoiceSettingsView::showMicrophone() {
  const std::optional<QString>& name = services_.microphone->name();
  microphoneValue_->setText(name ? *name : copy_.unavailable);
  microphoneValue_->setForegroundRole(name ? QPalette::WindowText : QPalette::PlaceholderText);
}

void VoiceSettingsView::chooseSpeechModels() {
  FileChooser::Request request;
  request.title = copy_.chooseFolder;
  // 1. The chooser opens at the folder in use.
  request.folder = QString::fromStdString(model_.preferences().dictationModels);
  // The chooser's callback may run after the page is gone; the QPointer turns that into a no-op.
  QPointer<VoiceSettingsView> self(this);
  services_.fileChooser->chooseFolder(this, request, [self](std::optional<QString> folder) {
    // A cancelled chooser or an empty answer leaves the preference and the page untouched.
    if (!self || !folder || folder->isEmpty()) return;
    // 2. The folder must hold readable models.
    const Path path = folder->toStdString();
    try {
      DictationModels::verifyAccess(path);
    } catch (const std::exception&) {
      // 3. It does not: say what it must hold.
      Alert alert;
      alert.kind = Alert::Kind::warning;
      alert.title = self->copy_.modelsErrorTitle;
      alert.message = VoiceSettingsCopy::chooseModelsNote(self->language_, modelFiles());
      alert.buttons = {QString::fromLatin1(VoiceSettingsCopy::kOk)};
      alert.cancelButton = 0;
      // Held as a QPointer, so alert() reports null once the box is deleted.
      self->alert_ = alert.show(self);
      dressAlert(self->alert_, self);
      return;
    }
    // 4. Use it.
    self->model_.editPreferences([&](Preferences& p) { p.dictationModels = path.string(); });
    self->refresh();
  });
}

void VoiceSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* top = window();
  // The top-level window can change when the page is reparented, so the filter moves from the old
  // window to the new one.
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    // When the page is its own window there is nothing to filter, and its own show events already
    // refresh it.
    if (top && top != this) top->installEventFilter(this);
  }
  refresh();
}

bool VoiceSettingsView::eventFilter(QObject* watched, QEvent* event) {
  // Activation is only watched, never consumed: the base filter's result lets the window handle
  // the event too.
  if (watched == watchedWindow_ && event->type() == QEvent::WindowActivate) refresh();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tumarly
