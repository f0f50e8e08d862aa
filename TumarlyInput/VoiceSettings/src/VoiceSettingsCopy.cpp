/*
 * Supplies the offline-dictation page's texts in English, Chinese or Kazakh. Each text is given to
 * pageText as three literal variants together with the language. of() fills the copy struct, and
 * chooseModelsNote builds the folder-choice sentence around a list of model file names joined the
 * way each language joins lists.
 */
#include "VoiceSettings/VoiceSettingsCopy.h"

#include "SettingsWindow/PageText.h"

namespace tumarly {
namespace {

// "a and b", "a, b, c and d" in the language's own way.
QString listed(DictationCopy::Language language, const QStringList& files) {
  // An empty list gives an empty name; a single file is used as it is, with no joiner.
  if (files.isEmpty()) return {};
  if (files.size() == 1) return files.front();
  const QString separator = pageText(language, ", ", "、", ", ");
  const QString last = pageText(language, " and ", " 和 ", " және ");
  // Example in English: {"a", "b", "c"} joins the first two with ", " and adds " and c", giving
  // "a, b and c".
  return files.mid(0, files.size() - 1).join(separator) + last + files.back();
}

}  // namespace

VoiceSettingsCopy VoiceSettingsCopy::of(DictationCopy::Language l) {
  // Braced initialisation fills members in declaration order, so this list must follow the struct
  // exactly. A member added in the header without a text here at the same place shifts every later
  // text into the wrong field.
  return {
      pageText(l, "Enable offline dictation", "启用离线听写", "Дербес диктантты қосу"),
      pageText(l, "Dictation shortcut", "听写快捷键", "Диктант пернесі"),
      pageText(l, "In a text field, press once to start and again to finish. Esc cancels.",
               "在文本框里按一次开始，再按一次结束。Esc 取消。",
               "Мәтін өрісінде бір рет басып бастаңыз, қайта басып тоқтатыңыз. Esc тоқтатады."),
      pageText(
          l,
          "GNOME and KDE keep Alt+F2 and Alt+F4 for themselves: those two may not reach Tumarly.",
          "GNOME 和 KDE 自己占用 Alt+F2 和 Alt+F4，这两个快捷键可能无法用于听写。",
          "GNOME мен KDE Alt+F2 және Alt+F4 пернелерін өздері қолданады: бұл екеуі Tumarly-ға "
          "жетпеуі мүмкін."),
      pageText(l, "Voice options", "语音选项", "Дауыс баптаулары"),
      pageText(l, "Dictation output script", "听写输出文字", "Диктанттың жазуы"),
      pageText(l, "Add punctuation automatically", "听写自动添加标点",
               "Тыныс белгілерін автоматты қосу"),
      pageText(l, "System microphone", "系统麦克风", "Жүйелік микрофон"),
      pageText(l, "Unavailable", "不可用", "Қолжетімсіз"),
      pageText(l, "Local speech models", "本地语音模型", "Жергілікті сөйлеу үлгілері"),
      pageText(l, "Built-in models ready", "内置模型已就绪", "Кіріктірілген үлгілер дайын"),
      pageText(l, "Ready", "已就绪", "Дайын"),
      pageText(l, "Choose Folder…", "选择文件夹…", "Қалтаны таңдау…"),
      pageText(l, "Use Built-in Models", "使用内置模型", "Кіріктірілген үлгілерді қолдану"),
      pageText(l, "This build does not include the local speech engine.",
               "此构建未包含本地语音引擎。",
               "Бұл құрастырылымда жергілікті сөйлеу қозғалтқышы жоқ."),
      pageText(l, "Up to six minutes per recording. Audio is processed on this computer.",
               "单次最多录音六分钟，音频在这台电脑上处理。",
               "Әр жазба алты минутқа дейін. Дыбыс осы компьютерде өңделеді."),
      pageText(l, "Cannot open speech models", "无法读取语音模型",
               "Сөйлеу үлгілерін ашу мүмкін болмады"),
  };
}

QString VoiceSettingsCopy::chooseModelsNote(DictationCopy::Language l, const QStringList& files) {
  const QString names = listed(l, files);
  // English breaks out of the switch and shares the sentence after it, which is also what any
  // other language value gets.
  switch (l) {
    case DictationCopy::Language::chinese:
      return QStringLiteral("请选择包含 %1 的文件夹。").arg(names);
    case DictationCopy::Language::kazakh:
      return QStringLiteral("%1 бар қалтаны таңдаңыз.").arg(names);
    case DictationCopy::Language::english:
      break;
  }
  return QStringLiteral("Choose the folder containing %1.").arg(names);
}

}  // namespace tumarly
