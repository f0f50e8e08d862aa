/*
 * Counts usage events in a fixed block of 32-bit counters and turns them into reports to share.
 * The counts, the sharing choice, a pending batch and the next send time are kept as one JSON
 * record in the defaults store; only the process holding a lock file beside the store writes it,
 * others count in memory. The tumarly_metrics_ C functions add counts and write report text;
 * prepareBatch moves the counters into a batch with a fresh id, and complete drops it once sent.
 * Public methods take lock_, and counting is off whenever state_ is empty.
 */
#include "Online/ProductMetrics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Candidates/UnreadableValues.h"
#include "Online/IssueReport.h"
#include "Online/PendingIssue.h"
#include "StoredDate.h"
#include "platform/bundle/Bundle.h"
#include "platform/journal/Journal.h"
#include "tumarly.h"

namespace tumarly {
namespace {

constexpr const char* kDictationWorkerName = "TumarlyDictationWorker";
// The script argument that names no script.
constexpr std::uint32_t kNoScript = 0xFFFFFFFFu;

using Counters = std::array<std::uint32_t, ProductMetrics::kBlockBytes / 4>;

// Four little-endian bytes per counter: 01 02 00 00 gives 0x0201, 513; Save writes the same layout
// back.
Counters Load(const ProductMetrics::Block& block) {
  Counters counters{};
  for (std::size_t slot = 0; slot < counters.size(); ++slot) {
    counters[slot] = static_cast<std::uint32_t>(block[slot * 4]) |
                     static_cast<std::uint32_t>(block[slot * 4 + 1]) << 8 |
                     static_cast<std::uint32_t>(block[slot * 4 + 2]) << 16 |
                     static_cast<std::uint32_t>(block[slot * 4 + 3]) << 24;
  }
  return counters;
}

void Save(const Counters& counters, ProductMetrics::Block& block) {
  for (std::size_t slot = 0; slot < counters.size(); ++slot) {
    for (std::size_t byte = 0; byte < 4; ++byte)
      block[slot * 4 + byte] = static_cast<std::uint8_t>(counters[slot] >> (8 * byte));
  }
}

bool AllZero(const ProductMetrics::Block& block) {
  return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; });
}

// A block of any other length is refused.
std::optional<ProductMetrics::Block> BlockFrom(const QByteArray& bytes) {
  if (bytes.size() != static_cast<qsizetype>(ProductMetrics::kBlockBytes)) return std::nullopt;
  ProductMetrics::Block block{};
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

std::optional<ProductMetrics::Batch> BatchFrom(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue id = object.value("id");
  const QJsonValue report = object.value("report");
  if (!id.isString() || !report.isString()) return std::nullopt;
  const std::optional<platform::DefaultsDate> created =
      online::DateFromJson(object.value("created"));
  if (!created) return std::nullopt;
  ProductMetrics::Batch batch{id.toString().toStdString(), report.toString().toStdString(),
                              *created};
  // The id goes into a request header: nothing but our own UUIDs.
  if (!IsLowerCaseUuid(batch.id)) return std::nullopt;
  return batch;
}

// The dictation worker is installed when the bundle's program folder holds it, executable.
bool WorkerInstalled() {
  const auto& bundle = platform::Bundle::main();
  if (!bundle) return false;
  // A resource folder of /opt/t/share/tumarly gives /opt/t/libexec/tumarly/TumarlyDictationWorker.
  const std::filesystem::path worker = bundle->resourceFolder().parent_path().parent_path() /
                                       "libexec" / "tumarly" / kDictationWorkerName;
  return ::access(worker.c_str(), X_OK) == 0;
}

}  // namespace

// An exclusive lock beside the store's file, held for the life of the writer: a second
// process that finds it taken keeps its changes in memory.
struct ProductMetrics::WriterLock {
  int fd = -1;
  bool held = false;
  explicit WriterLock(const std::filesystem::path& storeFile) {
    if (storeFile.empty()) {
      held = true;  // an in-memory store has no other writer
      return;
    }
    // flock locks belong to the open file description, so closing fd in the destructor releases
    // the lock.
    const std::filesystem::path path = std::filesystem::path(storeFile).concat(".metrics.lock");
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be opened leaves held false, so this process counts in memory only.
    if (fd < 0) return;
    int result;
    // Non-blocking: a lock held elsewhere fails at once instead of waiting; only an interruption
    // by a signal is retried.
    do {
      result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    held = result == 0;
  }
  ~WriterLock() {
    if (fd >= 0) ::close(fd);
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
};

// Raw values from kEventCount up name no event.
std::optional<ProductMetrics::Event> ProductMetrics::eventFromRaw(std::uint32_t raw) {
  if (raw >= kEventCount) return std::nullopt;
  return static_cast<Event>(raw);
}

std::optional<ProductMetrics::Store> ProductMetrics::Store::decode(
    const platform::DefaultsData& bytes) {
  // A record of exactly kBlockBytes bytes is taken as the bare counter block, with every other
  // field as in Store{}.
  if (bytes.size() == kBlockBytes) {
    Store store;
    std::copy(bytes.begin(), bytes.end(), store.active.begin());
    return store;
  }
  const QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qsizetype>(bytes.size()));
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue active = object.value("active");
  const QJsonValue sharing = object.value("sharing");
  if (!active.isString() || !sharing.isBool()) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(active.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // The length must match padded base64 of the decoded bytes: 10 decoded bytes need exactly 16
  // characters.
  if (!decoded ||
      active.toString().size() != static_cast<qsizetype>(decoded.decoded.size() + 2) / 3 * 4)
    return std::nullopt;
  const std::optional<Block> block = BlockFrom(decoded.decoded);
  if (!block) return std::nullopt;
  Store store;
  store.active = *block;
  store.sharing = sharing.toBool();
  const QJsonValue pending = object.value("pending");
  // A pending or nextAttempt field that is present but unreadable refuses the whole record; a
  // missing or null one means none.
  if (!pending.isUndefined() && !pending.isNull()) {
    store.pending = BatchFrom(pending);
    if (!store.pending) return std::nullopt;
  }
  const QJsonValue nextAttempt = object.value("nextAttempt");
  if (!nextAttempt.isUndefined() && !nextAttempt.isNull()) {
    store.nextAttempt = online::DateFromJson(nextAttempt);
    if (!store.nextAttempt) return std::nullopt;
  }
  return store;
}

platform::DefaultsData ProductMetrics::Store::encode(const Store& store) {
  QJsonObject object;
  object.insert("active",
                QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(store.active.data()),
                                               static_cast<qsizetype>(store.active.size()))
                                        .toBase64()));
  object.insert("sharing", store.sharing);
  if (store.pending) {
    QJsonObject pending;
    pending.insert("id", QString::fromStdString(store.pending->id));
    pending.insert("report", QString::fromStdString(store.pending->report));
    pending.insert("created", online::DateToJson(store.pending->created));
    object.insert("pending", pending);
  }
  if (store.nextAttempt) object.insert("nextAttempt", online::DateToJson(*store.nextAttempt));
  const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return platform::DefaultsData(json.begin(), json.end());
}

// Build and OS major are read once here; the worker check and clock are stored as functions, so
// each report and timing checks them anew.
ProductMetrics::ReportLabels ProductMetrics::ReportLabels::running() {
  ReportLabels labels;
  const auto& bundle = platform::Bundle::main();
  std::optional<std::string> build = bundle ? bundle->buildNumber() : std::nullopt;
  labels.buildVersion = build ? *build : std::string(kUnknownBuildLabel);
  labels.osMajor = SystemMajorVersion();
  labels.dictationWorkerInstalled = WorkerInstalled;
  labels.uptime = uptimeNow;
  return labels;
}

// Seconds on the monotonic clock; stoppedAt given to recordVoice must come from the same clock as
// labels_.uptime for the elapsed time to mean anything.
double ProductMetrics::uptimeNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

ProductMetrics& ProductMetrics::shared() {
  // Never deleted, so the object stays usable and its lock stays held until the process exits.
  static ProductMetrics* metrics = new ProductMetrics(platform::DefaultsStore::standard());
  return *metrics;
}

// Without a store state_ stays empty, so counting is off and writer_ and unreadable_ stay null;
// persist checks writesStore before touching them.
ProductMetrics::ProductMetrics(platform::DefaultsStore* defaults, ReportLabels labels)
    : defaults_(defaults), labels_(std::move(labels)) {
  // 1, 2. Nothing is stored without a store; one process writes the counters.
  if (defaults_ == nullptr) return;
  writer_ = std::make_unique<WriterLock>(defaults_->file());
  platform::Journal journal(platform::Bundle::main() && platform::Bundle::main()->identifier()
                                ? *platform::Bundle::main()->identifier()
                                : std::string("tumarly"),
                            "metrics");
  // A process without the lock still loads the stored counters and counts, but persist never
  // writes them.
  if (!writer_->held)
    journal.notice("another process writes the usage counters; counting in memory");
  unreadable_ = std::make_unique<UnreadableValues>(defaults_, journal);
  // 3. The stored counters.
  const std::optional<platform::DefaultsValue> stored = defaults_->object(kKey);
  if (!stored) return;
  // 4 to 6. Counters that do not read are kept aside and counting is off.
  const platform::DefaultsData* bytes = stored->data();
  std::optional<Store> decoded = bytes ? Store::decode(*bytes) : std::nullopt;
  // Counting stays off until setEnabled turns it on; persist then keeps the refused record aside
  // before overwriting it.
  if (!decoded) {
    unreadable_->refused(kKey, *stored, "does not read as usage counters");
    return;
  }
  state_ = std::move(decoded);
}

ProductMetrics::~ProductMetrics() = default;

bool ProductMetrics::writesStore() const {
  return defaults_ != nullptr && writer_ != nullptr && writer_->held;
}

void ProductMetrics::record(std::span<const Event> events,
                            std::optional<text_core::Script> script) {
  std::lock_guard guard(lock_);
  count(events, script);
}

void ProductMetrics::recordVoice(Event event, std::optional<double> stoppedAt) {
  std::lock_guard guard(lock_);
  // The event, and for an insertion with a stop time its time bucket; size says how many entries
  // are used.
  std::array<Event, 2> list{event, event};
  std::size_t size = 1;
  // 1. Time from the end of a recording to its insertion, in buckets.
  if (event == Event::dictationInserted && stoppedAt) {
    const double elapsed = (labels_.uptime ? labels_.uptime() : uptimeNow()) - *stoppedAt;
    // A time that is not a number falls through to the last bucket.
    Event bucket = Event::tenSecondsOrMore;
    // A negative elapsed time, from a stoppedAt later than now, counts as under a second.
    if (elapsed < kUnderSecond)
      bucket = Event::underSecond;
    else if (elapsed < kUnderThreeSeconds)
      bucket = Event::underThreeSeconds;
    else if (elapsed < kUnderTenSeconds)
      bucket = Event::underTenSeconds;
    list[1] = bucket;
    size = 2;
  }
  // 2, 3. Count the event and its bucket.
  count(std::span<const Event>(list.data(), size), std::nullopt);
}

// Expects lock_ already held; record and recordVoice take it.
void ProductMetrics::count(std::span<const Event> events, std::optional<text_core::Script> script) {
  // 1. Nothing is counted while counting is off.
  if (!state_) return;
  // 2. Without a script the core drops the typing events.
  Counters counters = Load(state_->active);
  // kNoScript is passed when no script is given.
  const int scriptRaw =
      script ? static_cast<int>(text_core::RawValue(*script)) : static_cast<int>(kNoScript);
  for (const Event event : events)
    tumarly_metrics_add(counters.data(), static_cast<int>(event), scriptRaw);
  Save(counters, state_->active);
  // 3. Every call rewrites the record, whether or not a counter changed.
  persist();
}

bool ProductMetrics::isEnabled() const {
  std::lock_guard guard(lock_);
  return state_.has_value();
}

bool ProductMetrics::isSharing() const {
  std::lock_guard guard(lock_);
  return state_ && state_->sharing;
}

void ProductMetrics::setEnabled(bool enabled) {
  std::lock_guard guard(lock_);
  if (enabled) {
    // Turning counting on again keeps an existing state; only from off does it start from an empty
    // Store.
    if (!state_) state_ = Store{};
  } else {
    // Dropping the state drops the in-memory counts, and persist then removes the stored record
    // and its kept-aside copy.
    state_.reset();
  }
  persist();
}

void ProductMetrics::setSharing(bool sharing) {
  std::lock_guard guard(lock_);
  // 1. Only a change of the choice.
  if (!state_ || state_->sharing == sharing) return;
  if (!sharing) {
    // 2. Sharing turned off: what was ready to send goes.
    state_->sharing = false;
    // The counters stay; only the batch and retry time go.
    state_->pending.reset();
    state_->nextAttempt.reset();
  } else {
    // 3. Only activity after this moment is ever sent.
    state_ = Store{};
    // The whole state was replaced first, zeroing the counters and clearing any batch, so nothing
    // counted before this moment reaches a report.
    state_->sharing = true;
  }
  persist();
}

// A pending batch is what goes out next, so its report wins; otherwise one is built from the live
// counters without clearing them.
std::optional<std::string> ProductMetrics::currentReport() const {
  std::lock_guard guard(lock_);
  if (!state_) return std::nullopt;
  if (state_->pending) return state_->pending->report;
  return makeReport(state_->active);
}

// Only an automatic call whose next attempt lies within (now, now + kNextAttemptMaxAhead] waits; a
// manual call, a past time or one further ahead goes on to prepare.
std::optional<ProductMetrics::Batch> ProductMetrics::prepareBatch(Date now, bool manual) {
  std::lock_guard guard(lock_);
  // 1, 2. Only while sharing.
  if (!state_ || !state_->sharing) return std::nullopt;
  // 3. A next attempt more than a day ahead was written while the clock was wrong.
  if (!manual && state_->nextAttempt && *state_->nextAttempt > now &&
      *state_->nextAttempt <= now + kNextAttemptMaxAhead)
    return std::nullopt;
  // 4. A batch too old, or dated in the future, is dropped.
  if (state_->pending &&
      (now - state_->pending->created > kBatchMaxAge || state_->pending->created > now)) {
    state_->pending.reset();
    persist();
  }
  // 5. A new batch from the counters.
  if (!state_->pending) {
    // With all counters zero, or when the core writes no report, nothing is prepared and the
    // counters stay.
    if (AllZero(state_->active)) return std::nullopt;
    std::optional<std::string> report = makeReport(state_->active);
    if (!report) return std::nullopt;
    state_->pending = Batch{MakeLowerCaseUuid(), std::move(*report), now};
    // The counters move into the batch and restart from zero, so each count is in at most one
    // batch.
    state_->active = Block{};
  }
  // 6. The next attempt is a retry interval away.
  state_->nextAttempt = now + kRetryInterval;
  persist();
  // Returns a copy; every call reaching here, new batch or retry, has moved the next automatic
  // attempt kRetryInterval ahead.
  return state_->pending;
}

void ProductMetrics::complete(const Batch& batch, bool sent, Date now) {
  std::lock_guard guard(lock_);
  // A failed send, or a reply for a batch since replaced or dropped, changes nothing; the batch
  // waits for the next attempt.
  if (!state_ || !state_->pending || state_->pending->id != batch.id || !sent) return;
  state_->pending.reset();
  // After a success the next automatic attempt waits kQuietInterval.
  state_->nextAttempt = now + kQuietInterval;
  persist();
}

std::optional<std::string> ProductMetrics::makeReport(const Block& block) const {
  const Counters counters = Load(block);
  const std::string voice = labels_.dictationWorkerInstalled && labels_.dictationWorkerInstalled()
                                ? std::string(kVoiceModelLabel)
                                : std::string("none");
  std::array<char, kReportBufferBytes> buffer{};
  const std::size_t length = tumarly_metrics_report(
      counters.data(), labels_.osMajor, labels_.buildVersion.c_str(), labels_.buildVersion.c_str(),
      voice.c_str(), buffer.data(), buffer.size());
  // A zero length from the core means no report.
  if (length == 0) return std::nullopt;
  return std::string(buffer.data(), length);
}

void ProductMetrics::persist() {
  // 1. Without the writer's lock another process owns the record.
  if (!writesStore()) return;
  // A refused record is copied aside before anything replaces it; when that fails it stays.
  if (state_) {
    // On failure the new state is not written and lives only in memory until a later persist gets
    // through.
    if (!unreadable_->keepAside(kKey)) return;
    defaults_->setData(kKey, Store::encode(*state_));
  } else {
    // Leaving removes every copy of the counts as well.
    unreadable_->remove(kKey);
    defaults_->remove(kKey);
  }
}

}  // namespace tumarly
