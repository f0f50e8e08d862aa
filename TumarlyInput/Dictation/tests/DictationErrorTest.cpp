/*
 * Pins each DictationError's raw value, its English text and the DictationFailure built from it.
 * It then checks a sample of the Chinese and Kazakh texts, and checks that no two errors share a
 * text in any language. The first test asserts that its rows cover kDictationErrorCount errors
 * with raw values counting up from 0. That lets the second test reach every error by casting the
 * integers 0 to count − 1.
 */
#include "Dictation/DictationError.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tumarly {
namespace {

using Language = DictationCopy::Language;

TEST(DictationError, RawValuesAndEnglishTexts) {
  struct Row {
    DictationError error;
    int raw;
    const char* english;
  };
  const Row rows[] = {
      {DictationError::modelsMissing, 0, "Choose the local speech models in Tumarly Settings."},
      {DictationError::microphoneUnavailable, 1, "Microphone unavailable."},
      {DictationError::microphoneDenied, 2,
       "Turn on microphone access in Settings → Privacy → Microphone."},
      {DictationError::noSpeech, 3, "No clear speech. Try again."},
      {DictationError::incompleteSpeech, 4, "Part of the recording was unclear. Please try again."},
      {DictationError::recognitionFailed, 5,
       "Dictation unavailable. Check the local speech models."},
      {DictationError::caretChanged, 6, "Dictation cancelled. The insertion point moved."},
  };
  // Adding an error without adding a row fails here, before any row is compared.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kDictationErrorCount));
  for (const Row& row : rows) {
    EXPECT_EQ(static_cast<int>(row.error), row.raw) << row.english;
    EXPECT_EQ(message(row.error, Language::english), row.english);
    // what() of a failure gives the English text, and error() gives back the error it was built
    // with.
    EXPECT_STREQ(DictationFailure(row.error).what(), row.english);
    EXPECT_EQ(DictationFailure(row.error).error(), row.error);
  }
}

TEST(DictationError, EveryLanguageHasItsOwnTextForEveryError) {
  const struct {
    DictationError error;
    const char* chinese;
    const char* kazakh;
  } rows[] = {
      {DictationError::microphoneUnavailable, "麦克风不可用。", "Микрофон қолжетімсіз."},
      {DictationError::noSpeech, "没有听清，请再试一次。", "Сөз анық естілмеді. Қайталап көріңіз."},
      {DictationError::caretChanged, "光标已移动，听写已取消。",
       "Енгізу орны ауысты. Диктант тоқтатылды."},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(message(row.error, Language::chinese), row.chinese);
    EXPECT_EQ(message(row.error, Language::kazakh), row.kazakh);
  }
  for (const Language language : {Language::english, Language::chinese, Language::kazakh}) {
    std::set<std::string> texts;
    for (int raw = 0; raw < kDictationErrorCount; ++raw) {
      texts.insert(message(static_cast<DictationError>(raw), language));
    }
    // The set collapses equal texts, so a size below the count means two errors read the same in
    // that language.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kDictationErrorCount))
        << "two errors share a text in language " << static_cast<int>(language);
  }
  // The denied microphone names Linux's privacy switch, not a macOS pane.
  EXPECT_EQ(message(DictationError::microphoneDenied, Language::kazakh).find("Құпиялық және"),
            std::string::npos);
}

}  // namespace
}  // namespace tumarly
