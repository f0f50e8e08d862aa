#include "Online/DesktopOnline.h"

#include <QTimer>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "Online/DesktopNoRedirect.h"
#include "OnlineBuildSettings.h"
#include "platform/bundle/Bundle.h"
#include "tumarly.h"

namespace tumarly {
namespace {

constexpr const char* kServicePath = "/desktop/v1/";
constexpr const char* kDownloadPath = "/zh/downloads/";

// A build number is plain decimal digits that fit 32 bits; anything else is build 0.
std::uint32_t BuildFromText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  std::uint32_t value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || stop != end) return 0;
  return value;
}

double Seconds(platform::DefaultsDate date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

QByteArray Latin1(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<DesktopRelease> DesktopRelease::read(std::string_view manifest) {
  // 1 to 3. The core reads the manifest.
  std::array<char, kVersionBufferBytes> version{};
  const std::uint32_t build =
      tumarly_parse_release(reinterpret_cast<const unsigned char*>(manifest.data()),
                            manifest.size(), version.data(), version.size());
  if (build == 0) return std::nullopt;
  return DesktopRelease{build, std::string(version.data())};
}

QUrl DesktopOnline::defaultService() {
  static const QUrl service(QStringLiteral("https://") +
                            QString::fromLatin1(online_build::kServiceHost) +
                            QLatin1String(kServicePath));
  return service;
}

QString DesktopOnline::serviceHost() { return QString::fromLatin1(online_build::kServiceHost); }

QUrl DesktopOnline::downloadPage() {
  static const QUrl page(QStringLiteral("https://") +
                         QString::fromLatin1(online_build::kDownloadHost) +
                         QLatin1String(kDownloadPath));
  return page;
}

QString DesktopOnline::manifestName() { return QString::fromLatin1(online_build::kManifestName); }

DesktopOnline::DesktopOnline(ProductMetrics& metrics, platform::DefaultsStore* defaults,
                             QObject* parent)
    : DesktopOnline(metrics, defaults, Options{}, parent) {}

DesktopOnline::DesktopOnline(ProductMetrics& metrics, platform::DefaultsStore* defaults,
                             Options options, QObject* parent)
    : QObject(parent), metrics_(metrics), defaults_(defaults), options_(std::move(options)) {
  // 2. The build this program is.
  if (options_.currentBuild) {
    currentBuild_ = *options_.currentBuild;
  } else {
    const auto& bundle = platform::Bundle::main();
    currentBuild_ = BuildFromText(bundle ? bundle->buildNumber() : std::nullopt);
  }
  // 3. One session for every exchange, refusing redirects.
  session_ = new DesktopNoRedirect(options_.extraAuthorities, this);
  // 4. A newer release learned by an earlier check.
  if (defaults_ != nullptr) {
    if (const auto stored = defaults_->data(kUpdateManifestKey)) {
      const std::string manifest(stored->begin(), stored->end());
      const std::optional<DesktopRelease> known = DesktopRelease::read(manifest);
      if (known && known->build > currentBuild_) release_ = known;
    }
  }
}

DesktopOnline::~DesktopOnline() {
  // Before the members go: nothing that runs may call back.
  delete session_;
  session_ = nullptr;
}

platform::DefaultsDate DesktopOnline::now() const {
  return options_.clock ? options_.clock() : std::chrono::system_clock::now();
}

void DesktopOnline::setUpdateStatus(Status status) {
  if (updateStatus_ == status) return;
  updateStatus_ = status;
  emit updateStatusChanged(status);
}

void DesktopOnline::setMetricStatus(Status status) {
  if (metricStatus_ == status) return;
  metricStatus_ = status;
  emit metricStatusChanged(status);
}

void DesktopOnline::setRelease(std::optional<DesktopRelease> release) {
  if (release_ == release) return;
  release_ = std::move(release);
  emit releaseChanged();
}

void DesktopOnline::check(bool manual) {
  // 1. One check at a time.
  if (updateStatus_ == Status::checking) return;
  // 2. When it started.
  const platform::DefaultsDate started = now();
  // 3. An attempt dated in the future does not hold the check back.
  if (!manual) {
    if (defaults_ == nullptr) return;
    if (const auto attempt = defaults_->date(kUpdateAttemptKey)) {
      // In seconds of a double: a stored date at the clock's very end cannot overflow.
      const double since = Seconds(started) - Seconds(*attempt);
      if (since >= 0 && since < std::chrono::duration<double>(kCheckInterval).count()) return;
    }
  }
  // 4. The attempt is remembered before it is made.
  if (defaults_ != nullptr) defaults_->set(kUpdateAttemptKey, platform::DefaultsValue(started));
  // 5. Checking.
  setUpdateStatus(Status::checking);
  // 6. Fetch the manifest.
  DesktopNoRedirect::Request request;
  request.url = options_.service.resolved(QUrl(manifestName()));
  request.headers.append(qMakePair(QByteArray("User-Agent"), QByteArray(Latin1(kUserAgent))));
  request.silenceLimit = kSilenceLimit;
  request.wholeLimit = options_.wholeTransferLimit;
  request.maxBody = static_cast<std::int64_t>(kManifestMaxBytes);
  session_->start(request, [this](const DesktopNoRedirect::Answer& answer) {
    // 7, 8. Failing leaves the release and the stored manifest as they were.
    std::optional<DesktopRelease> found;
    if (answer.outcome == DesktopNoRedirect::Outcome::response && answer.status == 200)
      found = DesktopRelease::read(
          std::string_view(answer.body.constData(), static_cast<std::size_t>(answer.body.size())));
    // 9. No release could be read from the answer.
    if (!found) {
      setUpdateStatus(Status::unavailable);
      emit checkFinished();
      return;
    }
    // 10. A release that is no longer newer disappears.
    setRelease(found->build > currentBuild_ ? found : std::nullopt);
    // 11. Keep the manifest for the next start.
    if (defaults_ != nullptr)
      defaults_->setData(
          kUpdateManifestKey,
          std::string_view(answer.body.constData(), static_cast<std::size_t>(answer.body.size())));
    // 12. Checked.
    setUpdateStatus(Status::current);
    emit checkFinished();
  });
}

bool DesktopOnline::deliveryRunning() const { return deliveryRunning_; }

void DesktopOnline::send(bool manual) {
  // 1. One delivery at a time.
  if (deliveryRunning_) return;
  // 2. The batch the store has ready.
  const std::optional<ProductMetrics::Batch> batch = metrics_.prepareBatch(now(), manual);
  // 3. Nothing to send.
  if (!batch) {
    if (manual && metrics_.isSharing()) setMetricStatus(Status::empty);
    return;
  }
  // 4. Sending.
  setMetricStatus(Status::checking);
  // 5. The task runs after this returns, on this thread.
  deliveryRunning_ = true;
  const std::uint64_t task = ++deliveryTask_;
  QTimer::singleShot(0, this, [this, task, batch = *batch] { startUpload(task, batch); });
}

void DesktopOnline::startUpload(std::uint64_t task, const ProductMetrics::Batch& batch) {
  // 1. A delivery that was replaced or stopped, or sharing turned off, ends here.
  if (task != deliveryTask_ || !deliveryRunning_) return;
  if (!metrics_.isSharing()) {
    endUpload(task);
    return;
  }
  // 2. Post the batch.
  DesktopNoRedirect::Request request;
  request.method = "POST";
  request.url = options_.service.resolved(
      QUrl(QString::fromLatin1(kMetricsName.data(), static_cast<qsizetype>(kMetricsName.size()))));
  request.headers.append(qMakePair(QByteArray("User-Agent"), QByteArray(Latin1(kUserAgent))));
  request.headers.append(qMakePair(QByteArray(DesktopNoRedirect::kContentTypeHeader),
                                   QByteArray(DesktopNoRedirect::kJsonContentType)));
  request.headers.append(qMakePair(QByteArray(DesktopNoRedirect::kIdempotencyKeyHeader),
                                   QByteArray(QByteArray::fromStdString(batch.id))));
  request.body = QByteArray::fromStdString(batch.report);
  request.silenceLimit = kUploadSilenceLimit;
  request.wholeLimit = options_.wholeTransferLimit;
  // 3. Only the status counts: the body is never read.
  request.statusOnly = true;
  deliveryExchange_ =
      session_->start(request, [this, task, batch](const DesktopNoRedirect::Answer& answer) {
        deliveryExchange_ = 0;
        if (task == deliveryTask_ && metrics_.isSharing()) {
          // 4, 5. Only 204 means delivered.
          const bool sent =
              answer.outcome == DesktopNoRedirect::Outcome::response && answer.status == 204;
          metrics_.complete(batch, sent, now());
          setMetricStatus(sent ? Status::sent : Status::unavailable);
        }
        // 6. The delivery is over.
        endUpload(task);
      });
}

void DesktopOnline::endUpload(std::uint64_t task) {
  if (task != deliveryTask_ || !deliveryRunning_) return;
  deliveryRunning_ = false;
  emit deliveryFinished();
}

void DesktopOnline::cancelDelivery() {
  if (!deliveryRunning_) return;
  if (deliveryExchange_ != 0) session_->abort(deliveryExchange_);
  deliveryExchange_ = 0;
  // A task that has not started yet finds itself outdated.
  ++deliveryTask_;
  deliveryRunning_ = false;
  emit deliveryFinished();
}

}  // namespace tumarly
