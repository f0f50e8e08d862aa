/*
 * Supplies the problem-report form's visible text in English, Chinese, Kazakh and Arabic-script
 * Kazakh. formLanguageOf turns a stored language code into a FormLanguage, and ReportIssueCopy::of
 * uses pick to fill every string of the form for that language. categoryTitle names the fixed
 * category codes in the same way. windowTitle takes only three texts and lets DictationCopy choose
 * among them, so it does not follow the form's language.
 */
#include "Feedback/ReportIssueCopy.h"

#include "Settings/DictationCopy.h"

namespace tumarly {
namespace {

// English, Chinese, Kazakh, Arabic-based Kazakh.
QString pick(FormLanguage language, const char* en, const char* zh, const char* kk,
             const char* ar) {
  // Each non-English case returns its own argument, while english breaks out to the shared English
  // return below, so a FormLanguage value outside these cases also gets English.
  switch (language) {
    case FormLanguage::chinese:
      return QString::fromUtf8(zh);
    case FormLanguage::kazakh:
      return QString::fromUtf8(kk);
    case FormLanguage::arabic:
      return QString::fromUtf8(ar);
    case FormLanguage::english:
      break;
  }
  return QString::fromUtf8(en);
}

}  // namespace

// The match is exact and case-sensitive: "zh" gives chinese, but "zh_CN", "ZH", "en" or an empty
// code all give english.
FormLanguage formLanguageOf(std::string_view code) {
  if (code == "zh") return FormLanguage::chinese;
  if (code == "kk") return FormLanguage::kazakh;
  if (code == "ar") return FormLanguage::arabic;
  return FormLanguage::english;
}

// The values are matched to ReportIssueCopy's members by position, not by name, so reordering
// these lines moves a text into another field.
ReportIssueCopy ReportIssueCopy::of(FormLanguage l) {
  return {
      pick(l, "Report a Problem", "反馈问题", "Мәселені хабарлау", "ماسەلەنى حابارلاۋ"),
      pick(l, "Category", "问题类型", "Санат", "سانات"),
      pick(l, "What happened? What did you expect?", "发生了什么？你希望它怎么工作？",
           "Не болды? Қандай нәтиже күттіңіз?", "نە بولدى؟ قانداي ناتيجە كۇتتىڭىز؟"),
      pick(l,
           "Your description and the details above go to Tumarly. Leave out personal information.",
           "点击发送后，说明和上方版本信息会交给 Tumarly。请勿填写个人信息。",
           "Сипаттама мен жоғарыдағы деректер Tumarly-қа жіберіледі. Жеке ақпарат жазбаңыз.",
           "سيپاتتاما مەن جوعارىداعى دەرەكتەر Tumarly-قا جىبەرىلەدى. جەكە اقپارات جازباڭىز."),
      pick(l, "Receipt", "反馈编号", "Өтінім нөмірі", "وتىنىم نومىرى"),
      pick(l, "Copy Feedback", "复制反馈", "Пікірді көшіру", "پىكىردى كوشىرۋ"),
      pick(l, "Send Feedback", "发送反馈", "Пікір жіберу", "پىكىر جىبەرۋ"),
      pick(l, "Sending…", "正在发送…", "Жіберілуде…", "جىبەرىلۋدە…"),
  };
}

// Codes are compared exactly. An unknown category comes back as its raw code, so a new code still
// shows a readable item rather than an empty one.
QString ReportIssueCopy::categoryTitle(std::string_view category, FormLanguage l) {
  if (category == "candidate")
    return pick(l, "Candidates or spelling", "候选或错字", "Нұсқа не емле", "نۇسقا نە ەملە");
  if (category == "layout")
    return pick(l, "Keyboard layout", "键盘布局", "Пернетақта", "پەرنەتاقتا");
  if (category == "dictation") return pick(l, "Dictation", "语音听写", "Диктант", "ديكتانت");
  if (category == "other") return pick(l, "Other", "其他", "Басқа", "باسقا");
  return QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size()));
}

// There is no Arabic-script text here; the menu title follows DictationCopy's choice of language,
// not the form's.
QString ReportIssueCopy::windowTitle() {
  return DictationCopy::text(QStringLiteral("Report a Problem…"), QStringLiteral("反馈问题…"),
                             QStringLiteral("Мәселені хабарлау…"));
}

}  // namespace tumarly
