#pragma once

#include <QString>
#include <array>
#include <string_view>

namespace tumarly {

// The problem-report form's own four languages: its texts follow the form language, not the
// system's (only the window title does).
enum class FormLanguage { english, chinese, kazakh, arabic };

// "zh" Chinese, "kk" Kazakh in Cyrillic, "ar" Kazakh in the Arabic-based script, any other
// code English.
FormLanguage formLanguageOf(std::string_view code);

// One choice of the form's language picker: its name, the same in every language, and the
// code it stores.
struct FormLanguageChoice {
  const char* name;
  const char* code;
};
inline constexpr std::array<FormLanguageChoice, 4> kFormLanguageChoices = {{
    {"简体中文", "zh"},
    {"توتە جازۋ", "ar"},
    {"Қазақша", "kk"},
    {"English", "en"},
}};

// The categories a report can carry, in the picker's order, by their stored values.
inline constexpr std::array<const char*, 4> kIssueCategories = {"candidate", "layout", "dictation",
                                                                "other"};

// Every text of the form in one language.
struct ReportIssueCopy {
  QString heading;
  QString categoryLabel;
  QString question;
  QString privacyNote;
  QString receiptLabel;
  QString copyButton;
  QString sendButton;
  QString sendingButton;

  static ReportIssueCopy of(FormLanguage language);
  // A stored category's label; an unknown value is shown as it is stored.
  static QString categoryTitle(std::string_view category, FormLanguage language);
  // The window title, "Report a Problem…", in the system's language.
  static QString windowTitle();
};

}  // namespace tumarly
