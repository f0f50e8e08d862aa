/*
 * Gives each settings section its tab title, with English, Chinese and Kazakh strings handed to
 * DictationCopy::text to choose from.
 */
#include "SettingsWindow/SettingsSection.h"

#include "Settings/DictationCopy.h"

namespace tumarly {

QString title(SettingsSection section) {
  // The literals are UTF-8, so each is converted with fromUtf8 before the choice is made.
  const auto local = [](const char* en, const char* zh, const char* kk) {
    return DictationCopy::text(QString::fromUtf8(en), QString::fromUtf8(zh), QString::fromUtf8(kk));
  };
  switch (section) {
    case SettingsSection::general:
      return local("General", "常用设置", "Жалпы");
    case SettingsSection::keyboard:
      return local("Layout", "键盘布局", "Пернетақта");
    case SettingsSection::voice:
      return local("Offline Dictation", "离线语音", "Дербес диктант");
    case SettingsSection::conversion:
      return local("Text Conversion", "文字互转", "Түрлендіру");
    case SettingsSection::dictionary:
      return local("Dictionary", "词库管理", "Сөздік");
    case SettingsSection::privacy:
      return local("Product Improvement", "隐私与产品改进", "Өнімді жақсарту");
    case SettingsSection::help:
      return local("Guide", "使用说明", "Нұсқаулық");
  }
  // Only a value outside the listed sections reaches here, and it gets an empty title.
  return {};
}

}  // namespace tumarly
