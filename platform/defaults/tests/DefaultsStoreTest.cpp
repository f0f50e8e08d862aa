#include "platform/DefaultsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>

#include "TempFolder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a child process and returns its exit status (0 means it passed).
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A value of every kind, nested ones included.
std::vector<std::pair<std::string, DefaultsValue>> EveryKind() {
  DefaultsDictionary fonts{{"0", DefaultsValue(3)}, {"2", DefaultsValue(-1)}};
  DefaultsDictionary nested{
      {"fonts", DefaultsValue(fonts)},
      {"list", DefaultsValue(DefaultsArray{DefaultsValue("a"), DefaultsValue(1.5), true})}};
  return {
      {"boolean", DefaultsValue(true)},
      {"false", DefaultsValue(false)},
      {"integer", DefaultsValue(std::int64_t{-9007199254740993})},
      {"real", DefaultsValue(0.1)},
      {"string", DefaultsValue("Қазақша ✓")},
      {"empty string", DefaultsValue("")},
      {"data", DefaultsValue::data(std::string("\0{\"a\":1}\xff", 10))},
      {"empty data", DefaultsValue(DefaultsData{})},
      {"date",
       DefaultsValue(DefaultsDate(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) +
                     123456789ns)},
      {"dictionary", DefaultsValue(nested)},
      {"empty dictionary", DefaultsValue(DefaultsDictionary{})},
      {"array", DefaultsValue(DefaultsArray{DefaultsValue(1), DefaultsValue("x")})},
  };
}

class DefaultsStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder_.path() / "config" / "kz.test.sqlite3"; }
  testing::TempFolder folder_;
};

TEST_F(DefaultsStoreTest, EveryKindSurvivesClosingAndReopening) {
  {
    DefaultsStore store(file());
    ASSERT_TRUE(store.isOpen());
    for (const auto& [key, value] : EveryKind())
      EXPECT_EQ(store.set(key, value), DefaultsStatus::ok);
  }
  DefaultsStore reopened(file());
  for (const auto& [key, value] : EveryKind()) {
    const std::optional<DefaultsValue> read = reopened.object(key);
    ASSERT_TRUE(read.has_value()) << key;
    EXPECT_EQ(read->kind(), value.kind()) << key;
    EXPECT_TRUE(*read == value) << key;
  }
}

TEST_F(DefaultsStoreTest, AValueOfAnotherKindReadsAsAbsent) {
  DefaultsStore store(file());
  ASSERT_EQ(store.set("integer", DefaultsValue(1)), DefaultsStatus::ok);
  ASSERT_EQ(store.set("string", DefaultsValue("1")), DefaultsStatus::ok);
  ASSERT_EQ(store.set("boolean", DefaultsValue(true)), DefaultsStatus::ok);
  ASSERT_EQ(store.set("real", DefaultsValue(5.0)), DefaultsStatus::ok);

  EXPECT_FALSE(store.boolean("integer")) << "an integer 1 is not a Boolean";
  EXPECT_FALSE(store.boolean("string")) << "a string is not a Boolean";
  EXPECT_TRUE(store.boolean("boolean"));
  EXPECT_FALSE(store.boolean("absent")) << "absent reads as false";
  EXPECT_EQ(store.integer("boolean"), 0) << "a Boolean is not an integer";
  EXPECT_EQ(store.integer("real"), 0) << "a double is not an integer";
  EXPECT_EQ(store.integer("integer"), 1);
  EXPECT_EQ(store.string("integer"), std::nullopt) << "an integer is not a string";
  EXPECT_EQ(store.data("string"), std::nullopt) << "a string is not data";
  EXPECT_EQ(store.dictionary("string"), std::nullopt);
  EXPECT_EQ(store.object("integer")->kind(), DefaultsValue::Kind::integer);
}

TEST_F(DefaultsStoreTest, RemoveAndReplaceChangeTheKind) {
  DefaultsStore store(file());
  ASSERT_EQ(store.set("key", DefaultsValue("text")), DefaultsStatus::ok);
  ASSERT_EQ(store.set("key", DefaultsValue(7)), DefaultsStatus::ok);
  EXPECT_EQ(store.string("key"), std::nullopt);
  EXPECT_EQ(store.integer("key"), 7);
  ASSERT_EQ(store.remove("key"), DefaultsStatus::ok);
  EXPECT_FALSE(store.object("key").has_value());
  EXPECT_EQ(store.remove("never there"), DefaultsStatus::ok);
  EXPECT_FALSE(DefaultsStore(file()).object("key").has_value()) << "the removal was stored";
}

TEST_F(DefaultsStoreTest, FileIsPrivateAndUsesTheWriteAheadLog) {
  DefaultsStore store(file());
  ASSERT_EQ(store.setString("key", "value"), DefaultsStatus::ok);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  sqlite3_close(db);
}

TEST_F(DefaultsStoreTest, FileOfAnIdentifierFollowsXdgConfigHome) {
  ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  EXPECT_EQ(DefaultsStore::fileFor("kz.a"), folder_.path() / "tumarly" / "kz.a.sqlite3");
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
  ::setenv("HOME", folder_.path().c_str(), 1);
  EXPECT_EQ(DefaultsStore::folder(), folder_.path() / ".config" / "tumarly")
      << "a relative XDG_CONFIG_HOME is ignored";
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultsStore::folder(), folder_.path() / ".config" / "tumarly");
}

TEST_F(DefaultsStoreTest, AnotherStoreAndAnotherProcessSeeACommittedWrite) {
  DefaultsStore reader(file());
  DefaultsStore writer(file());
  EXPECT_EQ(reader.integer("count"), 0);
  ASSERT_EQ(writer.set("count", DefaultsValue(1)), DefaultsStatus::ok);
  EXPECT_EQ(reader.integer("count"), 1) << "a second store object on the same file";

  ASSERT_EQ(InChild([&] {
              DefaultsStore child(file());
              return child.set("count", DefaultsValue(2)) == DefaultsStatus::ok ? 0 : 1;
            }),
            0);
  EXPECT_EQ(reader.integer("count"), 2) << "a second process";
  EXPECT_EQ(writer.integer("count"), 2);
}

TEST_F(DefaultsStoreTest, TwoWritingProcessesKeepEachOthersKeys) {
  DefaultsStore({file()}).setString("before", "kept");
  constexpr int kKeys = 150;
  auto writeKeys = [&](const std::string& prefix) {
    return InChild([&] {
      DefaultsStore store(file());
      for (int i = 0; i < kKeys; ++i)
        if (store.set(prefix + std::to_string(i), DefaultsValue(i)) != DefaultsStatus::ok) return 1;
      return 0;
    });
  };
  const pid_t first = ::fork();
  if (first == 0) ::_exit(writeKeys("a"));
  const int second = writeKeys("b");
  int status = 0;
  ::waitpid(first, &status, 0);
  ASSERT_EQ(second, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const DefaultsSnapshot all = DefaultsStore(file()).snapshot();
  EXPECT_EQ(all.keys().size(), 2u * kKeys + 1);
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(all.integer("a" + std::to_string(i)), i);
    EXPECT_EQ(all.integer("b" + std::to_string(i)), i);
  }
  EXPECT_EQ(all.string("before"), "kept");
}

TEST_F(DefaultsStoreTest, AnUnreadableFileIsMovedAsideAndAFreshStoreStarts) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"not a database",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, 'x'); }},
      {"a database of another shape",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine')",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    fs::remove_all(file().parent_path());
    fs::create_directories(file().parent_path());
    c.make(file());
    const std::string original = ReadAll(file());

    DefaultsStore store(file());
    ASSERT_TRUE(store.isOpen()) << c.name;
    ASSERT_TRUE(store.movedAside().has_value()) << c.name;
    EXPECT_EQ(store.movedAside()->parent_path(), file().parent_path()) << c.name;
    EXPECT_TRUE(store.movedAside()->filename().string().starts_with("kz.test.sqlite3.corrupt-"))
        << c.name;
    EXPECT_EQ(ReadAll(*store.movedAside()), original) << c.name << ": kept byte for byte";
    EXPECT_TRUE(store.snapshot().keys().empty()) << c.name;
    EXPECT_EQ(store.setString("key", "fresh"), DefaultsStatus::ok) << c.name;
    EXPECT_EQ(DefaultsStore(file()).string("key"), "fresh") << c.name;
    EXPECT_FALSE(DefaultsStore(file()).movedAside().has_value()) << c.name << ": now sound";
  }
}

TEST_F(DefaultsStoreTest, ARowOfUnknownKindReadsAsAbsent) {
  DefaultsStore(file()).setString("good", "yes");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO defaults VALUES('unknown', 99, 1);"
                         "INSERT INTO defaults VALUES('mistyped', 1, 'text');"
                         "INSERT INTO defaults VALUES('broken', 7, x'0701');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  DefaultsStore store(file());
  EXPECT_FALSE(store.movedAside().has_value()) << "one bad row does not condemn the file";
  EXPECT_EQ(store.string("good"), "yes");
  EXPECT_FALSE(store.object("unknown").has_value());
  EXPECT_FALSE(store.object("mistyped").has_value()) << "a Boolean row holding text";
  EXPECT_FALSE(store.object("broken").has_value()) << "a truncated dictionary";
}

TEST_F(DefaultsStoreTest, AWriteToAReadOnlyFolderFailsAndLosesNothing) {
  {
    DefaultsStore store(file());
    ASSERT_EQ(store.setString("kept", "value"), DefaultsStatus::ok);
  }
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    // Root writes anywhere, so the check runs as an ordinary user who owns the folder.
    for (const fs::path& p : {folder_.path(), file().parent_path(), file()})
      ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
  }
  ::chmod(file().c_str(), 0400);
  ::chmod(file().parent_path().c_str(), 0500);
  const int result = InChild([&] {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 10;
    DefaultsStore store(file());
    if (store.string("kept") != "value") return 1;
    if (store.setString("kept", "lost") != DefaultsStatus::readOnly) return 2;
    if (store.setString("new", "x") != DefaultsStatus::readOnly) return 3;
    if (store.remove("kept") != DefaultsStatus::readOnly) return 4;
    if (store.string("kept") != "value") return 5;
    return 0;
  });
  ::chmod(file().parent_path().c_str(), 0700);
  ::chmod(file().c_str(), 0600);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DefaultsStore(file()).string("kept"), "value");
}

TEST_F(DefaultsStoreTest, AWriteThatFindsNoRoomFailsAndLosesNothing) {
  {
    DefaultsStore store(file());
    ASSERT_EQ(store.setString("kept", "value"), DefaultsStatus::ok);
  }
  const int result = InChild([&] {
    // A file-size limit stands in for a full disk: every write past it fails (SQLite reports
    // it as an I/O error rather than as a full disk).
    ::signal(SIGXFSZ, SIG_IGN);
    DefaultsStore store(file());
    const rlimit limit{static_cast<rlim_t>(fs::file_size(file()) + 4096),
                       static_cast<rlim_t>(fs::file_size(file()) + 4096)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    if (store.setData("big", std::string(1 << 20, 'x')) == DefaultsStatus::ok) return 1;
    if (store.object("big").has_value()) return 2;
    if (store.string("kept") != "value") return 3;
    return 0;
  });
  EXPECT_EQ(result, 0);
  DefaultsStore reopened(file());
  EXPECT_FALSE(reopened.movedAside().has_value());
  EXPECT_EQ(reopened.string("kept"), "value");
  EXPECT_FALSE(reopened.object("big").has_value());
}

TEST_F(DefaultsStoreTest, AStoreThatCannotBeOpenedReadsEmptyAndRefusesWrites) {
  std::ofstream(folder_.path() / "plain") << "a file where a folder should be";
  DefaultsStore store(folder_.path() / "plain" / "store.sqlite3");
  EXPECT_FALSE(store.isOpen());
  EXPECT_FALSE(store.object("key").has_value());
  EXPECT_EQ(store.setString("key", "x"), DefaultsStatus::unavailable);
}

TEST(InMemoryDefaultsStore, KeepsValuesAndIsolatesStores) {
  DefaultsStore store = DefaultsStore::inMemory();
  DefaultsStore other = DefaultsStore::inMemory();
  for (const auto& [key, value] : EveryKind()) ASSERT_EQ(store.set(key, value), DefaultsStatus::ok);
  for (const auto& [key, value] : EveryKind()) EXPECT_TRUE(*store.object(key) == value) << key;
  EXPECT_TRUE(other.snapshot().keys().empty());
  EXPECT_EQ(store.remove("string"), DefaultsStatus::ok);
  EXPECT_FALSE(store.string("string").has_value());
}

TEST(DefaultsSnapshot, StaysAsTakenWhileTheStoreChanges) {
  DefaultsStore store = DefaultsStore::inMemory();
  store.setInteger("n", 1);
  const DefaultsSnapshot before = store.snapshot();
  store.setInteger("n", 2);
  EXPECT_EQ(before.integer("n"), 1);
  EXPECT_EQ(store.integer("n"), 2);
}

TEST(DefaultsEncoding, EveryTruncationOfANestedValueIsRefused) {
  for (const auto& [key, value] : EveryKind()) {
    const std::string bytes = defaults_encoding::encode(value);
    ASSERT_TRUE(defaults_encoding::decode(bytes).has_value()) << key;
    EXPECT_TRUE(*defaults_encoding::decode(bytes) == value) << key;
    for (std::size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(defaults_encoding::decode(bytes.substr(0, n)).has_value()) << key << " " << n;
    EXPECT_FALSE(defaults_encoding::decode(bytes + '\0').has_value()) << key << ": trailing byte";
  }
}

TEST(DefaultsEncoding, RefusesHugeCountsAndDeepNesting) {
  EXPECT_FALSE(defaults_encoding::decode(std::string("\x08\xff\xff\xff\xff", 5)).has_value())
      << "an array claiming four billion items";
  DefaultsValue deep(1);
  for (int i = 0; i <= defaults_encoding::kMaxDepth; ++i) deep = DefaultsValue(DefaultsArray{deep});
  EXPECT_FALSE(defaults_encoding::decode(defaults_encoding::encode(deep)).has_value());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(DefaultsStoreBatch, EveryChangeOfABatchLandsTogether) {
  testing::TempFolder folder;
  const auto file = folder.path() / "batch.sqlite3";
  DefaultsStore writer(file);
  DefaultsStore reader(file);
  ASSERT_EQ(writer.setString("gone", "x"), DefaultsStatus::ok);
  ASSERT_EQ(writer.setString("kept", "y"), DefaultsStatus::ok);
  const std::vector<DefaultsChange> batch = {
      {"a", DefaultsValue(1)}, {"b", DefaultsValue("two")}, {"gone", std::nullopt}};
  ASSERT_EQ(writer.apply(batch), DefaultsStatus::ok);
  for (DefaultsStore* store : {&writer, &reader}) {
    EXPECT_EQ(store->integer("a"), 1);
    EXPECT_EQ(store->string("b"), "two");
    EXPECT_FALSE(store->snapshot().contains("gone"));
    EXPECT_EQ(store->string("kept"), "y") << "keys outside the batch stay";
  }
  EXPECT_EQ(writer.apply({}), DefaultsStatus::ok) << "nothing to write";

  DefaultsStore memory = DefaultsStore::inMemory();
  ASSERT_EQ(memory.apply(batch), DefaultsStatus::ok);
  EXPECT_EQ(memory.string("b"), "two");
}

}  // namespace
}  // namespace platform
