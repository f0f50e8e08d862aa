#pragma once
// The settings window's client of the maker's service: the daily update check and the upload
// of the metrics store's batch. Nothing here runs while the user only types.
//
//   DesktopOnline online(ProductMetrics::shared(), platform::DefaultsStore::standard());
//   QObject::connect(&online, &DesktopOnline::updateStatusChanged, ...);
//   online.send(false);    // when the settings window appears
//   online.check(false);

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Online/ProductMetrics.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly {

class DesktopNoRedirect;

// A release newer than the running program, read from the manifest.
struct DesktopRelease {
  static constexpr std::size_t kVersionBufferBytes = 41;
  std::uint32_t build = 0;  // never 0
  std::string version;      // 1 to 40 characters
  bool operator==(const DesktopRelease&) const = default;

  // Nothing for a manifest the core refuses.
  static std::optional<DesktopRelease> read(std::string_view manifest);
};

class DesktopOnline final : public QObject {
  Q_OBJECT

 public:
  enum class Status { idle = 0, checking = 1, current = 2, unavailable = 3, sent = 4, empty = 5 };
  Q_ENUM(Status)

  static constexpr std::string_view kUpdateAttemptKey = "desktopUpdateAttempt";
  static constexpr std::string_view kUpdateManifestKey = "desktopUpdateManifest";
  static constexpr std::string_view kUserAgent = "Tumarly-Desktop";
  static constexpr std::string_view kMetricsName = "metrics";
  static constexpr std::size_t kManifestMaxBytes = 96;
  static constexpr std::chrono::seconds kCheckInterval{86'400};
  static constexpr std::chrono::milliseconds kSilenceLimit{6'000};
  static constexpr std::chrono::milliseconds kWholeTransferLimit{10'000};
  static constexpr std::chrono::milliseconds kUploadSilenceLimit{60'000};

  // The built-in addresses (build settings): the service's base, whose path is
  // "/desktop/v1/", its host, the download page, and the manifest's name below the base.
  static QUrl defaultService();
  static QString serviceHost();
  static QUrl downloadPage();
  static QString manifestName();

  struct Options {
    // The service's base address; tests give a loopback one. Must end in "/".
    QUrl service = defaultService();
    // Certificate authorities trusted beside the system's; tests give their own.
    QList<QSslCertificate> extraAuthorities;
    // The running build; nothing reads the bundle's build number.
    std::optional<std::uint32_t> currentBuild;
    // The wall clock; nothing is the system's.
    std::function<platform::DefaultsDate()> clock;
    // The whole-transfer limit; tests shorten it.
    std::chrono::milliseconds wholeTransferLimit = kWholeTransferLimit;
  };

  // `defaults` may be null (the settings preview): then nothing is stored and automatic
  // checks never run. Both must outlive the model.
  DesktopOnline(ProductMetrics& metrics, platform::DefaultsStore* defaults,
                QObject* parent = nullptr);
  DesktopOnline(ProductMetrics& metrics, platform::DefaultsStore* defaults, Options options,
                QObject* parent = nullptr);
  // Cancels whatever runs.
  ~DesktopOnline() override;

  // The update check; returns at once and ends with updateStatusChanged (and checkFinished).
  void check(bool manual);
  // Starts the upload of the pending batch when there is one; ends with deliveryFinished.
  void send(bool manual);
  // Stops the upload under way: its answer is ignored and the store is not told.
  void cancelDelivery();
  bool deliveryRunning() const;

  const std::optional<DesktopRelease>& release() const { return release_; }
  Status updateStatus() const { return updateStatus_; }
  Status metricStatus() const { return metricStatus_; }
  // The product-improvement page sets idle when participation or sharing goes off.
  void setMetricStatus(Status status);
  std::uint32_t currentBuild() const { return currentBuild_; }

 signals:
  void releaseChanged();
  void updateStatusChanged(tumarly::DesktopOnline::Status status);
  void metricStatusChanged(tumarly::DesktopOnline::Status status);
  // A check that got past its guards ended (either way).
  void checkFinished();
  // An upload task ended, whether or not it sent anything.
  void deliveryFinished();

 private:
  platform::DefaultsDate now() const;
  void setUpdateStatus(Status status);
  void setRelease(std::optional<DesktopRelease> release);
  void startUpload(std::uint64_t task, const ProductMetrics::Batch& batch);
  void endUpload(std::uint64_t task);

  ProductMetrics& metrics_;
  platform::DefaultsStore* defaults_ = nullptr;
  Options options_;
  std::uint32_t currentBuild_ = 0;
  DesktopNoRedirect* session_ = nullptr;
  // The upload under way: running from send() until its task ends or is cancelled; each
  // task has its number, so a cancelled one finds itself outdated.
  bool deliveryRunning_ = false;
  std::uint64_t deliveryTask_ = 0;
  std::uint64_t deliveryExchange_ = 0;
  std::optional<DesktopRelease> release_;
  Status updateStatus_ = Status::idle;
  Status metricStatus_ = Status::idle;
};

}  // namespace tumarly
