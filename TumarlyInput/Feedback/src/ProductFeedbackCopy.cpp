/*
 * Holds the product-improvement page's texts in English, Chinese and Kazakh, each chosen through
 * pageText for the given language.
 */
#include "Feedback/ProductFeedbackCopy.h"

#include "SettingsWindow/PageText.h"

namespace tumarly {

// The entries are given in the order of the struct's fields, from problemButton to nothingToSend,
// because aggregate initialisation assigns them by position. Adding, removing or reordering a
// field shifts every text after it onto the wrong field, with no compile error while the counts
// still fit.
ProductFeedbackCopy ProductFeedbackCopy::of(DictationCopy::Language l) {
  return {
      pageText(l, "Report a Problem…", "反馈问题…", "Мәселені хабарлау…"),
      pageText(l, "Participate in product improvement", "参与产品改进", "Өнімді жақсартуға қатысу"),
      pageText(l,
               "The beta counts candidate choices and dictation results by category. Your words, "
               "recordings and dictionary stay on this device.",
               "测试版按类别汇总选词和听写结果。输入内容、录音和个人词库保存在本机。",
               "Сынақ нұсқасы нұсқа таңдауы мен диктант нәтижесін санат бойынша санайды. "
               "Сөздеріңіз, жазбалар мен сөздік құрылғыда қалады."),
      pageText(l, "Automatically share summary", "自动发送汇总", "Жиынтықты автоматты жіберу"),
      pageText(l, "Preview Report", "预览汇总", "Есепті қарау"),
      pageText(l, "Export Report…", "导出汇总…", "Есепті экспорттау…"),
      pageText(l, "Send Now", "立即发送", "Қазір жіберу"),
      pageText(l, "Participate in this test?", "参加这个统计测试？",
               "Осы сынаққа қатысу керек пе?"),
      pageText(l, "Turning this off clears the saved report. The keyboard still works normally.",
               "关闭后会清空待发汇总，输入法仍可正常使用。",
               "Өшіргенде сақталған есеп тазаланады. Енгізу әдісі қалыпты жұмыс істейді."),
      pageText(l, "Participate", "参加", "Қатысу"),
      pageText(l, "Share numeric summaries with Tumarly?", "向 Tumarly 发送数字汇总？",
               "Сандық жиынтық Tumarly-қа жіберілсін бе?"),
      pageText(l, "Sharing starts with new activity. Turning it off deletes any queued report.",
               "只发送开启后的新统计。关闭后会删除未发送的汇总。",
               "Тек қосылғаннан кейінгі жаңа статистика жіберіледі. Өшірсеңіз, кезектегі есеп "
               "жойылады."),
      pageText(l, "Enable Sharing", "启用发送", "Жіберуді қосу"),
      pageText(l, "Cancel", "取消", "Бас тарту"),
      pageText(l, "Product improvement report", "产品改进汇总", "Өнімді жақсарту есебі"),
      pageText(l, "Done", "完成", "Дайын"),
      pageText(l, "Could not export the report", "无法导出统计报告",
               "Есепті экспорттау мүмкін болмады"),
      pageText(l, "Sending…", "正在发送…", "Жіберіліп жатыр…"),
      pageText(l, "Could not send. Will retry.", "发送失败，将重试。",
               "Жіберілмеді. Кейін қайталанады."),
      pageText(l, "Sent", "已发送", "Жіберілді"),
      pageText(l, "No new statistics", "暂无新统计", "Жаңа статистика жоқ"),
  };
}

// The host sits between two separately translated halves, so each language can place it where its
// grammar needs it. The Chinese and Kazakh halves keep the verb in the second part, after the
// host, while English finishes the verb in the first part. A change to one half has to be checked
// against the other in all three languages.
QString ProductFeedbackCopy::sharingNote(DictationCopy::Language l, const QString& host) {
  return pageText(l, "If enabled, Tumarly sends numeric summaries to ", "开启后，打开设置时会向 ",
                  "Қосылса, параметрлерді ашқанда Tumarly сандық жиынтықты ") +
         host +
         pageText(l, " when you open Settings, at most once a day after a successful send.",
                  " 发送数字汇总。成功后一天内不再自动发送。",
                  " сайтына жібереді. Сәтті жіберілсе, бір күн ішінде қайта жіберілмейді.");
}

}  // namespace tumarly
