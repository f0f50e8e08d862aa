/*
 * Drives the issue-report window. It keeps the draft, category and language in a defaults store,
 * builds an IssueReport from them, and either posts it as JSON through a DesktopNoRedirect session
 * or copies it as text. Notice, receipt and sending flag live in the object and signal only on
 * change. A send stores a pending record with its delivery key before posting; the reply callback
 * may outlive the form, so it works on captured copies and calls sendEnded only while the form
 * exists. The constructor fills each option left empty with a system default.
 */
#include "Online/IssueReportForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <utility>

#include "Online/DesktopNoRedirect.h"
#include "platform/bundle/Bundle.h"
#include "platform/locale/PreferredLanguages.h"

namespace tumarly {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Fails without a GUI application or clipboard, and reads the text back after setting it, so a
// clipboard that did not take the text counts as a failure and copy shows no notice.
bool ApplicationClipboard(const QString& text) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->clear();
  clipboard->setText(text);
  return clipboard->text() == text;
}

// The view is valid only while the array lives.
std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// "kk-Arab" is tested before "kk" because every "kk-Arab" tag also starts with "kk": "kk-Arab-CN"
// gives "ar", "kk-KZ" gives "kk", and an empty list counts as "en".
QString IssueReportForm::languageFor(const std::vector<std::string>& preferredLanguages) {
  const std::string first = preferredLanguages.empty() ? "en" : preferredLanguages.front();
  if (StartsWith(first, "zh")) return "zh";
  if (StartsWith(first, "kk-Arab")) return "ar";
  if (StartsWith(first, "kk")) return "kk";
  return "en";
}

QString IssueReportForm::noticeText(Notice notice, const QString& language) {
  struct Texts {
    const char* en;
    const char* zh;
    const char* kk;
    const char* ar;
  };
  static const Texts kTooLong{"The description is too long.", "内容已到字数上限。",
                              "Мәтін тым ұзын.", "ماتىن تىم ۇزىن."};
  static const Texts kCopied{"Feedback copied.", "已复制反馈。", "Пікір көшірілді.",
                             "پىكىر كوشىرىلدى."};
  static const Texts kSendFailed{"Could not send. Your draft is saved. Retry or copy it.",
                                 "发送失败，草稿已保留。可以重试或复制反馈。",
                                 "Жіберілмеді. Мәтін сақталды. Қайталаңыз не көшіріңіз.",
                                 "جىبەرىلمەدى. ماتىن ساقتالدى. قايتالاڭىز نە كوشىرىڭىز."};
  // Any notice other than tooLong and copied gets the send-failure text; a language other than zh,
  // kk or ar gets English.
  const Texts& texts = notice == Notice::tooLong  ? kTooLong
                       : notice == Notice::copied ? kCopied
                                                  : kSendFailed;
  if (language == QLatin1String("zh")) return QString::fromUtf8(texts.zh);
  if (language == QLatin1String("kk")) return QString::fromUtf8(texts.kk);
  if (language == QLatin1String("ar")) return QString::fromUtf8(texts.ar);
  return QString::fromUtf8(texts.en);
}

// QUrl::resolved follows RFC 3986, so a service path without a trailing slash has its last segment
// replaced by the issues name rather than extended.
QUrl IssueReportForm::endpoint(const QUrl& service) {
  return service.resolved(
      QUrl(QString::fromLatin1(kIssuesName.data(), static_cast<qsizetype>(kIssuesName.size()))));
}

IssueReportForm::IssueReportForm(platform::DefaultsStore* defaults, QObject* parent)
    : IssueReportForm(defaults, Options{}, parent) {}

IssueReportForm::IssueReportForm(platform::DefaultsStore* defaults, Options options,
                                 QObject* parent)
    : QObject(parent), defaults_(defaults), options_(std::move(options)) {
  // memory_ owns the in-memory store through a shared pointer so a send's callback can keep it
  // past the form's destruction.
  if (defaults_ == nullptr) {
    memory_ = std::make_shared<platform::DefaultsStore>(platform::DefaultsStore::inMemory());
    defaults_ = memory_.get();
  }
  if (options_.bundle == nullptr && platform::Bundle::main())
    options_.bundle = &*platform::Bundle::main();
  // The OS major version is read once here and reused by every report; a value passed in options,
  // 0 included, is kept.
  if (!options_.osMajor) options_.osMajor = SystemMajorVersion();
  if (!options_.preferredLanguages)
    options_.preferredLanguages = [] { return platform::preferredLanguages(); };
  if (!options_.clipboard) options_.clipboard = ApplicationClipboard;
}

IssueReportForm::~IssueReportForm() = default;

// The stored text as it is, untrimmed; report() trims it.
QString IssueReportForm::draft() const {
  return QString::fromStdString(defaults_->string(IssueReport::kDraftKey).value_or(""));
}

QString IssueReportForm::category() const {
  return QString::fromStdString(defaults_->string(IssueReport::kCategoryKey)
                                    .value_or(std::string(IssueReport::kDefaultCategory)));
}

QString IssueReportForm::language() const {
  return QString::fromStdString(defaults_->string(kLanguageKey).value_or(""));
}

// A stored choice wins; otherwise the first preferred system language picks it through
// languageFor.
QString IssueReportForm::selectedLanguage() const {
  const QString stored = language();
  if (!stored.isEmpty()) return stored;
  return languageFor(options_.preferredLanguages());
}

// A record that fails to decode counts as none, so the next send mints a new delivery key.
std::optional<PendingIssue> IssueReportForm::pending() const {
  const std::optional<platform::DefaultsData> stored = defaults_->data(PendingIssue::kKey);
  if (!stored) return std::nullopt;
  return PendingIssue::decode(
      std::string_view(reinterpret_cast<const char*>(stored->data()), stored->size()));
}

// An empty draft leaves the last receipt showing, so clearing the field after a send does not hide
// it.
void IssueReportForm::setDraft(const QString& draft) {
  // 1. Writing a new draft puts the last receipt away.
  if (!draft.isEmpty()) setReceipt(std::nullopt);
  // 2. The draft is kept, shortened to what a report can hold.
  const QByteArray bytes = draft.toUtf8();
  const std::optional<std::string> shortened = ShortenedDraft(View(bytes));
  defaults_->setString(IssueReport::kDraftKey, shortened ? *shortened : bytes.toStdString());
  if (shortened) setNotice(noticeText(Notice::tooLong, selectedLanguage()));
  // Emits the stored value, which after a cut differs from the argument.
  emit draftChanged(this->draft());
}

void IssueReportForm::setCategory(const QString& category) {
  defaults_->setString(IssueReport::kCategoryKey, category.toStdString());
  emit categoryChanged(category);
}

void IssueReportForm::setLanguage(const QString& language) {
  defaults_->setString(kLanguageKey, language.toStdString());
  emit languageChanged(language);
}

IssueReport IssueReportForm::report() const {
  // Each report reads a fresh snapshot; osMajor is always set by the constructor.
  return IssueReport::current(defaults_->snapshot(), options_.bundle, *options_.osMajor);
}

// Checks the same message rule as send but not the body size, so send can still end silently while
// this is true.
bool IssueReportForm::canSend() const {
  const IssueReport current = report();
  return !current.message.empty() && current.message.size() <= IssueReport::kMessageMaxBytes;
}

// sending_ is cleared only in sendEnded, so calls during a send are ignored until the reply
// arrives.
void IssueReportForm::send() {
  // 1. One send at a time, of a message that fits.
  if (sending_) return;
  const IssueReport current = report();
  if (current.message.empty() || current.message.size() > IssueReport::kMessageMaxBytes) return;
  // 2, 3. An over-size body ends the send without a word; the draft stays.
  const std::string body = current.body();
  if (body.size() > IssueReport::kBodyMaxBytes) return;
  // 4. Resending the same body keeps its delivery key.
  const std::optional<PendingIssue> earlier = pending();
  // A retry of an unchanged body reuses the stored id, sent as the idempotency key; any change to
  // the report, category or script included, gives a new id.
  PendingIssue delivery{earlier && earlier->body == body ? earlier->id : MakeLowerCaseUuid(), body};
  // 5. Stored before the request, so a send cut short repeats under the same key.
  defaults_->setData(PendingIssue::kKey, delivery.encode());
  // 6. Sending.
  setSending(true);
  setNotice(QString());
  // 7. Post the report.
  DesktopNoRedirect::Request request;
  request.method = "POST";
  request.url = endpoint(options_.service);
  request.headers.append(qMakePair(QByteArray(DesktopNoRedirect::kContentTypeHeader),
                                   QByteArray(DesktopNoRedirect::kJsonContentType)));
  request.headers.append(qMakePair(QByteArray(DesktopNoRedirect::kIdempotencyKeyHeader),
                                   QByteArray(QByteArray::fromStdString(delivery.id))));
  request.body = QByteArray::fromStdString(body);
  request.silenceLimit = kSilenceLimit;
  request.wholeLimit = options_.wholeTransferLimit;
  // ReceiptId accepts only a 20-byte reply, whatever this cap allows.
  request.maxBody = static_cast<std::int64_t>(kReceiptBodyBytes);
  // 8. A session for this send alone; it outlives the form when the window closes.
  auto* session = new DesktopNoRedirect(options_.extraAuthorities);
  QPointer<IssueReportForm> form(this);
  // A raw pointer: a store supplied by the caller must outlive the reply.
  platform::DefaultsStore* store = defaults_;
  // Named in the callback by (void)keepMemory, since [=] captures only what the body uses, so an
  // in-memory store lives until the callback has run.
  std::shared_ptr<platform::DefaultsStore> keepMemory = memory_;
  const std::string sentMessage = current.message;
  const std::string id = delivery.id;
  // Everything is captured by copy, so the callback checks the message and id that were sent even
  // after the form has changed or gone.
  session->start(request, [=](const DesktopNoRedirect::Answer& answer) {
    // 9 to 12. Delivered when the service answers with a receipt.
    std::optional<std::string> receipt;
    // Only status 200 or 201 with a well-formed receipt counts as delivered; transport failures,
    // other statuses and other bodies leave the draft and pending record for a retry.
    if (answer.outcome == DesktopNoRedirect::Outcome::response &&
        (answer.status == 200 || answer.status == 201))
      receipt = ReceiptId(View(answer.body));
    bool draftCleared = false;
    if (receipt) {
      // 13. A description edited while the send ran stays.
      if (TrimmedMessage(store->string(IssueReport::kDraftKey).value_or("")) == sentMessage) {
        // The comparison is on trimmed text, as the message was built, so whitespace added at the
        // ends during the send still lets the draft be cleared.
        store->setString(IssueReport::kDraftKey, "");
        draftCleared = true;
      }
      // Only this send's own record goes: a later send may have replaced it meanwhile.
      const std::optional<platform::DefaultsData> stored = store->data(PendingIssue::kKey);
      const std::optional<PendingIssue> now =
          stored ? PendingIssue::decode(std::string_view(
                       reinterpret_cast<const char*>(stored->data()), stored->size()))
                 : std::nullopt;
      if (now && now->id == id) store->remove(PendingIssue::kKey);
    }
    (void)keepMemory;
    session->deleteLater();
    // form is null when the form was destroyed during the send; the store is still updated but no
    // signal goes out.
    if (form)
      form->sendEnded(
          receipt.has_value(),
          receipt ? std::optional<QString>(QString::fromStdString(*receipt)) : std::nullopt,
          draftCleared);
  });
}

void IssueReportForm::sendEnded(bool delivered, std::optional<QString> receipt, bool draftCleared) {
  if (delivered) {
    // draftChanged goes out only when the callback emptied the stored draft.
    if (draftCleared) emit draftChanged(draft());
    setReceipt(std::move(receipt));
  } else {
    // 14. Not delivered: say so.
    setNotice(noticeText(Notice::sendFailed, selectedLanguage()));
  }
  // Cleared before sendFinished, so a handler of that signal sees sending false and can send
  // again.
  setSending(false);
  emit sendFinished(delivered);
}

void IssueReportForm::copy() {
  const IssueReport current = report();
  // Nothing is copied for a whitespace-only draft; the size limit is not checked here.
  if (current.message.empty()) return;
  // 1 to 3. Copy the report and say so.
  const QString text = QString::fromStdString(current.copyText());
  // A clipboard that refuses the text leaves the notice unchanged.
  if (!options_.clipboard(text)) return;
  setNotice(noticeText(Notice::copied, selectedLanguage()));
}

void IssueReportForm::setNotice(const QString& notice) {
  if (notice_ == notice) return;
  notice_ = notice;
  emit noticeChanged(notice_);
}

void IssueReportForm::setReceipt(std::optional<QString> receipt) {
  if (receipt_ == receipt) return;
  receipt_ = std::move(receipt);
  emit receiptChanged();
}

void IssueReportForm::setSending(bool sending) {
  if (sending_ == sending) return;
  sending_ = sending;
  emit sendingChanged(sending_);
}

}  // namespace tumarly
