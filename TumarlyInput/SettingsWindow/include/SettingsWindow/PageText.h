#pragma once

#include <QString>

#include "Settings/DictationCopy.h"

namespace tumarly {

// One of a settings page's English, Chinese and Kazakh texts (UTF-8), in the page's language.
inline QString pageText(DictationCopy::Language language, const char* english, const char* chinese,
                        const char* kazakh) {
  return QString::fromUtf8(DictationCopy::textFor(language, english, chinese, kazakh));
}

}  // namespace tumarly
