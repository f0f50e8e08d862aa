// The service client against a real HTTPS service on loopback, with the metrics store on a
// real defaults store file.
#include "Online/DesktopOnline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Online/DesktopNoRedirect.h"
#include "OnlineTesting/TestService.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly {
namespace {

using online_test::Response;
using online_test::TestCertificates;
using online_test::TestService;
using online_test::WaitUntil;
using platform::DefaultsStore;
using Status = DesktopOnline::Status;
using std::chrono::seconds;

// A fixed moment handed to the client through options.clock, so day arithmetic in the tests is
// exact.
const platform::DefaultsDate kNow{seconds(1'800'000'000)};
// The running build number; manifests naming 43 are newer, 42 the same, 7 older.
constexpr std::uint32_t kBuild = 42;

// Removes proxy variables from this process's environment so no proxy taken from it can sit
// between the client and the loopback service.
void ClearProxies() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"})
    ::unsetenv(name);
}

// The default mode sends the whole body at once and then closes the connection.
Response Answer(int status, QByteArray body = {}) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// Fixed labels, with callbacks returning constants, so the report's content does not depend on the
// machine running the tests.
ProductMetrics::ReportLabels Labels() {
  ProductMetrics::ReportLabels labels;
  labels.buildVersion = "42";
  labels.osMajor = 12;
  labels.dictationWorkerInstalled = [] { return false; };
  labels.uptime = [] { return 0.0; };
  return labels;
}

class DesktopOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProxies();
    online_test::EnsureApplication();
  }

  // The client trusts the test authority on top of its own, reads time from now_, and gives up on
  // any transfer after 3 s, which keeps the trickle and huge tests short.
  DesktopOnline::Options options(const TestService& service) const {
    DesktopOnline::Options options;
    options.service = service.base();
    options.extraAuthorities = TestCertificates::get().authority();
    options.currentBuild = kBuild;
    options.clock = [this] { return now_; };
    options.wholeTransferLimit = std::chrono::milliseconds(3'000);
    return options;
  }

  // Waits for the check that is running to end.
  static void finishCheck(DesktopOnline& online) {
    // Uses WaitUntil's default 60 s limit; the ASSERT ends only this helper, not the calling test.
    ASSERT_TRUE(WaitUntil([&] { return online.updateStatus() != Status::checking; }));
  }
  static void finishDelivery(DesktopOnline& online) {
    ASSERT_TRUE(WaitUntil([&] { return !online.deliveryRunning(); }));
  }

  // Sharing on with one typing event counted, so there is a batch to send.
  void countOne() {
    // Metrics are enabled and sharing turned on before the event is recorded, so it is counted and
    // a batch can be prepared.
    metrics_.setEnabled(true);
    metrics_.setSharing(true);
    metrics_.record({ProductMetrics::Event::firstSelected}, text_core::Script::cyrillic);
  }
  std::optional<ProductMetrics::Batch> pending() {
    // Empty when no metrics record is stored; otherwise the decoded record's pending batch, which
    // may itself be empty.
    const auto bytes = store_.data(ProductMetrics::kKey);
    if (!bytes) return std::nullopt;
    return ProductMetrics::Store::decode(*bytes)->pending;
  }

  // Members are built in declaration order: the temporary folder, then the store file inside it,
  // then the metrics that point at that store.
  tumarly::testing::TempFolder folder_;
  DefaultsStore store_{folder_.path() / "defaults.sqlite3"};
  ProductMetrics metrics_{&store_, Labels()};
  platform::DefaultsDate now_ = kNow;
};

TEST_F(DesktopOnlineTest, TheUpdateCheckReadsTheManifest) {
  struct Row {
    Response answer;
    Status status;
    std::optional<DesktopRelease> release;
    bool stored;
    const char* why;
  };
  // In these rows a manifest is a build number line and a version line, each ending in a line
  // feed. Only a newer build yields a release; a readable manifest is stored even when nothing is
  // newer; anything unreadable, including a 97-byte body over the cap, stores nothing.
  const std::vector<Row> rows = {
      {Answer(200, "43\n1.2.0\n"), Status::current, DesktopRelease{43, "1.2.0"}, true, "newer"},
      {Answer(200, "42\n1.1.0\n"), Status::current, std::nullopt, true, "the running build"},
      {Answer(200, "7\n0.9\n"), Status::current, std::nullopt, true, "older"},
      {Answer(200, "43\n1.2.0"), Status::unavailable, std::nullopt, false, "no final line feed"},
      {Answer(200, "<html>"), Status::unavailable, std::nullopt, false, "not a manifest"},
      {Answer(404, "43\n1.2.0\n"), Status::unavailable, std::nullopt, false, "not found"},
      {Answer(500), Status::unavailable, std::nullopt, false, "a server error"},
      {Answer(200, QByteArray(96, '1')), Status::unavailable, std::nullopt, false,
       "96 bytes are read and refused by the reader"},
      {Answer(200, QByteArray(97, '1')), Status::unavailable, std::nullopt, false, "97 bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row starts with no stored manifest, so `stored` reflects only this row's answer.
    store_.remove(DesktopOnline::kUpdateManifestKey);
    // A fresh service per row, on its own port, so requests() holds only this row's request.
    TestService service;
    service.setHandler([&](const online_test::Request&) { return row.answer; });
    DesktopOnline online(metrics_, &store_, options(service));
    online.check(true);
    // check() returns before the answer arrives, so the status reads checking at once.
    EXPECT_EQ(online.updateStatus(), Status::checking);
    finishCheck(online);
    EXPECT_EQ(online.updateStatus(), row.status);
    EXPECT_EQ(online.release(), row.release);
    EXPECT_EQ(store_.snapshot().contains(DesktopOnline::kUpdateManifestKey), row.stored);
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].method, "GET");
    EXPECT_EQ(service.requests()[0].path, "/desktop/v1/linux-beta.txt");
    EXPECT_EQ(service.requests()[0].header("User-Agent"), "Tumarly-Desktop");
  }
}

TEST_F(DesktopOnlineTest, OneCheckADay) {
  struct Row {
    std::optional<seconds> attemptBeforeNow;
    bool manual;
    bool runs;
    const char* why;
  };
  // Automatic checks run once 86,400 s have passed since the stored attempt. An attempt at kNow +
  // 3,600 s, in the future, does not block a check, and a manual check ignores the stored time.
  const std::vector<Row> rows = {
      {std::nullopt, false, true, "never checked"},
      {seconds(86'399), false, false, "a second short of a day"},
      {seconds(86'400), false, true, "a day"},
      {seconds(-3'600), false, true, "an attempt dated an hour in the future"},
      {seconds(10), true, true, "a manual check runs whenever"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.attemptBeforeNow)
      store_.set(DesktopOnline::kUpdateAttemptKey,
                 platform::DefaultsValue(kNow - *row.attemptBeforeNow));
    else
      store_.remove(DesktopOnline::kUpdateAttemptKey);
    TestService service;
    service.setHandler([](const online_test::Request&) { return Answer(200, "42\n1.0\n"); });
    DesktopOnline online(metrics_, &store_, options(service));
    online.check(row.manual);
    if (!row.runs) {
      EXPECT_EQ(online.updateStatus(), Status::idle);
      // A check that does not run leaves the stored attempt unchanged.
      EXPECT_EQ(store_.date(DesktopOnline::kUpdateAttemptKey), kNow - *row.attemptBeforeNow);
      continue;
    }
    // The attempt time is written inside check(), before the service answers.
    EXPECT_EQ(store_.date(DesktopOnline::kUpdateAttemptKey), kNow) << "stored before the request";
    finishCheck(online);
    EXPECT_EQ(online.updateStatus(), Status::current);
    EXPECT_EQ(service.requests().size(), 1u);
  }
}

TEST_F(DesktopOnlineTest, ThePreviewNeverChecksByItselfAndStoresNothing) {
  TestService service;
  service.setHandler([](const online_test::Request&) { return Answer(200, "43\n1.2\n"); });
  // Metrics and client both get a null store: the automatic check does nothing, a manual one still
  // runs, and the fixture's store stays empty.
  ProductMetrics preview(nullptr, Labels());
  DesktopOnline online(preview, nullptr, options(service));
  online.check(false);
  EXPECT_EQ(online.updateStatus(), Status::idle);
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.release(), (DesktopRelease{43, "1.2"}));
  EXPECT_TRUE(store_.snapshot().keys().empty());
}

TEST_F(DesktopOnlineTest, TheStoredManifestIsShownUntilAReleaseIsNoLongerNewer) {
  // A manifest stored earlier is shown as soon as the client is built, with no request made.
  store_.setData(DesktopOnline::kUpdateManifestKey, std::string_view("43\n1.2.0\n"));
  TestService service;
  service.setHandler([](const online_test::Request&) { return Answer(500); });
  DesktopOnline online(metrics_, &store_, options(service));
  EXPECT_EQ(online.release(), (DesktopRelease{43, "1.2.0"}));
  EXPECT_EQ(online.updateStatus(), Status::idle);
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.updateStatus(), Status::unavailable);
  EXPECT_EQ(online.release(), (DesktopRelease{43, "1.2.0"})) << "a failed check keeps it";

  service.setHandler([](const online_test::Request&) { return Answer(200, "42\n1.1.0\n"); });
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.updateStatus(), Status::current);
  // Once the service names the running build, the stored newer release is no longer shown.
  EXPECT_FALSE(online.release()) << "the running build caught up";
}

TEST_F(DesktopOnlineTest, ABuildNumberThatIsNotANumberIsBuildZero) {
  TestService service;
  service.setHandler([](const online_test::Request&) { return Answer(200, "1\n0.0.1\n"); });
  DesktopOnline::Options settings = options(service);
  // With current build 0, a manifest naming build 1 counts as newer.
  settings.currentBuild = 0;
  DesktopOnline online(metrics_, &store_, settings);
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.release(), (DesktopRelease{1, "0.0.1"}));
}

TEST_F(DesktopOnlineTest, ASecondCheckWhileOneRunsReturnsAtOnce) {
  TestService service;
  Response held;
  // The deferred answer keeps the first check's request waiting until answerDeferred().
  held.mode = Response::Mode::deferred;
  held.later = std::make_shared<Response>(Answer(200, "42\n1.0\n"));
  service.setHandler([&](const online_test::Request&) { return held; });
  DesktopOnline online(metrics_, &store_, options(service));
  online.check(true);
  // Waiting until the service has the request makes sure the first check is in flight before the
  // second call.
  ASSERT_TRUE(WaitUntil([&] { return service.requests().size() == 1; }));
  online.check(true);
  ASSERT_TRUE(service.answerDeferred());
  finishCheck(online);
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(DesktopOnlineTest, RedirectsAreNeverFollowed) {
  TestService target;
  target.setHandler([](const online_test::Request&) { return Answer(200, "43\n9.9\n"); });
  // Every status from 301 to 308 carries a Location pointing at the other service; neither the GET
  // nor the POST may follow it.
  for (int status = 301; status <= 308; ++status) {
    SCOPED_TRACE(status);
    TestService service;
    service.setHandler([&](const online_test::Request&) {
      Response response = Answer(status);
      response.headers.append(
          qMakePair(QByteArray("Location"),
                    QByteArray(target.url("/desktop/v1/linux-beta.txt").toEncoded())));
      return response;
    });
    countOne();
    DesktopOnline online(metrics_, &store_, options(service));
    online.check(true);
    finishCheck(online);
    EXPECT_EQ(online.updateStatus(), Status::unavailable) << "GET";
    // The batch prepared here must still be pending after the refused upload.
    const auto batch = metrics_.prepareBatch(kNow, true);
    online.send(true);
    finishDelivery(online);
    EXPECT_EQ(online.metricStatus(), Status::unavailable) << "POST";
    EXPECT_EQ(pending(), batch) << "the batch stays";
    // One GET and one POST per status, both on the redirecting service.
    EXPECT_EQ(service.requests().size(), 2u);
  }
  EXPECT_EQ(target.connections(), 0) << "the redirect target sees no connection";
}

TEST_F(DesktopOnlineTest, CookiesAreNeverSentBack) {
  TestService service;
  service.setHandler([](const online_test::Request&) {
    Response response = Answer(200, "42\n1.0\n");
    response.headers.append(
        qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/; Secure")));
    return response;
  });
  DesktopOnline online(metrics_, &store_, options(service));
  for (int i = 0; i < 2; ++i) {
    online.check(true);
    finishCheck(online);
  }
  countOne();
  online.send(true);
  finishDelivery(online);
  // Two manifest GETs and one metrics POST, none of which may carry the cookie the service set.
  ASSERT_EQ(service.requests().size(), 3u);
  for (const auto& request : service.requests()) EXPECT_FALSE(request.hasHeader("Cookie"));
}

TEST_F(DesktopOnlineTest, CertificatesThatDoNotProveTheServiceFail) {
  struct Row {
    online_test::Identity identity;
    const char* why;
  };
  const TestCertificates& certificates = TestCertificates::get();
  const std::vector<Row> rows = {
      {certificates.otherSigner, "signed by an authority nobody trusts"},
      {certificates.expired, "expired"},
      {certificates.wrongName, "made out to another name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TestService service(row.identity);
    service.setHandler([](const online_test::Request&) { return Answer(200, "43\n1.0\n"); });
    DesktopOnline online(metrics_, &store_, options(service));
    online.check(true);
    finishCheck(online);
    EXPECT_EQ(online.updateStatus(), Status::unavailable);
    // The TCP connection is made before the handshake fails, so the count is at least 1 while no
    // request is ever parsed.
    EXPECT_GE(service.connections(), 1);
    EXPECT_TRUE(service.requests().empty()) << "nothing was sent to it";
  }
  // The same service with the authority the client trusts.
  TestService trusted(certificates.loopback);
  trusted.setHandler([](const online_test::Request&) { return Answer(200, "43\n1.0\n"); });
  DesktopOnline online(metrics_, &store_, options(trusted));
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.updateStatus(), Status::current);
}

TEST_F(DesktopOnlineTest, OnlyHttpsIsSpoken) {
  TestService service;
  DesktopOnline::Options settings = options(service);
  // A plain http address to the same port: both the check and the upload fail without any
  // connection being opened.
  settings.service = QUrl(QStringLiteral("http://127.0.0.1:%1/desktop/v1/").arg(service.port()));
  DesktopOnline online(metrics_, &store_, settings);
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.updateStatus(), Status::unavailable);
  countOne();
  online.send(true);
  finishDelivery(online);
  EXPECT_EQ(online.metricStatus(), Status::unavailable);
  EXPECT_EQ(service.connections(), 0);
}

TEST_F(DesktopOnlineTest, ASlowBodyHitsTheWholeTransferLimit) {
  TestService service;
  service.setHandler([](const online_test::Request&) {
    Response response = Answer(200, "43\n1.2.0\n");
    // The 9-byte manifest would take about 9 s at a byte a second, beyond the 3 s whole-transfer
    // limit.
    response.mode = Response::Mode::trickle;  // a byte a second: never silent for long
    return response;
  });
  DesktopOnline online(metrics_, &store_, options(service));
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.updateStatus(), Status::unavailable);
  EXPECT_FALSE(online.release());
}

TEST_F(DesktopOnlineTest, AHugeBodyIsNotKept) {
  // The service offers 100 MiB; the client must stop reading well before 16 MiB, for both the
  // manifest GET and the upload's answer.
  constexpr qint64 kHuge = 100LL * 1024 * 1024;
  constexpr qint64 kTaken = 16LL * 1024 * 1024;
  TestService service;
  service.setHandler([&](const online_test::Request&) {
    Response response = Answer(200);
    response.mode = Response::Mode::huge;
    response.hugeBytes = kHuge;
    return response;
  });
  DesktopOnline online(metrics_, &store_, options(service));
  online.check(true);
  finishCheck(online);
  EXPECT_EQ(online.updateStatus(), Status::unavailable) << "a manifest";
  countOne();
  online.send(true);
  finishDelivery(online);
  EXPECT_EQ(online.metricStatus(), Status::unavailable) << "an upload's answer";
  EXPECT_LT(service.hugeBytesSent(), kTaken) << "the client stopped taking it in";
}

TEST_F(DesktopOnlineTest, OnlyA204DeliversAnUpload) {
  struct Row {
    int status;
    Status shown;
    const char* why;
  };
  const std::vector<Row> rows = {
      {204, Status::sent, "no content: delivered"},  {200, Status::unavailable, "200 is not"},
      {202, Status::unavailable, "accepted is not"}, {400, Status::unavailable, "refused"},
      {429, Status::unavailable, "too many"},        {503, Status::unavailable, "server error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row starts without a stored metrics record, so the batch sent comes from this row's
    // countOne alone.
    store_.remove(ProductMetrics::kKey);
    metrics_.setEnabled(false);
    countOne();
    TestService service;
    service.setHandler([&](const online_test::Request&) { return Answer(row.status, "ok"); });
    DesktopOnline online(metrics_, &store_, options(service));
    // An automatic send still starts when a batch can be sent, and the status reads checking at
    // once.
    online.send(false);
    EXPECT_EQ(online.metricStatus(), Status::checking);
    // The pending batch is already stored when send() returns, before the request goes out.
    const std::optional<ProductMetrics::Batch> batch = pending();
    ASSERT_TRUE(batch);
    finishDelivery(online);
    EXPECT_EQ(online.metricStatus(), row.shown);
    ASSERT_EQ(service.requests().size(), 1u);
    const online_test::Request request = service.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/desktop/v1/metrics");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The idempotency key is the batch's id and the body its report, so a retry can be matched to
    // the first try.
    EXPECT_EQ(request.header("Idempotency-Key").toStdString(), batch->id);
    EXPECT_EQ(request.body.toStdString(), batch->report);
    if (row.shown == Status::sent) {
      EXPECT_FALSE(pending());
      continue;
    }
    EXPECT_EQ(pending(), batch) << "kept for the next attempt";
    // A manual retry carries the same key and body.
    service.setHandler([](const online_test::Request&) { return Answer(204); });
    online.send(true);
    finishDelivery(online);
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[1].header("Idempotency-Key"), request.header("Idempotency-Key"));
    EXPECT_EQ(service.requests()[1].body, request.body);
    EXPECT_EQ(online.metricStatus(), Status::sent);
  }
}

TEST_F(DesktopOnlineTest, NothingToSend) {
  TestService service;
  DesktopOnline online(metrics_, &store_, options(service));
  // With sharing off, even a manual send leaves the status idle.
  online.send(true);
  EXPECT_EQ(online.metricStatus(), Status::idle) << "not sharing: nothing changes";
  metrics_.setEnabled(true);
  metrics_.setSharing(true);
  online.send(false);
  EXPECT_EQ(online.metricStatus(), Status::idle);
  // With sharing on but nothing counted, only a manual send shows empty, and no connection is
  // made.
  online.send(true);
  EXPECT_EQ(online.metricStatus(), Status::empty);
  EXPECT_FALSE(online.deliveryRunning());
  EXPECT_EQ(service.connections(), 0);
}

TEST_F(DesktopOnlineTest, OneUploadAtATimeAndCancellingIgnoresItsAnswer) {
  TestService service;
  Response held;
  held.mode = Response::Mode::deferred;
  held.later = std::make_shared<Response>(Answer(204));
  service.setHandler([&](const online_test::Request&) { return held; });
  countOne();
  DesktopOnline online(metrics_, &store_, options(service));
  // The second send while the first is in flight starts no second upload; only one request reaches
  // the service.
  online.send(true);
  online.send(true);
  ASSERT_TRUE(WaitUntil([&] { return service.requests().size() == 1; }));
  online.send(true);
  const auto batch = pending();

  // What the product-improvement page does when sharing goes off.
  online.cancelDelivery();
  online.setMetricStatus(Status::idle);
  EXPECT_FALSE(online.deliveryRunning());
  service.answerDeferred();
  // Pumps events for 300 ms so a late answer would have time to arrive and be ignored.
  WaitUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(online.metricStatus(), Status::idle);
  // After cancelling, the deferred 204 does not clear the stored batch.
  EXPECT_EQ(pending(), batch) << "the store was not told";
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(DesktopOnlineTest, SharingOffBeforeTheTaskStartsSendsNothing) {
  TestService service;
  countOne();
  DesktopOnline online(metrics_, &store_, options(service));
  online.send(true);
  // Sharing is turned off right after send(), before the delivery task starts, so nothing
  // connects.
  metrics_.setSharing(false);
  online.setMetricStatus(Status::idle);
  finishDelivery(online);
  EXPECT_EQ(online.metricStatus(), Status::idle);
  EXPECT_EQ(service.connections(), 0);
}

TEST_F(DesktopOnlineTest, BuiltInAddressesAreUnderTheReservedDomain) {
  EXPECT_EQ(DesktopOnline::defaultService().scheme(), "https");
  EXPECT_EQ(DesktopOnline::defaultService().path(), "/desktop/v1/");
  EXPECT_EQ(DesktopOnline::downloadPage().path(), "/zh/downloads/");
  EXPECT_EQ(DesktopOnline::manifestName(), "linux-beta.txt");
#ifndef TUMARLY_PACKAGED_HOSTS
  EXPECT_TRUE(DesktopOnline::serviceHost().endsWith(".example"));
  EXPECT_TRUE(DesktopOnline::downloadPage().host().endsWith(".example"));
#endif
}

// The session itself: caps count bytes exactly.
TEST_F(DesktopOnlineTest, BodyCapsCountBytes) {
  struct Row {
    qsizetype bytes;
    DesktopNoRedirect::Outcome outcome;
  };
  // With a 96-byte cap, 0 and 96 bytes come back as a response and 97 bytes as tooLong.
  const std::vector<Row> rows = {{0, DesktopNoRedirect::Outcome::response},
                                 {96, DesktopNoRedirect::Outcome::response},
                                 {97, DesktopNoRedirect::Outcome::tooLong}};
  TestService service;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    // One service serves all rows; only its handler changes per row.
    service.setHandler(
        [&](const online_test::Request&) { return Answer(200, QByteArray(row.bytes, 'z')); });
    DesktopNoRedirect session(TestCertificates::get().authority());
    DesktopNoRedirect::Request request;
    request.url = service.url("/cap");
    request.maxBody = 96;
    std::optional<DesktopNoRedirect::Answer> answer;
    session.start(request, [&](const DesktopNoRedirect::Answer& a) { answer = a; });
    ASSERT_TRUE(WaitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->outcome, row.outcome);
    if (row.outcome == DesktopNoRedirect::Outcome::response) {
      EXPECT_EQ(answer->body.size(), row.bytes);
    }
  }
}

}  // namespace
}  // namespace tumarly
