#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "VoiceSettings/VoiceSettingsCopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace tumarly {

class DefaultMicrophone;
class FileChooser;
class SettingsModel;

// The Offline Dictation page: dictation on or off, its hot key, the script of dictated text,
// punctuation, the system microphone and the folder of speech models. Every change goes into
// the settings model's preferences; the file system and the microphone are read again each
// time the page is shown, after each of its buttons and whenever its window becomes active.
class VoiceSettingsView final : public QWidget {
  Q_OBJECT

 public:
  // Layout figures, in logical pixels.
  static constexpr int kSpacing = 16;
  static constexpr int kFirstGroupSpacing = 14;
  static constexpr int kSecondGroupSpacing = 12;
  static constexpr int kGroupPadding = 9;
  static constexpr int kModelsRowSpacing = 10;

  using Path = std::filesystem::path;

  // What the page reads besides the model; each unset member is the running program's.
  struct Services {
    FileChooser* fileChooser = nullptr;
    std::function<std::optional<Path>()> worker;
    std::function<std::optional<Path>()> resources;
    std::function<std::optional<Path>()> punctuation;
    // Borrowed; the page makes its own when null.
    DefaultMicrophone* microphone = nullptr;
  };

  // What the models row and the note say, derived afresh from the file system.
  struct ModelsState {
    bool worker = false;
    std::optional<Path> modelDirectory;
    std::optional<Path> builtIn;
    // The preference names a folder of the user's.
    bool customFolder = false;

    bool available() const { return modelDirectory.has_value(); }
    bool usesBuiltIn() const { return modelDirectory && builtIn && *modelDirectory == *builtIn; }
    bool showsChooseFolder() const { return worker; }
    bool showsUseBuiltIn() const { return builtIn.has_value() && customFolder; }
    enum class Note { noEngine, chooseModels, limit };
    Note note() const {
      if (!worker) return Note::noEngine;
      return available() ? Note::limit : Note::chooseModels;
    }
  };

  // The settings window's page factory.
  static QWidget* page(SettingsModel& model, QWidget* parent);

  VoiceSettingsView(SettingsModel& model, Services services, QWidget* parent = nullptr);
  ~VoiceSettingsView() override;

  ModelsState modelsState() const;
  // Reads the file system and the microphone again and redraws.
  void refresh();
  // The folder chooser: a folder whose model files do not all open is refused with an alert.
  void chooseSpeechModels();

  // The parts tests look at.
  QGroupBox* dictationGroup() const { return dictationGroup_; }
  QCheckBox* enableSwitch() const { return enable_; }
  QComboBox* shortcutPicker() const { return shortcut_; }
  QLabel* desktopKeysNote() const { return desktopKeysNote_; }
  QComboBox* outputPicker() const { return output_; }
  QCheckBox* punctuationSwitch() const { return punctuation_; }
  QLabel* microphoneValue() const { return microphoneValue_; }
  QLabel* modelsStatus() const { return modelsStatus_; }
  QPushButton* chooseFolderButton() const { return chooseFolder_; }
  QPushButton* useBuiltInButton() const { return useBuiltIn_; }
  QLabel* note() const { return note_; }
  QMessageBox* alert() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showPreferences();
  void showMicrophone();

  SettingsModel& model_;
  Services services_;
  VoiceSettingsCopy copy_;
  DictationCopy::Language language_;
  QPointer<QWidget> watchedWindow_;
  QGroupBox* dictationGroup_ = nullptr;
  QCheckBox* enable_ = nullptr;
  QComboBox* shortcut_ = nullptr;
  QLabel* desktopKeysNote_ = nullptr;
  QComboBox* output_ = nullptr;
  QCheckBox* punctuation_ = nullptr;
  QLabel* microphoneValue_ = nullptr;
  QLabel* modelsStatus_ = nullptr;
  QPushButton* chooseFolder_ = nullptr;
  QPushButton* useBuiltIn_ = nullptr;
  QLabel* note_ = nullptr;
  QPointer<QMessageBox> alert_;
};

}  // namespace tumarly
