#pragma once
// The opt-in usage counters: 32 numbers and at most one batch waiting for the service, kept
// in the defaults store. Nothing is counted unless the user takes part, nothing leaves the
// machine unless they also share, and what leaves holds no word and no identifier.
//
//   ProductMetrics& metrics = ProductMetrics::shared();
//   metrics.record({ProductMetrics::Event::firstSelected}, Script::cyrillic);
//   if (auto batch = metrics.prepareBatch(now, false)) upload(*batch);   // then complete()

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsStore.h"
#include "tumarly_text/Script.h"

namespace tumarly {

class UnreadableValues;

class ProductMetrics final {
 public:
  // The countable events; the raw value is the core's event number.
  enum class Event : std::uint32_t {
    candidatePresent = 0,
    candidateMissing = 1,
    firstSelected = 2,
    otherSelected = 3,
    numberKey = 4,
    confirmKey = 5,
    mouse = 6,
    dictationInserted = 7,
    dictationCancelled = 8,
    modelMissing = 9,
    microphoneUnavailable = 10,
    targetChanged = 11,
    noSpeech = 12,
    recognitionFailed = 13,
    underSecond = 14,
    underThreeSeconds = 15,
    underTenSeconds = 16,
    tenSecondsOrMore = 17,
  };
  static constexpr std::uint32_t kEventCount = 18;
  // Nothing for a raw value of 18 or more.
  static std::optional<Event> eventFromRaw(std::uint32_t raw);

  static constexpr std::string_view kKey = "productMetricsConsentV1";
  static constexpr std::size_t kBlockBytes = 128;
  static constexpr std::size_t kReportBufferBytes = 1024;
  // An unconfirmed batch is offered again after this long; after a confirmed one nothing is
  // offered by itself for a day; a batch older than a week is dropped.
  static constexpr std::chrono::seconds kRetryInterval{3'600};
  static constexpr std::chrono::seconds kQuietInterval{86'400};
  static constexpr std::chrono::seconds kBatchMaxAge{604'800};
  // A next attempt further ahead than this was written while the clock was wrong: ignored.
  static constexpr std::chrono::seconds kNextAttemptMaxAhead{86'400};
  // The latency buckets of an insertion, seconds from stopping the recording.
  static constexpr double kUnderSecond = 1.0;
  static constexpr double kUnderThreeSeconds = 3.0;
  static constexpr double kUnderTenSeconds = 10.0;
  // The voice-model label of the report when the dictation worker is installed.
  static constexpr std::string_view kVoiceModelLabel = "whisper-base-kk-q5";
  // The build label when the bundle names no build number.
  static constexpr std::string_view kUnknownBuildLabel = "test";

  using Date = platform::DefaultsDate;
  using Block = std::array<std::uint8_t, kBlockBytes>;

  // The batch waiting to be confirmed: its id is the upload's idempotency key.
  struct Batch {
    std::string id;      // a random lower-case UUID, 36 characters
    std::string report;  // one JSON line ending in a line feed
    Date created;
    bool operator==(const Batch&) const = default;
  };

  // The stored state while the user takes part.
  struct Store {
    Block active{};  // 32 little-endian unsigned 32-bit counters, slot 0 first
    bool sharing = false;
    std::optional<Batch> pending;
    std::optional<Date> nextAttempt;
    bool operator==(const Store&) const = default;

    // The stored record: its JSON form, or an earlier bare 128-byte block. Nothing for a
    // record that does not read (malformed JSON, a missing or mistyped key, a block of
    // another size, an id that is not a lower-case UUID, a date out of range).
    static std::optional<Store> decode(const platform::DefaultsData& bytes);
    static platform::DefaultsData encode(const Store& store);
  };

  // What the report says about the program and the system, asked when a report is made.
  struct ReportLabels {
    std::string buildVersion;  // the bundle's build number, or "test"
    int osMajor = 0;           // os-release's VERSION_ID, leading integer
    std::function<bool()> dictationWorkerInstalled;
    // Seconds of the monotonic clock, the one recordVoice's stoppedAt is taken from.
    std::function<double()> uptime;

    // The running program's labels.
    static ReportLabels running();
  };

  // The monotonic clock in seconds; callers take a recording's stop time from it.
  static double uptimeNow();

  // The process-wide store on the standard defaults store, made on first use.
  static ProductMetrics& shared();

  // Reads the stored record. Without a defaults store nothing is read or written and the
  // state lives in memory (the settings preview). Only one process writes the record: while
  // another holds it, this one keeps its counts in memory.
  explicit ProductMetrics(platform::DefaultsStore* defaults,
                          ReportLabels labels = ReportLabels::running());
  ~ProductMetrics();
  ProductMetrics(const ProductMetrics&) = delete;
  ProductMetrics& operator=(const ProductMetrics&) = delete;

  // Counts the events in order for a script (none: the typing events are dropped).
  void record(std::span<const Event> events, std::optional<text_core::Script> script);
  void record(std::initializer_list<Event> events, std::optional<text_core::Script> script) {
    record(std::span<const Event>(events.begin(), events.size()), script);
  }
  // One dictation outcome; an insertion also counts its latency bucket from stoppedAt.
  void recordVoice(Event event, std::optional<double> stoppedAt);

  bool isEnabled() const;
  bool isSharing() const;
  void setEnabled(bool enabled);
  void setSharing(bool sharing);

  // The report line that would be sent now: the pending batch's, else one made now.
  std::optional<std::string> currentReport() const;
  // The batch to upload now, if any; manual ignores the wait for the next attempt.
  std::optional<Batch> prepareBatch(Date now, bool manual);
  // The outcome of uploading a batch.
  void complete(const Batch& batch, bool sent, Date now);

  // Whether this instance writes the defaults store (false while another process does).
  bool writesStore() const;

 private:
  // These run with the lock held.
  void count(std::span<const Event> events, std::optional<text_core::Script> script);
  std::optional<std::string> makeReport(const Block& block) const;
  void persist();

  platform::DefaultsStore* defaults_ = nullptr;
  ReportLabels labels_;
  struct WriterLock;
  std::unique_ptr<WriterLock> writer_;
  std::unique_ptr<UnreadableValues> unreadable_;
  mutable std::mutex lock_;
  std::optional<Store> state_;
};

}  // namespace tumarly
