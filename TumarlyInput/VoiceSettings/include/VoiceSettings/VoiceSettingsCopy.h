#pragma once

#include <QString>
#include <QStringList>

#include "Settings/DictationCopy.h"

namespace tumarly {

// Every text of the offline-dictation page in one of the program's three languages.
struct VoiceSettingsCopy {
  QString enable;
  QString shortcut;
  QString shortcutNote;
  // Under the shortcut picker: two of its choices belong to the desktop on Linux.
  QString desktopKeysNote;
  QString voiceOptions;
  QString output;
  QString punctuation;
  QString microphone;
  QString unavailable;
  QString models;
  QString builtInReady;
  QString ready;
  QString chooseFolder;
  QString useBuiltIn;
  QString noEngine;
  QString limitNote;
  QString modelsErrorTitle;

  static constexpr const char* kOk = "OK";

  static VoiceSettingsCopy of(DictationCopy::Language language);
  // "Choose the folder containing …", naming the model files this build's worker reads.
  static QString chooseModelsNote(DictationCopy::Language language, const QStringList& files);
};

}  // namespace tumarly
