#pragma once
// A local HTTPS service for the tests: certificates made by openssl at test time, a QSslServer
// on 127.0.0.1 that records every request and answers with what the test asks for.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace online_test {

// The Qt application every test needs; made once.
void EnsureApplication();

// Processes events until `done` holds or a generous time passes; false on time-out.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

// A certificate and its key, in PEM files.
struct Identity {
  std::filesystem::path certificate;
  std::filesystem::path key;
  QSslCertificate loadCertificate() const;
  QSslKey loadKey() const;
};

// The test's own authority and the server identities it signs, made with openssl once per
// test program.
class TestCertificates {
 public:
  static const TestCertificates& get();

  QList<QSslCertificate> authority() const;  // what clients are given
  Identity loopback;                         // 127.0.0.1, signed by the authority
  Identity wrongName;    // only "wrong.tumarly.example", signed by the authority
  Identity expired;      // 127.0.0.1, signed by the authority, no longer valid
  Identity otherSigner;  // 127.0.0.1, signed by an authority nobody trusts
  std::filesystem::path authorityFile;

 private:
  TestCertificates();
  std::filesystem::path folder_;
};

struct Request {
  QByteArray method;
  QByteArray path;
  std::map<QByteArray, QByteArray> headers;  // names lower-cased
  QByteArray body;
  QByteArray header(const QByteArray& name) const {
    const auto found = headers.find(name.toLower());
    return found == headers.end() ? QByteArray() : found->second;
  }
  bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

struct Response {
  enum class Mode {
    whole,     // the body at once
    trickle,   // one byte of the body a second
    huge,      // `hugeBytes` of filler, streamed as the client takes it
    silent,    // never answers
    deferred,  // answers `later` once the test calls answerDeferred()
  };
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  std::shared_ptr<Response> later;
  QByteArray body;
  Mode mode = Mode::whole;
  qint64 hugeBytes = 0;
};

class TestService {
 public:
  using Handler = std::function<Response(const Request&)>;

  explicit TestService(const Identity& identity = TestCertificates::get().loopback);
  ~TestService();

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  // https://127.0.0.1:<port>/desktop/v1/
  QUrl base() const;
  QUrl url(const QString& path) const;
  quint16 port() const;

  const std::vector<Request>& requests() const { return requests_; }
  // TCP connections that reached the server (a refused handshake included).
  int connections() const { return connections_; }
  // Sends the answers held back so far; false when none was.
  bool answerDeferred();
  // Bytes of huge bodies the client took in.
  qint64 hugeBytesSent() const { return hugeSent_; }

 private:
  void serve(QSslSocket* socket);
  void answer(QSslSocket* socket, const Request& request);
  void write(QSslSocket* socket, const Response& response);

  std::unique_ptr<QSslServer> server_;
  Handler handler_;
  std::vector<Request> requests_;
  int connections_ = 0;
  qint64 hugeSent_ = 0;
  std::vector<std::pair<QPointer<QSslSocket>, Response>> deferred_;
};

}  // namespace online_test
