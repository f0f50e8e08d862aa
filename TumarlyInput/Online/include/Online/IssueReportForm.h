#pragma once
// The state behind the "Report a Problem" form: the stored draft, category, form language and
// undelivered report, and the send and copy of the report. Every stored field is read from
// and written to the defaults store at once, so a draft survives closing the window and
// quitting. A send goes on after its form is gone; nothing is retried by itself.
//
//   IssueReportForm form(platform::DefaultsStore::standard());
//   form.setDraft(text);     // the draft observer: shortens and may set the notice
//   if (form.canSend()) form.send();

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Online/DesktopOnline.h"
#include "Online/IssueReport.h"
#include "Online/PendingIssue.h"
#include "platform/defaults/DefaultsStore.h"

namespace platform {
class Bundle;
}

namespace tumarly {

class IssueReportForm final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view kLanguageKey = "issueFormLanguage";
  static constexpr std::string_view kIssuesName = "issues";
  static constexpr std::size_t kReceiptBodyBytes = 20;
  static constexpr std::chrono::milliseconds kSilenceLimit{8'000};
  static constexpr std::chrono::milliseconds kWholeTransferLimit{10'000};

  // The four form languages: "zh", "kk" (Cyrillic), "ar" (Kazakh in the Arabic-based
  // script, right to left) and "en".
  static QString languageFor(const std::vector<std::string>& preferredLanguages);
  // A notice text in a form language.
  enum class Notice { tooLong, copied, sendFailed };
  static QString noticeText(Notice notice, const QString& language);

  struct Options {
    // The service's base address ("/desktop/v1/" below its host); tests give a loopback one.
    QUrl service = DesktopOnline::defaultService();
    QList<QSslCertificate> extraAuthorities;
    // The bundle the version comes from; null means the running program's.
    const platform::Bundle* bundle = nullptr;
    // The system's major version; nothing reads os-release.
    std::optional<int> osMajor;
    // The user's preferred languages; nothing reads the environment.
    std::function<std::vector<std::string>()> preferredLanguages;
    // Puts plain text on the clipboard; false when it was refused. Nothing uses the
    // application's clipboard.
    std::function<bool(const QString&)> clipboard;
    std::chrono::milliseconds wholeTransferLimit = kWholeTransferLimit;
  };

  // `defaults` (the standard store in the program) must outlive every send started here.
  explicit IssueReportForm(platform::DefaultsStore* defaults, QObject* parent = nullptr);
  IssueReportForm(platform::DefaultsStore* defaults, Options options, QObject* parent = nullptr);
  ~IssueReportForm() override;

  // The issue endpoint below a service base.
  static QUrl endpoint(const QUrl& service);

  // Stored fields, read afresh each time.
  QString draft() const;
  QString category() const;
  QString language() const;
  // The stored language when one is picked, else the one the preferred languages give.
  QString selectedLanguage() const;
  std::optional<PendingIssue> pending() const;

  // The draft observer: stores the draft, hides the receipt when it is not empty, and cuts
  // a draft over 4,000 bytes with the too-long notice.
  void setDraft(const QString& draft);
  void setCategory(const QString& category);
  void setLanguage(const QString& language);

  bool sending() const { return sending_; }
  const std::optional<QString>& receipt() const { return receipt_; }
  const QString& notice() const { return notice_; }

  // The report as it would go now.
  IssueReport report() const;
  // Whether the report's message is neither empty nor over 4,000 bytes.
  bool canSend() const;

  // Starts a send; returns at once. Ends with sendFinished.
  void send();
  // Puts the report's text on the clipboard and shows it as the notice.
  void copy();

 signals:
  void draftChanged(const QString& draft);
  void categoryChanged(const QString& category);
  void languageChanged(const QString& language);
  void sendingChanged(bool sending);
  void receiptChanged();
  void noticeChanged(const QString& notice);
  void sendFinished(bool delivered);

 private:
  void sendEnded(bool delivered, std::optional<QString> receipt, bool draftCleared);
  void setNotice(const QString& notice);
  void setReceipt(std::optional<QString> receipt);
  void setSending(bool sending);

  platform::DefaultsStore* defaults_ = nullptr;
  // Where the fields live when no defaults store was given.
  std::shared_ptr<platform::DefaultsStore> memory_;
  Options options_;
  bool sending_ = false;
  std::optional<QString> receipt_;
  QString notice_;
};

}  // namespace tumarly
