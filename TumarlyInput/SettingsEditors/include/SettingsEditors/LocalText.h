#pragma once

#include <QString>

#include "Settings/DictationCopy.h"
#include "SettingsWindow/PageText.h"

namespace tumarly {

// An editor's text chooser: one of the English, Chinese and Kazakh texts for the language the
// editor was made with (the user's first preferred language unless a caller picks one).
class LocalText {
 public:
  explicit LocalText(DictationCopy::Language language = DictationCopy::userLanguage())
      : language_(language) {}

  DictationCopy::Language language() const { return language_; }
  // A language identifier of the chosen language, for the choosers that take one.
  const char* identifier() const {
    return DictationCopy::textFor<const char*>(language_, "en", "zh", "kk");
  }

  QString operator()(const char* english, const char* chinese, const char* kazakh) const {
    return pageText(language_, english, chinese, kazakh);
  }

 private:
  DictationCopy::Language language_;
};

}  // namespace tumarly
