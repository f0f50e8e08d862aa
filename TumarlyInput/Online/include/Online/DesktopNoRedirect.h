#pragma once
// The network session of the online services: HTTPS only, a redirect is never followed (the
// redirect response is the answer), no cookies kept, no cache, no credentials, the system's
// proxy and certificate authorities, time limits of our own and bodies capped by counting.
//
//   DesktopNoRedirect session;
//   DesktopNoRedirect::Request request;
//   request.url = QUrl("https://service.tumarly.example/desktop/v1/linux-beta.txt");
//   request.maxBody = 96;
//   session.start(request, [](const DesktopNoRedirect::Answer& answer) { ... });

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tumarly {

class DesktopNoRedirect final : public QObject {
  Q_OBJECT

 public:
  // How one exchange ended.
  enum class Outcome {
    response,  // a response head arrived (any status, a redirect's included); see body
    refused,   // not an HTTPS address: nothing was sent
    failed,    // no connection, a refused certificate, a broken transfer
    timedOut,  // silent for too long, or the whole transfer took too long
    tooLong,   // the body passed its cap
  };

  struct Answer {
    Outcome outcome = Outcome::failed;
    int status = 0;   // the HTTP status when a head arrived, else 0
    QByteArray body;  // at most the cap; empty when the body was not read
  };

  struct Request {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // No data for this long ends the exchange; nor does a whole exchange last longer.
    std::chrono::milliseconds silenceLimit{6'000};
    std::chrono::milliseconds wholeLimit{10'000};
    // The body is kept up to this many bytes; one more ends the exchange as tooLong.
    std::int64_t maxBody = 0;
    // Ends the exchange as soon as the status is known: the body is never read.
    bool statusOnly = false;
  };

  // The headers every POST of the online services carries.
  static constexpr const char* kContentTypeHeader = "Content-Type";
  static constexpr const char* kJsonContentType = "application/json";
  static constexpr const char* kIdempotencyKeyHeader = "Idempotency-Key";

  using Completion = std::function<void(const Answer&)>;
  using ExchangeId = std::uint64_t;

  // `extraAuthorities` are trusted beside the system's (tests give their own).
  explicit DesktopNoRedirect(QList<QSslCertificate> extraAuthorities = {},
                             QObject* parent = nullptr);
  // Aborts whatever runs; their completions are not called.
  ~DesktopNoRedirect() override;

  // Starts one exchange. `done` is called exactly once, later, on this thread, unless the
  // exchange is aborted first.
  ExchangeId start(const Request& request, Completion done);
  // Ends an exchange without calling its completion; nothing for one that has ended.
  void abort(ExchangeId id);
  void abortAll();
  bool running(ExchangeId id) const;

  const QList<QSslCertificate>& extraAuthorities() const { return extraAuthorities_; }

 private:
  struct Exchange;
  void finish(ExchangeId id, Answer answer);

  QList<QSslCertificate> extraAuthorities_;
  QNetworkAccessManager* manager_ = nullptr;
  std::map<ExchangeId, std::unique_ptr<Exchange>> exchanges_;
  ExchangeId nextId_ = 1;
};

}  // namespace tumarly
