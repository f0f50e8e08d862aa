/*
 * Maps each DictationError to a message in English, Chinese and Kazakh, for the user's language or
 * for a given one. Values outside the table fall back to the recognitionFailed texts.
 * DictationFailure::what() always returns the English text.
 */
#include "Dictation/DictationError.h"

#include <array>

namespace tumarly {

namespace {

// One message per error, in the three languages that textFor chooses between. All entries are
// string literals, so the pointers stay valid for the whole program.
struct Texts {
  const char* english;
  const char* chinese;
  const char* kazakh;
};

// By raw value. Linux asks no permission of its own: a denied microphone is the desktop's
// privacy switch.
constexpr std::array<Texts, kDictationErrorCount> kTexts{{
    {"Choose the local speech models in Tumarly Settings.", "请在 Tumarly 设置里选择本地语音模型。",
     "Tumarly баптауларында жергілікті үлгілерді таңдаңыз."},
    {"Microphone unavailable.", "麦克风不可用。", "Микрофон қолжетімсіз."},
    {"Turn on microphone access in Settings → Privacy → Microphone.",
     "请在「设置 → 隐私 → 麦克风」中打开麦克风访问权限。",
     "Баптаулар → Құпиялық → Микрофон бөлімінде микрофонға рұқсатты қосыңыз."},
    {"No clear speech. Try again.", "没有听清，请再试一次。",
     "Сөз анық естілмеді. Қайталап көріңіз."},
    {"Part of the recording was unclear. Please try again.", "有一段语音没有听清，请重试。",
     "Жазбаның бір бөлігі анық естілмеді. Қайталап көріңіз."},
    {"Dictation unavailable. Check the local speech models.", "暂时无法听写，请检查本地语音模型。",
     "Диктант қолжетімсіз. Жергілікті үлгілерді тексеріңіз."},
    {"Dictation cancelled. The insertion point moved.", "光标已移动，听写已取消。",
     "Енгізу орны ауысты. Диктант тоқтатылды."},
}};

// Indexes the table by the enum's raw value. A value at or beyond kTexts.size(), such as a cast
// integer 42, reads the recognitionFailed row instead of reading past the array.
const Texts& textsOf(DictationError error) {
  const auto raw = static_cast<std::size_t>(error);
  return kTexts[raw < kTexts.size() ? raw
                                    : static_cast<std::size_t>(DictationError::recognitionFailed)];
}

}  // namespace

// Uses the current user language; the two-argument form lets a caller choose one explicitly.
std::string message(DictationError error) { return message(error, DictationCopy::userLanguage()); }

std::string message(DictationError error, DictationCopy::Language language) {
  const Texts& texts = textsOf(error);
  return DictationCopy::textFor<std::string>(language, texts.english, texts.chinese, texts.kazakh);
}

DictationFailure::DictationFailure(DictationError error) : error_(error) {}

// Points into the static table, so the text outlives the failure object and the call cannot throw.
const char* DictationFailure::what() const noexcept { return textsOf(error_).english; }

}  // namespace tumarly
