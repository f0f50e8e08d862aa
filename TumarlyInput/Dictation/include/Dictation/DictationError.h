#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "Settings/DictationCopy.h"

namespace tumarly {

// The dictation failures shown to the user, in this order; the raw values are stored.
enum class DictationError : std::uint8_t {
  modelsMissing = 0,
  microphoneUnavailable = 1,
  microphoneDenied = 2,
  noSpeech = 3,
  incompleteSpeech = 4,
  recognitionFailed = 5,
  caretChanged = 6,
};

inline constexpr int kDictationErrorCount = 7;

// The error's text in the user's language (DictationCopy's choice).
std::string message(DictationError error);
// The error's text in the given language.
std::string message(DictationError error, DictationCopy::Language language);

// A DictationError thrown: what() is the English message, error() the case.
class DictationFailure : public std::exception {
 public:
  explicit DictationFailure(DictationError error);
  DictationError error() const noexcept { return error_; }
  const char* what() const noexcept override;

 private:
  DictationError error_;
};

// Thrown by a launch that a cancel came before; not a DictationError, so the caller shows
// nothing of its own for it.
class DictationCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Dictation was cancelled"; }
};

}  // namespace tumarly
