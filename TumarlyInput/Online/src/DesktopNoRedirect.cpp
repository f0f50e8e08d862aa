/*
 * Runs HTTPS exchanges through one Qt network manager that stores no cookies, uses no cache,
 * follows no redirects and takes the desktop's proxy settings. start() files an Exchange under a
 * fresh id, then wires the reply's signals and a whole-transfer timer to it. Every ending
 * (refusal, status, oversized body, failure, timeout, abort) goes through finish(), which removes
 * the entry first, so only the first ending reaches the completion. A status-only exchange ends as
 * soon as a status is known; any other collects its body up to maxBody. abort() clears the
 * completion, so the caller hears nothing.
 */
#include "Online/DesktopNoRedirect.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <utility>

namespace tumarly {
namespace {

// Qt buffers no more than this of a body we have not read yet.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// A cookie jar that keeps nothing and offers nothing.
class NoCookies final : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  // Requests carry no cookies, and each setter reports that nothing was stored.
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
  bool insertCookie(const QNetworkCookie&) override { return false; }
  bool updateCookie(const QNetworkCookie&) override { return false; }
};

// The desktop's proxy settings, for this manager only.
class SystemProxy final : public QNetworkProxyFactory {
 public:
  // Asks the system's proxy settings afresh for each query; only this manager uses this factory.
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    return systemProxyForQuery(query);
  }
};

// Nothing while the reply has no HTTP status, as before the head arrives or after a connection
// failure.
std::optional<int> StatusOf(const QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return std::nullopt;
  return status.toInt();
}

}  // namespace

// Owned by exchanges_ from start() until finish() moves it out. The QPointer reads null once Qt
// deletes the reply.
struct DesktopNoRedirect::Exchange {
  QPointer<QNetworkReply> reply;
  QTimer* whole = nullptr;  // deleted later: it may be what ends the exchange
  Completion done;
  std::int64_t maxBody = 0;
  bool statusOnly = false;
  QByteArray body;
};

DesktopNoRedirect::DesktopNoRedirect(QList<QSslCertificate> extraAuthorities, QObject* parent)
    : QObject(parent), extraAuthorities_(std::move(extraAuthorities)) {
  manager_ = new QNetworkAccessManager(this);
  manager_->setCookieJar(new NoCookies(manager_));
  manager_->setCache(nullptr);
  manager_->setProxyFactory(new SystemProxy);
  // A 3xx comes back as an ordinary answer with its status instead of being followed.
  manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  manager_->setStrictTransportSecurityEnabled(false);
}

DesktopNoRedirect::~DesktopNoRedirect() { abortAll(); }

DesktopNoRedirect::ExchangeId DesktopNoRedirect::start(const Request& request, Completion done) {
  const ExchangeId id = nextId_++;
  auto exchange = std::make_unique<Exchange>();
  exchange->done = std::move(done);
  exchange->maxBody = request.maxBody;
  exchange->statusOnly = request.statusOnly;
  Exchange* raw = exchange.get();
  // Filed before the URL is checked, so that the refusal below, which also goes through finish(),
  // finds the entry.
  exchanges_.emplace(id, std::move(exchange));

  // Nothing leaves the machine except over HTTPS.
  if (!request.url.isValid() || request.url.scheme() != QLatin1String("https") ||
      request.url.host().isEmpty()) {
    // Deferred, so the completion runs after start() has returned the id and never inside start()
    // itself.
    QTimer::singleShot(0, this, [this, id] { finish(id, Answer{Outcome::refused, 0, {}}); });
    return id;
  }

  QNetworkRequest http(request.url);
  http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    QNetworkRequest::ManualRedirectPolicy);
  http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  http.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  // Qt aborts the reply after this many milliseconds without data, and the finished handler
  // reports that as timedOut.
  http.setTransferTimeout(static_cast<int>(request.silenceLimit.count()));
  for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  if (!extraAuthorities_.isEmpty()) tls.addCaCertificates(extraAuthorities_);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  http.setSslConfiguration(tls);

  QNetworkReply* reply = request.method == "GET"
                             ? manager_->get(http)
                             : manager_->sendCustomRequest(http, request.method, request.body);
  reply->setReadBufferSize(kReadBufferBytes);
  raw->reply = reply;

  // The head can arrive before any body, so a status-only exchange can end here without waiting
  // for readyRead.
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, id, raw] {
    if (!raw->statusOnly || raw->reply == nullptr) return;
    // The answer is the status alone: the body is never taken in.
    if (const std::optional<int> status = StatusOf(*raw->reply))
      finish(id, Answer{Outcome::response, *status, {}});
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, id, raw] {
    if (raw->reply == nullptr) return;
    if (raw->statusOnly) {
      if (const std::optional<int> status = StatusOf(*raw->reply))
        finish(id, Answer{Outcome::response, *status, {}});
      return;
    }
    // Never more than one byte past the cap is taken.
    const qint64 room = raw->maxBody - raw->body.size() + 1;
    raw->body += raw->reply->read(room);
    if (raw->body.size() > raw->maxBody) finish(id, Answer{Outcome::tooLong, 0, {}});
  });
  connect(reply, &QNetworkReply::finished, this, [this, id, raw] {
    QNetworkReply* r = raw->reply;
    if (r == nullptr) return;
    const std::optional<int> status = StatusOf(*r);
    const QNetworkReply::NetworkError error = r->error();
    // Without a status the exchange falls through to failed or timedOut below.
    if (status) {
      if (!raw->statusOnly) {
        const qint64 room = raw->maxBody - raw->body.size() + 1;
        raw->body += r->read(room);
        if (raw->body.size() > raw->maxBody) {
          finish(id, Answer{Outcome::tooLong, 0, {}});
          return;
        }
      }
      // An HTTP status ends an exchange with an answer, whatever error Qt names for it,
      // unless the transfer broke off after the head.
      const bool broken = error == QNetworkReply::RemoteHostClosedError ||
                          error == QNetworkReply::OperationCanceledError ||
                          error == QNetworkReply::TimeoutError ||
                          error == QNetworkReply::UnknownNetworkError;
      // A status-only exchange needs nothing past the head, so a break after it still counts as an
      // answer.
      if (!broken || raw->statusOnly) {
        finish(id, Answer{Outcome::response, *status, raw->statusOnly ? QByteArray() : raw->body});
        return;
      }
    }
    const bool silent =
        error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
    finish(id, Answer{silent ? Outcome::timedOut : Outcome::failed, 0, {}});
  });

  raw->whole = new QTimer(this);
  raw->whole->setSingleShot(true);
  // Ends the exchange even while data keeps trickling in under the silence limit.
  connect(raw->whole, &QTimer::timeout, this, [this, id] {
    finish(id, Answer{Outcome::timedOut, 0, {}});
  });
  raw->whole->start(request.wholeLimit);
  return id;
}

void DesktopNoRedirect::finish(ExchangeId id, Answer answer) {
  const auto found = exchanges_.find(id);
  if (found == exchanges_.end()) return;
  // The entry leaves the map before anything else runs, so a second ending for this id finds
  // nothing and returns.
  std::unique_ptr<Exchange> exchange = std::move(found->second);
  exchanges_.erase(found);
  if (exchange->whole != nullptr) {
    exchange->whole->stop();
    exchange->whole->disconnect(this);
    exchange->whole->deleteLater();
  }
  if (QNetworkReply* reply = exchange->reply) {
    // Disconnected before abort(), so the finished signal that the abort raises cannot re-enter
    // the handlers.
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
  }
  // Called last: a completion that starts a new exchange or asks running(id) already sees this one
  // gone.
  if (exchange->done) exchange->done(answer);
}

void DesktopNoRedirect::abort(ExchangeId id) {
  const auto found = exchanges_.find(id);
  if (found == exchanges_.end()) return;
  // Without its completion, the default Answer passed to finish() reaches no one.
  found->second->done = nullptr;
  finish(id, Answer{});
}

// Each abort() erases the first entry, so the loop ends once the map is empty.
void DesktopNoRedirect::abortAll() {
  while (!exchanges_.empty()) abort(exchanges_.begin()->first);
}

// True from start() until finish() removes the entry.
bool DesktopNoRedirect::running(ExchangeId id) const { return exchanges_.contains(id); }

}  // namespace tumarly
