/*
 * Gives each dictation error its message for the status panel, handing DictationCopy one English,
 * one Chinese and one Kazakh text.
 */
#include "DictationControl/DictationFirstHalf.h"

#include "Settings/DictationCopy.h"

namespace tumarly {

std::string message(DictationError error) {
  using T = std::string;
  // Each case has its own wording; DictationControl shows the result briefly with the exclamation
  // symbol.
  switch (error) {
    case DictationError::modelsMissing:
      return DictationCopy::text<T>("Choose the local speech models in Tumarly Settings.",
                                    "请在 Tumarly 设置里选择本地语音模型。",
                                    "Tumarly баптауларында жергілікті үлгілерді таңдаңыз.");
    case DictationError::microphoneUnavailable:
      return DictationCopy::text<T>("Microphone unavailable.", "麦克风不可用。",
                                    "Микрофон қолжетімсіз.");
    case DictationError::microphoneDenied:
      // Shown when access is denied or restricted, and when the first access request is refused.
      return DictationCopy::text<T>(
          "Allow Tumarly under Privacy & Security → Microphone.",
          "请在「隐私与安全性 → 麦克风」中允许 Tumarly。",
          "Құпиялық және қауіпсіздік → Микрофон бөлімінде Tumarly қолданбасына рұқсат беріңіз.");
    case DictationError::noSpeech:
      return DictationCopy::text<T>("No clear speech. Try again.", "没有听清，请再试一次。",
                                    "Сөз анық естілмеді. Қайталап көріңіз.");
    case DictationError::incompleteSpeech:
      return DictationCopy::text<T>("Part of the recording was unclear. Please try again.",
                                    "有一段语音没有听清，请重试。",
                                    "Жазбаның бір бөлігі анық естілмеді. Қайталап көріңіз.");
    case DictationError::recognitionFailed:
      return DictationCopy::text<T>("Dictation unavailable. Check the local speech models.",
                                    "暂时无法听写，请检查本地语音模型。",
                                    "Диктант қолжетімсіз. Жергілікті үлгілерді тексеріңіз.");
    // Covers each lost target: a focus mismatch, a refused text refresh, a missing anchor or a
    // failed insertion check.
    case DictationError::caretChanged:
      return DictationCopy::text<T>("Dictation cancelled. The insertion point moved.",
                                    "光标已移动，听写已取消。",
                                    "Енгізу орны ауысты. Диктант тоқтатылды.");
  }
  // An error value that matches no case gives an empty message.
  return {};
}

}  // namespace tumarly
