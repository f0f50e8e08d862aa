// The problem report's form state and delivery against a real HTTPS service on loopback, the
// stored fields on a real defaults store file.
#include "Online/IssueReportForm.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "OnlineTesting/TestService.h"
#include "Settings/Preferences.h"
#include "platform/bundle/Bundle.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly {
namespace {

using online_test::Response;
using online_test::TestCertificates;
using online_test::TestService;
using online_test::WaitUntil;
using platform::DefaultsStore;

// The one answer body these tests treat as a confirmation: the receipt line as the service sends
// it, 20 bytes ending in a single line feed, which receipt() returns without the line feed.
constexpr const char* kReceipt = "TM-0123456789ABCDEF\n";

// Unsets the proxy variables of the environment the tests run in, so none of them can route the
// loopback requests through a proxy; SetUp and the child process call it before any form is built.
void ClearProxies() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"})
    ::unsetenv(name);
}

// An immediate answer with the given status and, by default, an empty body.
Response Answer(int status, QByteArray body = {}) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// Wraps the real answer in a deferred one: the service keeps the request open until
// answerDeferred() is called, so a test can act while a send is still in flight.
Response Held(Response later) {
  Response response;
  response.mode = Response::Mode::deferred;
  response.later = std::make_shared<Response>(std::move(later));
  return response;
}

// Builds texts of a known byte length from multi-byte UTF-8 pieces, e.g. 2,000 copies of the
// two-byte "ж" make exactly 4,000 bytes.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

class IssueReportFormTest : public ::testing::Test {
 protected:
  // ClearProxies runs first, before anything can connect. The bundle is built only after its
  // Info.json exists; the report's version "0.1.0-7" is ShortVersion and BuildNumber from this
  // file, joined by a hyphen.
  void SetUp() override {
    ClearProxies();
    online_test::EnsureApplication();
    std::ofstream(folder_.path() / "Info.json")
        << R"({"ShortVersion": "0.1.0", "BuildNumber": "7"})";
    bundle_.emplace(folder_.path());
  }

  // Every form in this fixture is built from these options. The test authority lets TLS to the
  // loopback service succeed. Both lambdas capture this and read languages_ and clipboardWorks_ at
  // each call, so a test may change those fields after the options are made; each form must not
  // outlive the fixture.
  IssueReportForm::Options options(const TestService& service) {
    IssueReportForm::Options options;
    options.service = service.base();
    options.extraAuthorities = TestCertificates::get().authority();
    options.bundle = &*bundle_;
    options.osMajor = 12;
    options.preferredLanguages = [this] { return languages_; };
    options.clipboard = [this](const QString& text) {
      if (!clipboardWorks_) return false;
      clipboard_ = text;
      return true;
    };
    options.wholeTransferLimit = std::chrono::milliseconds(3'000);
    return options;
  }

  // An assertion in a helper returns only from the helper: on a timeout the failure is recorded
  // and the calling test goes on.
  static void finishSend(IssueReportForm& form) {
    ASSERT_TRUE(WaitUntil([&] { return !form.sending(); }));
  }

  // Declared before store_, so the folder exists when store_ opens its file inside it; members are
  // built in declaration order.
  tumarly::testing::TempFolder folder_;
  // Empty until SetUp has written Info.json.
  std::optional<platform::Bundle> bundle_;
  DefaultsStore store_{folder_.path() / "defaults.sqlite3"};
  // What the preferredLanguages callback returns; TheFormLanguage sets it before building each
  // form.
  std::vector<std::string> languages_{"en-US"};
  // When false, the clipboard callback refuses the text and leaves clipboard_ as it was.
  bool clipboardWorks_ = true;
  QString clipboard_;
};

TEST_F(IssueReportFormTest, TheReportIsBuiltFromTheStoredState) {
  TestService service;
  IssueReportForm form(&store_, options(service));
  // Saved after the form is built, yet the report shows it: report() reads the preferences from
  // the store on each call, as the check after the second save confirms.
  Preferences preferences;
  preferences.script = Script::latin;
  preferences.save(store_);
  form.setCategory("layout");
  form.setDraft("  The \"Q\" key / slash\n\t");
  const IssueReport report = form.report();
  EXPECT_EQ(report.version, "0.1.0-7");
  EXPECT_EQ(report.platform, "linux");
  EXPECT_EQ(report.script, "latin");
  // The message is the draft with leading and trailing whitespace trimmed; the inner quotes and
  // slash stay.
  EXPECT_EQ(report.message, "The \"Q\" key / slash");
  // The body lists its keys in alphabetical order, escapes the quote as \" and the slash as \/,
  // and carries os_major from the options and schema 1.
  EXPECT_EQ(report.body(),
            "{\"category\":\"layout\",\"message\":\"The \\\"Q\\\" key \\/ slash\",\"os_major\":12,"
            "\"platform\":\"linux\",\"schema\":1,\"script\":\"latin\",\"version\":\"0.1.0-7\"}");
  preferences.literal = true;
  preferences.save(store_);
  EXPECT_EQ(form.report().script, "abc") << "read afresh each time";

  IssueReportForm::Options noBundle = options(service);
  noBundle.bundle = nullptr;
  EXPECT_EQ(IssueReport::versionOf(nullptr), "0-0");
}

TEST_F(IssueReportFormTest, TheDraftObserverKeepsTheDraftWithinItsLimit) {
  struct Row {
    std::string pasted;
    std::size_t keptBytes;
    bool replacement;
    const char* why;
  };
  // Every row fits one rule: a draft over the 4,000-byte limit is cut at 3,997 bytes, and a
  // character split by the cut becomes one U+FFFD. For 2,001 letters ж (4,002 bytes) the cut keeps
  // 1,998 whole letters, 3,996 bytes, and the stray byte becomes three, giving 3,999; 4,001 ASCII
  // bytes simply keep 3,997.
  const std::vector<Row> rows = {
      {std::string(4'000, 'a'), 4'000, false, "exactly the limit"},
      {std::string(4'001, 'a'), 3'997, false, "one byte over: cut on a boundary"},
      {Repeat("ж", 2'000), 4'000, false, "2,000 Cyrillic letters fit"},
      {Repeat("ж", 2'001), 3'999, true, "the cut falls inside a letter"},
      {Repeat("😀", 1'001), 3'999, true, "inside a four-byte character"},
      {std::string(3'995, 'a') + "😀bb", 3'998, true, "the cut falls in a character near the end"},
  };
  TestService service;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    IssueReportForm form(&store_, options(service));
    form.setDraft(QString::fromStdString(row.pasted));
    // Each setDraft writes the draft to the store under kDraftKey; those stored UTF-8 bytes are
    // what the rows measure.
    const std::string stored = *store_.string(IssueReport::kDraftKey);
    EXPECT_EQ(stored.size(), row.keptBytes);
    const bool shortened = row.pasted.size() > IssueReport::kMessageMaxBytes;
    EXPECT_EQ(form.notice(), shortened ? "The description is too long." : "");
    // The three bytes are U+FFFD encoded in UTF-8.
    const bool endsInReplacement =
        stored.size() >= 3 && stored.substr(stored.size() - 3) == "\xEF\xBF\xBD";
    EXPECT_EQ(endsInReplacement, row.replacement);
    EXPECT_EQ(QString::fromStdString(stored).count(QChar(0xFFFD)), row.replacement ? 1 : 0)
        << "one replacement character, not one per byte";
    // A shortened draft is still not empty, so it stays sendable.
    EXPECT_TRUE(form.canSend());
  }
}

TEST_F(IssueReportFormTest, AnEmptyDescriptionCanBeNeitherSentNorCopied) {
  TestService service;
  IssueReportForm form(&store_, options(service));
  // Only whitespace, which trims to an empty message.
  form.setDraft(" \n\t \n");
  EXPECT_FALSE(form.canSend());
  form.send();
  form.copy();
  EXPECT_FALSE(form.sending());
  EXPECT_TRUE(clipboard_.isEmpty());
  EXPECT_TRUE(form.notice().isEmpty());
  // No pending record, no clipboard text and no connection: send() and copy() both return before
  // doing anything.
  EXPECT_FALSE(store_.snapshot().contains(PendingIssue::kKey));
  EXPECT_EQ(service.connections(), 0);
}

TEST_F(IssueReportFormTest, ABodyOverItsLimitIsNotSentAndNothingIsShown) {
  TestService service;
  IssueReportForm form(&store_, options(service));
  // Exactly 4,000 bytes, so the description passes its own limit, but JSON writes each control
  // byte as a multi-byte escape, so the body exceeds its limit and send() stops before storing a
  // record or connecting.
  form.setDraft(QString::fromStdString("x" + std::string(3'998, '\x01') + "x"));
  ASSERT_TRUE(form.canSend()) << "the description is within its limit";
  form.send();
  EXPECT_FALSE(form.sending());
  EXPECT_TRUE(form.notice().isEmpty());
  EXPECT_FALSE(store_.snapshot().contains(PendingIssue::kKey));
  EXPECT_FALSE(store_.string(IssueReport::kDraftKey)->empty()) << "the draft stays";
  EXPECT_EQ(service.connections(), 0);
}

TEST_F(IssueReportFormTest, AConfirmedSend) {
  // Both 200 and 201 count as confirmation when the body is a receipt.
  for (int status : {200, 201}) {
    SCOPED_TRACE(status);
    TestService service;
    service.setHandler([&](const online_test::Request&) { return Answer(status, kReceipt); });
    IssueReportForm form(&store_, options(service));
    form.setDraft("  Candidates vanish  ");
    const std::string body = form.report().body();
    form.send();
    EXPECT_TRUE(form.sending());
    const auto pending = form.pending();
    // The pending record is written before the request goes out, so a send cut off at any point
    // can be repeated with the same id and body.
    ASSERT_TRUE(pending) << "stored before the request";
    EXPECT_EQ(pending->body, body);
    finishSend(form);
    EXPECT_EQ(form.receipt(), QString("TM-0123456789ABCDEF"));
    EXPECT_TRUE(form.notice().isEmpty());
    EXPECT_EQ(form.draft(), "");
    EXPECT_FALSE(store_.snapshot().contains(PendingIssue::kKey));
    ASSERT_EQ(service.requests().size(), 1u);
    const online_test::Request& request = service.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/desktop/v1/issues");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The idempotency key is the pending record's id, which lets the service recognise a repeated
    // send as the same report.
    EXPECT_EQ(request.header("Idempotency-Key").toStdString(), pending->id);
    EXPECT_EQ(request.body.toStdString(), body);
    EXPECT_NE(request.header("User-Agent"), "Tumarly-Desktop");

    form.setDraft("");
    EXPECT_TRUE(form.receipt()) << "an empty draft keeps the receipt";
    form.setDraft("a");
    EXPECT_FALSE(form.receipt()) << "typing hides it";
  }
}

TEST_F(IssueReportFormTest, AnythingButAReceiptIsAFailure) {
  struct Row {
    Response answer;
    const char* why;
  };
  // Each row differs from a confirmation in one way: receipt length, letter case, line ending, a
  // status other than 200 or 201, or a redirect even though its body is a valid receipt.
  const std::vector<Row> rows = {
      {Answer(200, "TM-0123456789ABCDE\n"), "19 bytes"},
      {Answer(200, "TM-0123456789ABCDEF0\n"), "21 bytes"},
      {Answer(200, "TM-0123456789abcdef\n"), "lower case"},
      {Answer(200, "TM-0123456789ABCDE\r\n"), "a carriage return before the line feed"},
      {Answer(200, "TM-0123456789ABCDEF"), "no line feed"},
      {Answer(200, "TM-0123456789ABCDEF\n\n"), "a line feed more"},
      {Answer(202, kReceipt), "accepted"},
      {Answer(204), "no content"},
      {Answer(500, kReceipt), "a server error"},
      {[] {
         Response redirect = Answer(307, kReceipt);
         redirect.headers.append(qMakePair(QByteArray("Location"),
                                           QByteArray("https://127.0.0.1:1/desktop/v1/issues")));
         return redirect;
       }(),
       "a redirect"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // All rows share one store; removing the pending record makes each row a fresh send rather
    // than a repeat of the previous row's identical body.
    store_.remove(PendingIssue::kKey);
    TestService service;
    service.setHandler([&](const online_test::Request&) { return row.answer; });
    IssueReportForm form(&store_, options(service));
    form.setDraft("Dictation stops");
    form.send();
    finishSend(form);
    EXPECT_FALSE(form.receipt());
    // A failure keeps the draft and the pending record, so a retry resends the same id and body
    // and a copy still has the text.
    EXPECT_EQ(form.notice(), "Could not send. Your draft is saved. Retry or copy it.");
    EXPECT_EQ(form.draft(), "Dictation stops");
    EXPECT_TRUE(form.pending());
  }
}

TEST_F(IssueReportFormTest, AHugeAnswerIsNotKept) {
  TestService service;
  service.setHandler([](const online_test::Request&) {
    Response response = Answer(200);
    // The service starts streaming a 100 MiB answer; the check below passes only if it got less
    // than 16 MiB out, so the form ends the transfer long before the end, and the answer is not
    // taken as a receipt.
    response.mode = Response::Mode::huge;
    response.hugeBytes = 100LL * 1024 * 1024;
    return response;
  });
  IssueReportForm form(&store_, options(service));
  form.setDraft("x");
  form.send();
  finishSend(form);
  EXPECT_FALSE(form.receipt());
  EXPECT_LT(service.hugeBytesSent(), 16LL * 1024 * 1024);
}

TEST_F(IssueReportFormTest, ARetryRepeatsTheKeyWhileTheBodyIsUnchanged) {
  TestService service;
  // Every send fails with 503, so the pending record stays and each later send is a retry.
  service.setHandler([](const online_test::Request&) { return Answer(503); });
  IssueReportForm form(&store_, options(service));
  form.setDraft("Layout is wrong");
  const auto keyOf = [&](std::size_t i) {
    return service.requests().at(i).header("Idempotency-Key");
  };
  form.send();
  finishSend(form);
  form.send();
  finishSend(form);
  EXPECT_EQ(keyOf(0), keyOf(1)) << "same description and category";
  form.setCategory("layout");
  form.send();
  finishSend(form);
  EXPECT_NE(keyOf(2), keyOf(1)) << "another category is another body";
  // A preference saved after the form was built still changes the body, because the report is read
  // afresh; a new body gets a new key.
  Preferences preferences;
  preferences.script = Script::arabic;
  preferences.save(store_);
  form.send();
  finishSend(form);
  EXPECT_NE(keyOf(3), keyOf(2)) << "another script preference is another body";
}

TEST_F(IssueReportFormTest, ADescriptionEditedWhileSendingStays) {
  TestService service;
  service.setHandler([](const online_test::Request&) { return Held(Answer(200, kReceipt)); });
  IssueReportForm form(&store_, options(service));
  form.setDraft("First words");
  form.send();
  // Waiting until the request has arrived makes the edit below come after the body was sent.
  ASSERT_TRUE(WaitUntil([&] { return service.requests().size() == 1; }));
  form.setDraft("First words, and more");
  service.answerDeferred();
  finishSend(form);
  EXPECT_TRUE(form.receipt());
  // The confirmation clears only the draft that was sent; the edited draft stays, while the
  // pending record for the sent body is removed.
  EXPECT_EQ(form.draft(), "First words, and more");
  EXPECT_FALSE(form.pending());
}

TEST_F(IssueReportFormTest, OverlappingSendsKeepTheLaterPendingReport) {
  TestService service;
  int answered = 0;
  // answered counts requests across both forms: the first request is held, every later one fails
  // with 500.
  service.setHandler([&](const online_test::Request&) {
    // A is held and confirmed later; B fails at once.
    return answered++ == 0 ? Held(Answer(200, kReceipt)) : Answer(500);
  });
  // A new form while A's send goes on is what reopening the window gives.
  IssueReportForm first(&store_, options(service));
  first.setDraft("Report A");
  first.send();
  ASSERT_TRUE(WaitUntil([&] { return service.requests().size() == 1; }));
  const QByteArray keyA = service.requests()[0].header("Idempotency-Key");

  // Both forms share one store and the single PendingIssue::kKey record, so B's send replaces A's
  // record with B's own id.
  IssueReportForm second(&store_, options(service));
  EXPECT_FALSE(second.sending()) << "a new form starts idle";
  second.setDraft("Report B");
  second.send();
  finishSend(second);
  const auto pendingB = second.pending();
  ASSERT_TRUE(pendingB);
  EXPECT_NE(QByteArray::fromStdString(pendingB->id), keyA);

  // A's confirmation arrives only now; its id no longer matches the stored record, so B's record
  // and draft survive.
  ASSERT_TRUE(service.answerDeferred());
  finishSend(first);
  EXPECT_TRUE(first.receipt());
  EXPECT_EQ(second.pending(), pendingB) << "A's success leaves B's record";
  EXPECT_EQ(second.draft(), "Report B") << "and B's draft";

  // B's retry now succeeds and clears its own record.
  service.setHandler([](const online_test::Request&) { return Answer(201, kReceipt); });
  second.send();
  finishSend(second);
  EXPECT_EQ(service.requests().back().header("Idempotency-Key").toStdString(), pendingB->id)
      << "B's retry keeps its key";
  EXPECT_FALSE(second.pending());
}

TEST_F(IssueReportFormTest, ASendOutlivesItsForm) {
  TestService service;
  service.setHandler([](const online_test::Request&) { return Held(Answer(200, kReceipt)); });
  auto form = std::make_unique<IssueReportForm>(&store_, options(service));
  form->setDraft("Closing the window");
  form->send();
  ASSERT_TRUE(WaitUntil([&] { return service.requests().size() == 1; }));
  // The form is destroyed while its request is held open.
  form.reset();
  service.answerDeferred();
  // The answer is still handled after the form is gone: the pending record is removed and the
  // stored draft emptied.
  ASSERT_TRUE(WaitUntil([&] { return !store_.snapshot().contains(PendingIssue::kKey); }));
  EXPECT_EQ(store_.string(IssueReport::kDraftKey), "");
}

TEST_F(IssueReportFormTest, Copy) {
  TestService service;
  IssueReportForm form(&store_, options(service));
  form.setCategory("dictation");
  form.setDraft("  It froze \n");
  form.copy();
  // The copied text is a header of version, platform with OS major, script and category joined by
  // middle dots, a blank line, then the trimmed message; the script is cyrillic because this test
  // saves no preferences.
  EXPECT_EQ(clipboard_,
            QString::fromUtf8("Tumarly 0.1.0-7 · Linux 12 · cyrillic · dictation\n\nIt froze"));
  EXPECT_EQ(form.notice(), "Feedback copied.");
  // After a language change and a refused clipboard the notice keeps its earlier English text: a
  // failed copy sets no notice.
  form.setLanguage("ar");
  clipboardWorks_ = false;
  form.setDraft("other");
  form.copy();
  EXPECT_EQ(form.notice(), "Feedback copied.") << "a refused clipboard shows nothing new";
  // Copying never opens a connection.
  EXPECT_EQ(service.connections(), 0);
}

TEST_F(IssueReportFormTest, TheFormLanguage) {
  struct Row {
    std::vector<std::string> preferred;
    const char* stored;
    const char* language;
  };
  // Each row gives the preferred languages, the stored choice and the expected form language: a
  // stored choice wins and is kept even when it is no known language, a preferred language the
  // form does not offer gives English, and region or script tags in a preferred entry decide which
  // language it maps to.
  const std::vector<Row> rows = {
      {{"kk-Arab-CN"}, "", "ar"},
      {{"kk-KZ"}, "", "kk"},
      {{"zh-Hans"}, "", "zh"},
      {{"de"}, "", "en"},
      {{}, "", "en"},
      {{"en", "zh"}, "", "en"},
      {{"zh-CN"}, "kk", "kk"},
      {{"en"}, "custom", "custom"},
  };
  TestService service;
  for (const Row& row : rows) {
    languages_ = row.preferred;
    // Written before the form is built; the form reads its language choice at construction.
    store_.setString(IssueReportForm::kLanguageKey, row.stored);
    IssueReportForm form(&store_, options(service));
    EXPECT_EQ(form.selectedLanguage(), row.language) << row.stored;
  }
  EXPECT_EQ(IssueReportForm::noticeText(IssueReportForm::Notice::copied, "kk"),
            QString::fromUtf8("Пікір көшірілді."));
  // An unknown language code falls back to the English text.
  EXPECT_EQ(IssueReportForm::noticeText(IssueReportForm::Notice::tooLong, "xx"),
            "The description is too long.");
}

// Run by the next test in a process of its own, killed while its sends wait for answers.
TEST(IssueReportProcess, Sender) {
  // The three variables come from TheSameIdAndBodyAfterTheProgramIsKilled; run on its own, this
  // test skips.
  const char* file = std::getenv("TUMARLY_TEST_REPORT_STORE");
  const char* base = std::getenv("TUMARLY_TEST_REPORT_SERVICE");
  const char* authority = std::getenv("TUMARLY_TEST_REPORT_AUTHORITY");
  if (file == nullptr || base == nullptr || authority == nullptr)
    GTEST_SKIP() << "run by TheSameIdAndBodyAfterTheProgramIsKilled";
  online_test::EnsureApplication();
  ClearProxies();
  DefaultsStore store{std::filesystem::path(file)};
  IssueReportForm::Options options;
  options.service = QUrl(QString::fromUtf8(base));
  QFile pem(QString::fromUtf8(authority));
  ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
  options.extraAuthorities = QSslCertificate::fromData(pem.readAll(), QSsl::Pem);
  options.osMajor = 12;
  // No bundle is given, so the report's version is "0-0", both here and when the parent resends.
  IssueReportForm form(&store, options);
  form.setDraft("Killed while sending");
  form.send();
  // The metrics state was recorded by the parent before this process started; this client reads it
  // from the shared store file and sends a batch, which the silent service also leaves unanswered.
  ProductMetrics metrics(&store);
  DesktopOnline::Options online;
  online.service = options.service;
  online.extraAuthorities = options.extraAuthorities;
  DesktopOnline client(metrics, &store, online);
  client.send(true);
  // A condition that never holds keeps this process waiting up to five minutes, far longer than
  // the parent needs to kill it.
  WaitUntil([] { return false; }, std::chrono::minutes(5));
}

TEST_F(IssueReportFormTest, TheSameIdAndBodyAfterTheProgramIsKilled) {
  TestService service;
  // A silent service never answers, so both of the child's requests stay open until it is killed.
  service.setHandler([](const online_test::Request&) {
    Response silent;
    silent.mode = Response::Mode::silent;
    return silent;
  });
  {
    // The scope ends this instance before the child starts: while one ProductMetrics on a file is
    // alive a later one does not write, and the child must store its batch.
    ProductMetrics metrics(&store_);
    metrics.setEnabled(true);
    metrics.setSharing(true);
    metrics.record({ProductMetrics::Event::confirmKey}, text_core::Script::arabic);
  }
  QProcess sender;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TUMARLY_TEST_REPORT_STORE", QString::fromStdString(store_.file().string()));
  environment.insert("TUMARLY_TEST_REPORT_SERVICE", service.base().toString());
  environment.insert("TUMARLY_TEST_REPORT_AUTHORITY",
                     QString::fromStdString(TestCertificates::get().authorityFile.string()));
  sender.setProcessEnvironment(environment);
  // /proc/self/exe reruns this same test binary, limited to the Sender test.
  sender.start(QStringLiteral("/proc/self/exe"), {"--gtest_filter=IssueReportProcess.Sender"});
  ASSERT_TRUE(sender.waitForStarted(60'000));
  // Two requests, the report and the metrics batch, show that both pending records were stored
  // before their requests went out.
  ASSERT_TRUE(WaitUntil([&] { return service.requests().size() == 2; }, std::chrono::minutes(2)));
  // Killed with no chance to clean up, the child leaves its pending records in the store file.
  sender.kill();
  ASSERT_TRUE(sender.waitForFinished(60'000));
  // Returns the first request to the path, or an empty request, which the assertions below reject.
  const auto sentBefore = [&](const QByteArray& path) {
    for (const auto& request : service.requests())
      if (request.path == path) return request;
    return online_test::Request{};
  };
  const online_test::Request reportBefore = sentBefore("/desktop/v1/issues");
  const online_test::Request metricsBefore = sentBefore("/desktop/v1/metrics");
  ASSERT_FALSE(reportBefore.body.isEmpty());
  ASSERT_FALSE(metricsBefore.body.isEmpty());

  // Started again on the same store.
  service.setHandler([](const online_test::Request& request) {
    return request.path.endsWith("issues") ? Answer(201, kReceipt) : Answer(204);
  });
  // The child ran without a bundle, so this form gets none either and any body it builds carries
  // the same version.
  IssueReportForm::Options settings = options(service);
  settings.bundle = nullptr;
  IssueReportForm form(&store_, settings);
  // No draft is set here: the draft and pending record the child stored are what this send uses.
  form.send();
  finishSend(form);
  EXPECT_TRUE(form.receipt());
  ProductMetrics metrics(&store_);
  DesktopOnline::Options online;
  online.service = service.base();
  online.extraAuthorities = TestCertificates::get().authority();
  DesktopOnline client(metrics, &store_, online);
  client.send(true);
  ASSERT_TRUE(WaitUntil([&] { return !client.deliveryRunning(); }));
  EXPECT_EQ(client.metricStatus(), DesktopOnline::Status::sent);

  // Exactly two more requests: each pending record resent once.
  ASSERT_EQ(service.requests().size(), 4u);
  for (std::size_t i = 2; i < 4; ++i) {
    const online_test::Request& again = service.requests()[i];
    const online_test::Request& before =
        again.path.endsWith("issues") ? reportBefore : metricsBefore;
    // The same key and the same bytes across the kill, so the service can match each resend to the
    // earlier request.
    EXPECT_EQ(again.header("Idempotency-Key"), before.header("Idempotency-Key"))
        << again.path.data();
    EXPECT_EQ(again.body, before.body) << again.path.data();
  }
}

}  // namespace
}  // namespace tumarly
