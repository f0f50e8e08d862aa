/*
 * Builds the certificates the online tests need by running openssl in a temporary folder per
 * process, and serves HTTPS on loopback with them. TestCertificates::get makes every authority and
 * server identity once; a TestService loads one Identity into its TLS configuration and listens on
 * a free port. Each accepted TCP connection is counted before its handshake, then serve() buffers
 * bytes until a whole request (headers plus Content-Length body) has arrived, records it, and
 * answer() asks the test's handler what to send. write() sends the head and then the body in the
 * chosen mode; deferred answers wait, with their sockets held by QPointer, until answerDeferred().
 */
#include "OnlineTesting/TestService.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QTimer>
#include <cstdlib>
#include <fstream>

namespace online_test {
namespace {

// The server keeps at most this much of a huge body waiting in its socket.
constexpr qint64 kHugeChunkBytes = 64 * 1024;

// Output and errors are merged so a failure message carries openssl's own text. A time-out after
// 120 s or a non-zero exit records a non-fatal test failure and carries on, so later loads then
// find missing files and give empty certificates or keys.
void RunOpenssl(const std::filesystem::path& folder, const QStringList& arguments) {
  QProcess openssl;
  openssl.setWorkingDirectory(QString::fromStdString(folder.string()));
  openssl.setProcessChannelMode(QProcess::MergedChannels);
  openssl.start(QStringLiteral(TUMARLY_OPENSSL), arguments);
  if (!openssl.waitForFinished(120'000) || openssl.exitCode() != 0) {
    ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ": "
                  << openssl.readAll().toStdString();
  }
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Every key is a new P-256 elliptic-curve key written without a passphrase, which is why loadKey
// reads it as QSsl::Ec with no password.
QStringList NewKeyArguments() {
  return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
}

// Writes `name`.key and a self-signed `name`.pem valid for 3 days; CA:TRUE and keyCertSign let it
// sign the server certificates made below.
void MakeAuthority(const std::filesystem::path& folder, const QString& name,
                   const QString& subject) {
  RunOpenssl(folder,
             QStringList{"req", "-x509", "-new"} + NewKeyArguments() +
                 QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "3", "-subj",
                             subject, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                             "keyUsage=critical,keyCertSign,cRLSign"});
}

// A server certificate for `altName`, signed by `authority`.
Identity MakeServer(const std::filesystem::path& folder, const QString& name,
                    const QString& authority, const std::string& altName, bool expired) {
  // One extensions file per name, so identities do not overwrite each other's. The subjectAltName
  // decides which host the certificate proves: "DNS:wrong.tumarly.example" does not cover
  // 127.0.0.1.
  const std::string extensions = name.toStdString() + ".ext";
  WriteFile(folder / extensions, "subjectAltName=" + altName +
                                     "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  // The subject CN is just the file name; the alt name, not the CN, is what the client matches
  // against 127.0.0.1.
  RunOpenssl(folder, QStringList{"req", "-new"} + NewKeyArguments() +
                         QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj",
                                     "/CN=" + name});
  if (!expired) {
    // -CAcreateserial makes the authority's serial file on first use, so several servers can be
    // signed by the same authority in a row.
    RunOpenssl(folder, {"x509", "-req", "-in", name + ".csr", "-CA", authority + ".pem", "-CAkey",
                        authority + ".key", "-CAcreateserial", "-out", name + ".pem", "-days", "3",
                        "-extfile", QString::fromStdString(extensions)});
  } else {
    // Only `openssl ca` can date a certificate in the past.
    const std::string dir = folder.string();
    // A minimal `openssl ca` setup inside the folder. The "anything" policy only asks for a
    // commonName, and unique_subject = no keeps the database from refusing a repeated subject.
    WriteFile(folder / "ca.cnf", "[ca]\ndefault_ca = test\n[test]\ndir = " + dir +
                                     "\ndatabase = " + dir + "/index.txt\nnew_certs_dir = " + dir +
                                     "\nserial = " + dir +
                                     "/serial\ndefault_md = sha256\npolicy = anything\n"
                                     "unique_subject = no\n[anything]\ncommonName = supplied\n");
    // `openssl ca` needs an existing, possibly empty index and a starting serial; both are
    // rewritten here on every expired identity.
    WriteFile(folder / "index.txt", "");
    WriteFile(folder / "serial", "01\n");
    // The validity is fixed to one day in early 2020, so any check made at test time finds the
    // certificate expired while its name and signer are otherwise right.
    RunOpenssl(folder, {"ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", authority + ".pem",
                        "-keyfile", authority + ".key", "-in", name + ".csr", "-out", name + ".pem",
                        "-startdate", "20200101000000Z", "-enddate", "20200102000000Z", "-extfile",
                        QString::fromStdString(extensions)});
  }
  return Identity{folder / (name.toStdString() + ".pem"), folder / (name.toStdString() + ".key")};
}

QByteArray ReadAll(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  // A file that cannot be opened gives an empty array, so a failed openssl step shows up as a null
  // certificate or key rather than an exception.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Counts every TCP connection before its handshake.
class CountingServer : public QSslServer {
 public:
  std::function<void()> onIncoming;

 protected:
  // Runs when the TCP connection is accepted, before any TLS handshake, so connections() also
  // counts clients that later refuse the server's certificate.
  void incomingConnection(qintptr handle) override {
    if (onIncoming) onIncoming();
    QSslServer::incomingConnection(handle);
  }
};

}  // namespace

void EnsureApplication() {
  // argc and argv are static because QCoreApplication keeps references to them for its whole life;
  // the application is never deleted and lasts to process exit.
  static int argc = 1;
  static char name[] = "TumarlyOnlineTests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

// `done` is checked before any wait, so a condition already true returns at once. Each pass blocks
// for events up to 50 ms; with a 300 ms limit and `done` always false, the call returns false
// after roughly 300–350 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

QSslCertificate Identity::loadCertificate() const {
  return QSslCertificate(ReadAll(certificate), QSsl::Pem);
}

QSslKey Identity::loadKey() const { return QSslKey(ReadAll(key), QSsl::Ec, QSsl::Pem); }

const TestCertificates& TestCertificates::get() {
  // Built on first call and never destroyed, so the certificate files exist for every test in the
  // program.
  static const TestCertificates* certificates = new TestCertificates();
  return *certificates;
}

TestCertificates::TestCertificates() {
  // The process id keeps concurrently running test programs apart; any leftover folder of the same
  // name is removed first.
  folder_ = std::filesystem::temp_directory_path() /
            ("tumarly-online-certificates-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  // Authorities come first because each MakeServer call signs with an authority's .pem and .key
  // already in the folder.
  MakeAuthority(folder_, "authority", "/CN=Tumarly Test Authority");
  MakeAuthority(folder_, "stranger", "/CN=Untrusted Test Authority");
  loopback = MakeServer(folder_, "loopback", "authority", "IP:127.0.0.1", false);
  wrongName = MakeServer(folder_, "wrongname", "authority", "DNS:wrong.tumarly.example", false);
  expired = MakeServer(folder_, "expired", "authority", "IP:127.0.0.1", true);
  otherSigner = MakeServer(folder_, "othersigner", "stranger", "IP:127.0.0.1", false);
  authorityFile = folder_ / "authority.pem";
  // A capture-less lambda is needed for std::atexit, so the folder is copied into a static the
  // lambda can reach; the error_code overload keeps removal failures silent.
  static const std::filesystem::path removeAtExit = folder_;
  std::atexit([] {
    std::error_code error;
    std::filesystem::remove_all(removeAtExit, error);
  });
}

QList<QSslCertificate> TestCertificates::authority() const {
  return QSslCertificate::fromData(ReadAll(authorityFile), QSsl::Pem);
}

TestService::TestService(const Identity& identity) {
  // The application must exist before any Qt object is made.
  EnsureApplication();
  auto server = std::make_unique<CountingServer>();
  // The server is owned by this service, so the captured `this` outlives every call of the
  // counter.
  server->onIncoming = [this] { ++connections_; };
  server_ = std::move(server);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(identity.loadCertificate());
  tls.setPrivateKey(identity.loadKey());
  // Only the client verifies here; the server never asks clients for certificates.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_->setSslConfiguration(tls);
  QObject::connect(server_.get(), &QSslServer::pendingConnectionAvailable, server_.get(), [this] {
    // Several connections can be pending at one signal, so all are taken; QSslServer hands out
    // QSslSocket objects, which makes the cast hold.
    while (QTcpSocket* socket = server_->nextPendingConnection())
      serve(static_cast<QSslSocket*>(socket));
  });
  // Port 0 lets the system choose a free port; port() reads back the one chosen.
  if (!server_->listen(QHostAddress::LocalHost, 0))
    ADD_FAILURE() << "the test service cannot listen";
}

TestService::~TestService() { server_->close(); }

quint16 TestService::port() const { return server_->serverPort(); }

QUrl TestService::base() const {
  return QUrl(QStringLiteral("https://127.0.0.1:%1/desktop/v1/").arg(port()));
}

QUrl TestService::url(const QString& path) const {
  return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestService::serve(QSslSocket* socket) {
  auto buffer = std::make_shared<QByteArray>();
  QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  // The buffer is shared by every call of this lambda for one socket, so bytes arriving in pieces
  // add up. Header lines are split on '\n' and trimmed, which drops the '\r'; a repeated header
  // keeps its last value; no Content-Length means a body of 0. With the header end at index 100
  // and Content-Length 10, the request is handled once the buffer holds 114 bytes.
  QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0) return;
    Request request;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      request.headers[name] = value;
      if (name == "content-length") length = value.toLongLong();
    }
    if (buffer->size() < end + 4 + length) return;
    request.body = buffer->mid(end + 4, length);
    buffer->remove(0, end + 4 + length);
    requests_.push_back(request);
    answer(socket, request);
  });
}

void TestService::answer(QSslSocket* socket, const Request& request) {
  // Without a handler the default Response answers: 200 with an empty body.
  const Response response = handler_ ? handler_(request) : Response{};
  // A silent answer writes nothing and leaves the connection open.
  if (response.mode == Response::Mode::silent) return;
  if (response.mode == Response::Mode::deferred) {
    deferred_.emplace_back(socket, response.later ? *response.later : Response{});
    return;
  }
  write(socket, response);
}

bool TestService::answerDeferred() {
  if (deferred_.empty()) return false;
  // The held list is emptied first so each held answer is written once; a socket deleted after its
  // client disconnected leaves a null QPointer and is skipped.
  auto held = std::move(deferred_);
  deferred_.clear();
  for (auto& [socket, response] : held) {
    if (socket) write(socket, response);
  }
  return true;
}

void TestService::write(QSslSocket* socket, const Response& response) {
  // A huge body announces its full size up front even though it is produced piece by piece. 204
  // and 304 get no Content-Length header.
  const qint64 length =
      response.mode == Response::Mode::huge ? response.hugeBytes : response.body.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  if (response.status != 204 && response.status != 304)
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  switch (response.mode) {
    case Response::Mode::whole:
      socket->write(response.body);
      socket->disconnectFromHost();
      break;
    case Response::Mode::trickle: {
      // The timer is a child of the socket, so it goes when the socket is deleted. With a 9-byte
      // body the bytes go out over about 9 s and the connection closes a second after the last
      // one.
      auto* timer = new QTimer(socket);
      auto sent = std::make_shared<qsizetype>(0);
      QObject::connect(timer, &QTimer::timeout, socket,
                       [socket, timer, sent, body = response.body] {
                         if (*sent >= body.size()) {
                           timer->stop();
                           socket->disconnectFromHost();
                           return;
                         }
                         socket->write(body.mid((*sent)++, 1));
                       });
      timer->start(1000);
      break;
    }
    case Response::Mode::huge: {
      // The remaining count is shared because the lambda is copied into the signal connection.
      auto left = std::make_shared<qint64>(length);
      auto feed = [this, socket, left] {
        // New filler is written only while plain and encrypted bytes still queued stay under 64
        // KiB, so the body moves as fast as the client reads it and hugeSent_ tracks what the
        // client took, plus roughly one chunk. A 100 MiB body is 1600 chunks of 64 KiB.
        while (*left > 0 &&
               socket->encryptedBytesToWrite() + socket->bytesToWrite() < kHugeChunkBytes) {
          const qint64 chunk = std::min(*left, kHugeChunkBytes);
          socket->write(QByteArray(chunk, 'x'));
          *left -= chunk;
          hugeSent_ += chunk;
        }
        if (*left == 0) socket->disconnectFromHost();
      };
      QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, feed);
      // The first call starts the stream; later calls come each time encrypted bytes reach the
      // network.
      feed();
      break;
    }
    case Response::Mode::silent:
    case Response::Mode::deferred:
      break;
  }
}

}  // namespace online_test
