// The metrics store on a real defaults store file (SQLite).
#include "Online/ProductMetrics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdlib>
#include <string>
#include <vector>

#include "Online/PendingIssue.h"
#include "OnlineTesting/TestService.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly {
namespace {

using Event = ProductMetrics::Event;
using platform::DefaultsStore;
using std::chrono::seconds;
using text_core::Script;

// A fixed instant every scheduling test measures from, so no result depends on the real clock.
const ProductMetrics::Date kNow{seconds(1'800'000'000)};

// buildVersion "42" appears twice in the report line. When a pointer is given, uptime is read at
// each call, so a test can set the time that voice timings are measured against.
ProductMetrics::ReportLabels Labels(double* uptime = nullptr) {
  ProductMetrics::ReportLabels labels;
  labels.buildVersion = "42";
  labels.osMajor = 12;
  labels.dictationWorkerInstalled = [] { return false; };
  labels.uptime = [uptime] { return uptime ? *uptime : 0.0; };
  return labels;
}

// Reads the little-endian 32-bit counter of a slot, four bytes per slot with the lowest first:
// bytes 07 00 00 00 at offsets 36 to 39 make slot 9 read 7.
std::uint32_t Counter(const ProductMetrics::Block& block, std::size_t slot) {
  return static_cast<std::uint32_t>(block[slot * 4]) | block[slot * 4 + 1] << 8 |
         block[slot * 4 + 2] << 16 | static_cast<std::uint32_t>(block[slot * 4 + 3]) << 24;
}

// The inverse of Counter, writing the value one byte at a time from the lowest.
void SetCounter(ProductMetrics::Block& block, std::size_t slot, std::uint32_t value) {
  for (std::size_t byte = 0; byte < 4; ++byte)
    block[slot * 4 + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

class ProductMetricsTest : public ::testing::Test {
 protected:
  // store_ opens this file; folder_ is declared before it, so the folder exists by then.
  std::filesystem::path file() const { return folder_.path() / "defaults.sqlite3"; }
  DefaultsStore& store() { return store_; }

  // Decodes the stored record, or gives nothing when the key is absent.
  std::optional<ProductMetrics::Store> stored() {
    const auto bytes = store_.data(ProductMetrics::kKey);
    if (!bytes) return std::nullopt;
    return ProductMetrics::Store::decode(*bytes);
  }
  // Writes a state before a ProductMetrics is built, so the instance starts from it; a failed
  // assertion returns only from this helper.
  void put(const ProductMetrics::Store& state) {
    ASSERT_EQ(store_.setData(ProductMetrics::kKey, ProductMetrics::Store::encode(state)),
              platform::DefaultsStatus::ok);
  }
  // A record with sharing on and one counter set, the starting point of most sending tests.
  ProductMetrics::Store sharingWith(std::size_t slot, std::uint32_t value) {
    ProductMetrics::Store state;
    state.sharing = true;
    SetCounter(state.active, slot, value);
    return state;
  }

  tumarly::testing::TempFolder folder_;
  DefaultsStore store_{file()};
};

TEST_F(ProductMetricsTest, CountsOnlyWhileTakingPart) {
  // Nothing is enabled on a fresh store, so this first record is dropped.
  ProductMetrics metrics(&store(), Labels());
  metrics.record({Event::firstSelected}, Script::cyrillic);
  EXPECT_FALSE(store().snapshot().contains(ProductMetrics::kKey))
      << "not taking part writes nothing";
  EXPECT_FALSE(metrics.currentReport());

  metrics.setEnabled(true);
  // Two events in one call count twice.
  metrics.record({Event::firstSelected, Event::firstSelected}, Script::cyrillic);
  metrics.record({Event::otherSelected}, Script::latin);
  metrics.record({Event::candidatePresent}, std::nullopt);
  metrics.record({Event::noSpeech}, Script::arabic);
  const auto state = stored();
  ASSERT_TRUE(state);
  EXPECT_EQ(Counter(state->active, 2 + 7), 2u) << "firstSelected, Cyrillic";
  EXPECT_EQ(Counter(state->active, 3 + 14), 1u) << "otherSelected, Latin";
  EXPECT_EQ(Counter(state->active, 0), 0u) << "a typing event without a script counts nothing";
  EXPECT_EQ(Counter(state->active, 12 + 14), 1u) << "dictation outcomes ignore the script";
  EXPECT_FALSE(state->sharing);

  // Reopened, the counts are there.
  ProductMetrics again(&store(), Labels());
  // A second instance on the same file reads participation from the stored record.
  EXPECT_TRUE(again.isEnabled());
  EXPECT_THAT(*again.currentReport(), ::testing::HasSubstr("\"platform\":\"linux\""));

  // Switching off removes the whole record, not just the counts, and turns sharing off as well.
  metrics.setEnabled(false);
  EXPECT_FALSE(store().snapshot().contains(ProductMetrics::kKey)) << "leaving forgets everything";
  EXPECT_FALSE(metrics.isSharing());
}

TEST_F(ProductMetricsTest, CountingAnEventWithoutEffectStillRewritesTheRecord) {
  ProductMetrics metrics(&store(), Labels());
  metrics.setEnabled(true);
  // Writes 5 into slot 0 behind the instance; the next record call overwrites the whole record
  // from the instance's memory, although its event counts nothing.
  store().setData(ProductMetrics::kKey, ProductMetrics::Store::encode(sharingWith(0, 5)));
  metrics.record({Event::candidatePresent}, std::nullopt);
  EXPECT_EQ(Counter(stored()->active, 0), 0u) << "the whole record is written from memory";
}

TEST_F(ProductMetricsTest, CountersSaturate) {
  // Counters stop at 1,000,000: the firstSelected Arabic slot set to that value does not grow,
  // while another slot still goes from 0 to 1.
  ProductMetrics::Store state = sharingWith(2, 1'000'000);
  put(state);
  ProductMetrics metrics(&store(), Labels());
  metrics.record({Event::firstSelected}, Script::arabic);
  EXPECT_EQ(Counter(stored()->active, 2), 1'000'000u);
  metrics.record({Event::mouse}, Script::arabic);
  EXPECT_EQ(Counter(stored()->active, 6), 1u);
}

TEST_F(ProductMetricsTest, ABareBlockIsAnEarlierRecord) {
  // A record that is only the raw counter block, with no JSON around it, is read as participating
  // without sharing; slot 9 holds 7.
  ProductMetrics::Block block{};
  SetCounter(block, 9, 7);
  store().setData(ProductMetrics::kKey, platform::DefaultsData(block.begin(), block.end()));
  ProductMetrics metrics(&store(), Labels());
  EXPECT_TRUE(metrics.isEnabled());
  EXPECT_FALSE(metrics.isSharing());
  EXPECT_EQ(store().data(ProductMetrics::kKey)->size(), ProductMetrics::kBlockBytes)
      << "reading writes nothing";
  // The first write replaces the bare block with the JSON form and keeps the count: 7 plus this
  // event gives 8.
  metrics.record({Event::firstSelected}, Script::cyrillic);
  const auto bytes = store().data(ProductMetrics::kKey);
  EXPECT_GT(bytes->size(), ProductMetrics::kBlockBytes) << "the first write is the JSON form";
  EXPECT_EQ(Counter(stored()->active, 9), 8u);
}

TEST_F(ProductMetricsTest, AMalformedRecordIsRefusedAndKeptAside) {
  // block is base64 text of zero bytes that the rows use as the active field, so each row fails
  // only on the field its reason names.
  const std::string zeros(172 - 2, 'A');
  const std::string block = zeros + "==";
  struct Row {
    std::string value;
    const char* why;
  };
  // Each row is unreadable in one way; the id with CR LF is refused because it would go into a
  // request header.
  const std::vector<Row> rows = {
      {"not json", "not JSON"},
      {"{\"active\":\"" + QByteArray(100, '\0').toBase64().toStdString() + "\",\"sharing\":true}",
       "a block of 100 bytes"},
      {"{\"sharing\":true,\"padding\":\"" + std::string(200, 'x') + "\"}", "no active"},
      {"{\"active\":\"" + block + "\"}", "no sharing"},
      {"{\"active\":\"" + block + "\",\"sharing\":1}", "sharing is not a Boolean"},
      {"{\"active\":\"" + block +
           "\",\"sharing\":true,\"pending\":{\"id\":\"x\\r\\nEvil: 1\","
           "\"report\":\"{}\\n\",\"created\":1}}",
       "an id that would break a request header"},
      {"{\"active\":\"" + block + "\",\"sharing\":true,\"nextAttempt\":\"soon\"}",
       "a next attempt that is not a number"},
      {"{\"active\":\"" + block + "\",\"sharing\":true,\"nextAttempt\":1e300}",
       "a date no number can hold"},
      {"{\"active\":\"" + block + "\",\"sharing\":true,\"nextAttempt\":78700000055}",
       "a date past the clock's range"},
      {"[1,2,3]" + std::string(200, ' '), "not an object"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row starts without the aside copy left by the previous row.
    store().remove(std::string(ProductMetrics::kKey) + ".unreadable");
    store().setData(ProductMetrics::kKey, row.value);
    ProductMetrics metrics(&store(), Labels());
    // An unreadable record leaves the instance not participating, and neither record nor
    // setSharing writes over it.
    EXPECT_FALSE(metrics.isEnabled());
    metrics.record({Event::dictationInserted}, std::nullopt);
    metrics.setSharing(true);
    const auto kept = store().data(ProductMetrics::kKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), row.value) << "left as it is";
    // Enabling is the step that replaces it: the old bytes are first copied under the
    // ".unreadable" key, then a fresh, readable record is written.
    metrics.setEnabled(true);
    const auto aside = store().data(std::string(ProductMetrics::kKey) + ".unreadable");
    ASSERT_TRUE(aside) << "kept aside before it was replaced";
    EXPECT_EQ(std::string(aside->begin(), aside->end()), row.value);
    EXPECT_TRUE(stored());
  }
}

TEST_F(ProductMetricsTest, LeavingRemovesTheKeptAsideCopy) {
  store().setData(ProductMetrics::kKey, std::string("garbage"));
  ProductMetrics metrics(&store(), Labels());
  metrics.setEnabled(true);
  ASSERT_TRUE(store().snapshot().contains(std::string(ProductMetrics::kKey) + ".unreadable"));
  // Leaving removes both the record and its kept-aside copy.
  metrics.setEnabled(false);
  EXPECT_FALSE(store().snapshot().contains(ProductMetrics::kKey));
  EXPECT_FALSE(store().snapshot().contains(std::string(ProductMetrics::kKey) + ".unreadable"));
}

TEST_F(ProductMetricsTest, VoiceLatencyBuckets) {
  struct Row {
    Event event;
    std::optional<double> elapsed;
    std::vector<std::size_t> counted;
    const char* why;
  };
  // Buckets by the seconds from the stop to the insertion: under 1 s is slot 28, from 1 s slot 29,
  // from 3 s slot 30, from 10 s slot 31, each bound going to the higher bucket; slot 21 counts
  // every insertion.
  const std::vector<Row> rows = {
      {Event::dictationInserted, 0.5, {21, 28}, "half a second"},
      {Event::dictationInserted, 1.0, {21, 29}, "exactly 1 s is the second bucket"},
      {Event::dictationInserted, 3.0, {21, 30}, "exactly 3 s is the third bucket"},
      {Event::dictationInserted, 10.0, {21, 31}, "exactly 10 s is the last bucket"},
      {Event::dictationInserted, -4.0, {21, 28}, "a negative time is under a second"},
      {Event::dictationInserted, std::nullopt, {21}, "without a stop time only the insertion"},
      {Event::noSpeech, 0.5, {26}, "another outcome ignores its stop time"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    double uptime = 1000.0;
    // No store, so the counts live only in memory.
    ProductMetrics metrics(nullptr, Labels(&uptime));
    metrics.setEnabled(true);
    // The stop time is passed as an uptime: 1000 minus 0.5 gives 999.5, and the instance measures
    // 1000 - 999.5 = 0.5 s.
    metrics.recordVoice(row.event,
                        row.elapsed ? std::optional(uptime - *row.elapsed) : std::nullopt);
    metrics.setSharing(false);
    const std::string report = *metrics.currentReport();
    // The counts list starts after the 10 characters of "counts":[ and ends at the first ], since
    // the line has no earlier bracket.
    const auto start = report.find("\"counts\":[") + 10;
    const QByteArray list =
        QByteArray::fromStdString(report.substr(start, report.find(']') - start));
    const QList<QByteArray> counts = list.split(',');
    ASSERT_EQ(counts.size(), 32);
    for (std::size_t slot = 0; slot < 32; ++slot) {
      const bool expected =
          std::find(row.counted.begin(), row.counted.end(), slot) != row.counted.end();
      EXPECT_EQ(counts[static_cast<qsizetype>(slot)].toInt(), expected ? 1 : 0) << "slot " << slot;
    }
  }
}

TEST_F(ProductMetricsTest, SharingStartsAfresh) {
  ProductMetrics metrics(&store(), Labels());
  // Sharing cannot start while not participating; nothing is stored.
  metrics.setSharing(true);
  EXPECT_FALSE(store().snapshot().contains(ProductMetrics::kKey)) << "sharing needs participation";
  metrics.setEnabled(true);
  metrics.record({Event::firstSelected}, Script::cyrillic);
  // Switching sharing on clears what was counted before; switching it on again while already on
  // keeps the counts.
  metrics.setSharing(true);
  EXPECT_EQ(Counter(stored()->active, 9), 0u) << "what was counted before is discarded";
  metrics.record({Event::firstSelected}, Script::cyrillic);
  metrics.setSharing(true);
  EXPECT_EQ(Counter(stored()->active, 9), 1u) << "a second switch-on zeroes nothing";
  // A manual batch creates a pending record and a next attempt, both dropped when sharing goes off
  // below.
  ASSERT_TRUE(metrics.prepareBatch(kNow, true));
  metrics.setSharing(false);
  const auto state = stored();
  EXPECT_FALSE(state->pending) << "sharing off drops the batch";
  EXPECT_FALSE(state->nextAttempt);
  EXPECT_TRUE(metrics.isEnabled());
}

TEST_F(ProductMetricsTest, WhenABatchIsOffered) {
  struct Row {
    std::optional<seconds> nextAttemptFromNow;
    bool manual;
    bool offered;
    const char* why;
  };
  // A next attempt up to 86,400 s ahead holds back an automatic batch; one further ahead is taken
  // as written under a wrong clock and ignored, and a manual send never waits.
  const std::vector<Row> rows = {
      {std::nullopt, false, true, "no next attempt"},
      {seconds(0), false, true, "the next attempt is now"},
      {seconds(1), false, false, "one second before the next attempt"},
      {seconds(1), true, true, "a manual send does not wait"},
      {seconds(86'400), false, false, "a day ahead still holds"},
      {seconds(86'401), false, true, "further ahead was written with a wrong clock: ignored"},
      {seconds(10 * 365 * 86'400), false, true, "years ahead: ignored"},
      {seconds(-5), false, true, "a past attempt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProductMetrics::Store state = sharingWith(4, 3);
    if (row.nextAttemptFromNow) state.nextAttempt = kNow + *row.nextAttemptFromNow;
    put(state);
    ProductMetrics metrics(&store(), Labels());
    const auto batch = metrics.prepareBatch(kNow, row.manual);
    EXPECT_EQ(batch.has_value(), row.offered);
    if (!batch) {
      // A refused batch leaves the stored record equal to what was put.
      EXPECT_EQ(*stored(), state) << "nothing changes";
      continue;
    }
    EXPECT_TRUE(IsLowerCaseUuid(batch->id));
    EXPECT_EQ(batch->created, kNow);
    // An offered batch moves the counts into a pending record with a new lower-case UUID and the
    // current time, and sets the next attempt one retry interval ahead.
    EXPECT_EQ(stored()->nextAttempt, kNow + ProductMetrics::kRetryInterval);
    EXPECT_EQ(stored()->pending, batch);
    EXPECT_EQ(Counter(stored()->active, 4), 0u) << "the counts live in the batch";
  }
}

TEST_F(ProductMetricsTest, APendingBatchIsOfferedAgainUntilOld) {
  struct Row {
    seconds createdBeforeNow;
    bool kept;
    const char* why;
  };
  // A pending batch is offered again while its age is from 0 to 604,800 s, both ends included;
  // older, or created in the future, it is dropped and a new batch is built from the counts, which
  // then read 0.
  const std::vector<Row> rows = {
      {seconds(604'800), true, "exactly a week old"},
      {seconds(604'801), false, "a second older than a week"},
      {seconds(-1), false, "created in the future"},
      {seconds(3'600), true, "an hour old"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProductMetrics::Store state = sharingWith(1, 2);
    const ProductMetrics::Batch earlier{"0f8e2a9c-3b4d-4e5f-8a6b-7c8d9e0f1a2b", "{\"old\":1}\n",
                                        kNow - row.createdBeforeNow};
    state.pending = earlier;
    put(state);
    ProductMetrics metrics(&store(), Labels());
    const auto batch = metrics.prepareBatch(kNow, false);
    ASSERT_TRUE(batch) << "the block is not zero, so a dropped batch is replaced";
    EXPECT_EQ(*batch == earlier, row.kept);
    if (!row.kept) {
      EXPECT_NE(batch->id, earlier.id);
    }
    EXPECT_EQ(Counter(stored()->active, 1), row.kept ? 2u : 0u);
  }
}

TEST_F(ProductMetricsTest, NothingCountedIsNothingToSend) {
  // With every counter zero there is nothing to send, manual or not, and the next attempt is left
  // as it was.
  ProductMetrics::Store state = sharingWith(0, 0);
  state.nextAttempt = kNow - seconds(10);
  put(state);
  ProductMetrics metrics(&store(), Labels());
  EXPECT_FALSE(metrics.prepareBatch(kNow, false));
  EXPECT_FALSE(metrics.prepareBatch(kNow, true));
  EXPECT_EQ(stored()->nextAttempt, state.nextAttempt);
}

TEST_F(ProductMetricsTest, CompletingABatch) {
  put(sharingWith(5, 1));
  ProductMetrics metrics(&store(), Labels());
  const auto batch = metrics.prepareBatch(kNow, false);
  ASSERT_TRUE(batch);
  const auto before = stored();

  // A failed upload keeps the pending batch and its schedule, and a confirmation counts only for
  // the batch whose id matches.
  metrics.complete(*batch, false, kNow + seconds(5));
  EXPECT_EQ(stored(), before) << "a failed upload changes nothing";
  ProductMetrics::Batch other = *batch;
  other.id = MakeLowerCaseUuid();
  metrics.complete(other, true, kNow + seconds(5));
  EXPECT_EQ(stored(), before) << "another batch's confirmation changes nothing";

  // A count made after the batch was prepared stays in the active block; currentReport still shows
  // the pending batch's line.
  metrics.record({Event::mouse}, Script::latin);
  EXPECT_EQ(metrics.currentReport(), batch->report) << "the pending batch's line, not the counts";
  EXPECT_EQ(metrics.prepareBatch(kNow + seconds(3'600), false), batch) << "offered again";

  // Success removes the pending batch and waits the quiet interval; the mouse count above is not
  // enough to send before it ends.
  metrics.complete(*batch, true, kNow + seconds(3'700));
  EXPECT_FALSE(stored()->pending);
  EXPECT_EQ(stored()->nextAttempt, kNow + seconds(3'700) + ProductMetrics::kQuietInterval);
  EXPECT_FALSE(metrics.prepareBatch(kNow + seconds(3'800), false)) << "quiet for a day";
}

TEST_F(ProductMetricsTest, APreviewCountsInMemoryOnly) {
  // With no store the instance starts switched off and everything, the batch included, stays in
  // memory; the store file gains no keys.
  ProductMetrics preview(nullptr, Labels());
  EXPECT_FALSE(preview.isEnabled());
  preview.setEnabled(true);
  preview.setSharing(true);
  preview.record({Event::numberKey}, Script::cyrillic);
  EXPECT_TRUE(preview.prepareBatch(kNow, true));
  EXPECT_TRUE(store().snapshot().keys().empty());
}

TEST_F(ProductMetricsTest, TheReportNamesTheWorkerAndTheBuild) {
  ProductMetrics::ReportLabels labels = Labels();
  labels.dictationWorkerInstalled = [] { return true; };
  ProductMetrics metrics(nullptr, labels);
  metrics.setEnabled(true);
  // The report is one JSON line ending in a newline: release and dictionary both take
  // buildVersion, voice_model is named because the worker is reported installed, and counts has 32
  // entries.
  EXPECT_EQ(*metrics.currentReport(),
            "{\"schema\":1,\"platform\":\"linux\",\"os_major\":12,\"release\":\"42\","
            "\"dictionary\":\"42\",\"voice_model\":\"whisper-base-kk-q5\",\"counts\":["
            "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}\n");
}

TEST_F(ProductMetricsTest, ASecondInstanceOnTheSameFileNeverWrites) {
  ProductMetrics first(&store(), Labels());
  first.setEnabled(true);
  first.record({Event::firstSelected}, Script::cyrillic);
  const auto written = store().data(ProductMetrics::kKey);

  // A second store on the same file in the same process; its instance reads the record but is not
  // the writer.
  DefaultsStore other(file());
  ProductMetrics second(&other, Labels());
  EXPECT_TRUE(first.writesStore());
  EXPECT_FALSE(second.writesStore());
  EXPECT_TRUE(second.isEnabled()) << "it reads what the writer stored";
  second.record({Event::mouse}, Script::cyrillic);
  second.setEnabled(false);
  // Nothing the second instance does reaches the file.
  EXPECT_EQ(store().data(ProductMetrics::kKey), written) << "its changes stay in memory";
}

// Run by the next test in a process of its own: holds the store as the program would.
TEST(ProductMetricsProcess, Writer) {
  // Set only by ASecondProcessNeverWrites; run on its own, this test skips.
  const char* file = std::getenv("TUMARLY_TEST_METRICS_STORE");
  if (file == nullptr) GTEST_SKIP() << "run by ASecondProcessNeverWrites";
  DefaultsStore store{std::filesystem::path(file)};
  ProductMetrics metrics(&store, Labels());
  metrics.setEnabled(true);
  metrics.record({Event::firstSelected}, Script::cyrillic);
  // Printed only after the record is written, and flushed so the parent sees it through the pipe
  // at once.
  std::printf("ready\n");
  std::fflush(stdout);
  std::getchar();  // until the other side closes our input
}

TEST_F(ProductMetricsTest, ASecondProcessNeverWrites) {
  online_test::EnsureApplication();
  QProcess writer;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TUMARLY_TEST_METRICS_STORE", QString::fromStdString(file().string()));
  writer.setProcessEnvironment(environment);
  // /proc/self/exe reruns this same test binary, limited to the Writer test.
  writer.start(QStringLiteral("/proc/self/exe"),
               {"--gtest_filter=ProductMetricsProcess.Writer", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(writer.waitForStarted(60'000));
  // Waits for "ready" or for the child to exit early; the state check after tells the two apart.
  ASSERT_TRUE(online_test::WaitUntil([&] {
    return writer.readAllStandardOutput().contains("ready") ||
           writer.state() == QProcess::NotRunning;
  }));
  ASSERT_EQ(writer.state(), QProcess::Running);
  const auto written = store().data(ProductMetrics::kKey);
  ASSERT_TRUE(written);

  {
    // Built while the child holds the file, this instance is not the writer and stores nothing;
    // the scope ends it before the child exits.
    ProductMetrics here(&store(), Labels());
    EXPECT_FALSE(here.writesStore());
    here.record({Event::mouse}, Script::latin);
    here.setSharing(true);
    EXPECT_EQ(store().data(ProductMetrics::kKey), written);
  }

  // Closing the child's input ends its getchar, so it exits and lets go of the file.
  writer.closeWriteChannel();
  ASSERT_TRUE(writer.waitForFinished(60'000));
  // A new instance, built after the child is gone, becomes the writer.
  ProductMetrics after(&store(), Labels());
  EXPECT_TRUE(after.writesStore()) << "once the other process is gone, this one writes";
  after.record({Event::mouse}, Script::latin);
  EXPECT_NE(store().data(ProductMetrics::kKey), written);
}

}  // namespace
}  // namespace tumarly
