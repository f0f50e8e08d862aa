/*
 * Exercises DefaultsStore, a key-value store kept in an SQLite file, against disk, permission and
 * multi-process conditions. Most tests make a store on a fresh temporary folder and read values
 * back, through the same store, a second store, a new process or the raw database. Child processes
 * come from fork through InChild, or through InChildAsUser, which drops to an unprivileged user
 * when running as root and sends the child's journal messages back over a pipe. Watching tests
 * drive GLib's default main context with DispatchUntil so that folder-change reports get
 * delivered. The last tests cover the in-memory store, snapshots, the value encoding and batched
 * changes.
 */
#include "platform/defaults/DefaultsStore.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/mount.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "tumarly_testing/JournalCapture.h"
#include "tumarly_testing/TempFolder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream iterators stop at once.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a child process and returns its exit status (0 means it passed).
int InChild(const std::function<int()>& body) {
  // The child leaves through _exit so it runs no exit handlers or static destructors copied from
  // the parent. The parent blocks until the child ends.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal reports 128, which is why the kill test expects that value.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The user and group the tests switch to when running as root. They treat it as an ordinary
// account that owns nothing of theirs.
constexpr uid_t kNobody = 65534;

// lstat reports the link itself rather than its target. The mask keeps the permission bits
// together with setuid, setgid and sticky. A path that cannot be read gives 0.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// What a child process found: its exit status and the journal messages it wrote.
struct ChildRun {
  // This is the value a caller sees when the pipe could not be made, the same value a killed child
  // gives.
  int status = 128;
  std::vector<std::string> journal;
};

// Runs `body` in a child process, as the user nobody when this process is root (root writes
// anywhere and owns everything), and brings back what it logged.
ChildRun InChildAsUser(const std::function<int()>& body) {
  int pipe[2];
  // Without a pipe no child is forked, and the caller gets status 128 with no journal.
  if (::pipe(pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe[0]);
    // Drops any messages inherited from the parent's capture, so only the body's own messages are
    // sent back.
    tumarly::testing::clearJournal();
    int status = 0;
    // The group is changed first because after setuid to an ordinary user the process could no
    // longer change it. Status 100 marks a failed drop, and the body never runs.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) status = 100;
    if (status == 0) status = body();
    for (const std::string& message : tumarly::testing::journalMessages()) {
      // Each message is sent as one newline-terminated line. A failed write stops the sending
      // without changing the exit status.
      const std::string line = message + '\n';
      if (::write(pipe[1], line.data(), line.size()) < 0) break;
    }
    ::_exit(status);
  }
  ::close(pipe[1]);
  // The parent closed its write end just above. Without that, the read loop would never see
  // end-of-file.
  std::string text;
  char buffer[4096];
  // Everything is drained before waitpid, so a child with more than a pipe's worth of messages
  // never blocks on a full pipe while the parent waits for it.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe[0]);
  ChildRun run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  // Splits on newlines. Text after the last newline is dropped, and a message that itself holds a
  // newline comes back as two entries.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    run.journal.push_back(text.substr(at, end - at));
  return run;
}

// Gives a path (not following a link) to the user a child of InChildAsUser runs as.
void GiveToChild(const fs::path& path) {
  // Only root can give a file away. Otherwise the child runs as the same user, who already owns
  // the path. lchown changes a link itself rather than what it points to.
  if (::geteuid() == 0) ::lchown(path.c_str(), kNobody, kNobody);
}

// Dispatches GLib's default main context, as the program's loop does, until `seen` holds; false
// when it still does not after a long wait.
bool DispatchUntil(const std::function<bool()>& seen) {
  // The deadline is 30 seconds from the first call, checked before each iteration.
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (!seen()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    // The iteration does not block. When it dispatched nothing, the loop sleeps 5 ms instead of
    // spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A value of every kind, nested ones included.
std::vector<std::pair<std::string, DefaultsValue>> EveryKind() {
  // Dictionaries nested two deep, holding an array with mixed kinds, so nested encoding is
  // exercised and not only top-level values.
  DefaultsDictionary fonts{{"0", DefaultsValue(3)}, {"2", DefaultsValue(-1)}};
  DefaultsDictionary nested{
      {"fonts", DefaultsValue(fonts)},
      {"list", DefaultsValue(DefaultsArray{DefaultsValue("a"), DefaultsValue(1.5), true})}};
  // Empty string, empty data and empty dictionary are included so that empty values are shown to
  // come back as present rather than absent.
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

// file() sits in a config subfolder of a temporary folder that each test gets afresh.
class DefaultsStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder_.path() / "config" / "kz.test.sqlite3"; }
  tumarly::testing::TempFolder folder_;
};

// The first store is closed at the end of its block, so the reads come from a newly opened store
// and not from anything the writer held.
TEST_F(DefaultsStoreTest, EveryKindSurvivesClosingAndReopening) {
  {
    DefaultsStore store(file());
    ASSERT_TRUE(store.isOpen());
    for (const auto& [key, value] : EveryKind())
      EXPECT_EQ(store.set(key, value), DefaultsStatus::ok);
  }
  DefaultsStore reopened(file());
  for (const auto& [key, value] : EveryKind()) {
    // Kind and equality are checked separately, so a kind mismatch gets its own failure message.
    const std::optional<DefaultsValue> read = reopened.object(key);
    ASSERT_TRUE(read.has_value()) << key;
    EXPECT_EQ(read->kind(), value.kind()) << key;
    EXPECT_TRUE(*read == value) << key;
  }
}

// The typed readers return false, 0 or nullopt for a value of another kind, just as for an absent
// key, while object() still reports the stored kind.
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
  // object() must still hold the integer, so the earlier false readings are refusals by kind and
  // not a lost value.
  EXPECT_EQ(store.object("integer")->kind(), DefaultsValue::Kind::integer);
}

TEST_F(DefaultsStoreTest, RemoveAndReplaceChangeTheKind) {
  DefaultsStore store(file());
  ASSERT_EQ(store.set("key", DefaultsValue("text")), DefaultsStatus::ok);
  // Setting a key of another kind replaces the old value: afterwards the string reader sees
  // nothing.
  ASSERT_EQ(store.set("key", DefaultsValue(7)), DefaultsStatus::ok);
  EXPECT_EQ(store.string("key"), std::nullopt);
  EXPECT_EQ(store.integer("key"), 7);
  ASSERT_EQ(store.remove("key"), DefaultsStatus::ok);
  EXPECT_FALSE(store.object("key").has_value());
  // Removing a key that was never set counts as success.
  EXPECT_EQ(store.remove("never there"), DefaultsStatus::ok);
  // A separately opened store shows the removal was written to the file, not only held by this
  // object.
  EXPECT_FALSE(DefaultsStore(file()).object("key").has_value()) << "the removal was stored";
}

// The store must create its file with mode 0600 and its folder with 0700.
TEST_F(DefaultsStoreTest, FileIsPrivateAndUsesTheWriteAheadLog) {
  DefaultsStore store(file());
  ASSERT_EQ(store.setString("key", "value"), DefaultsStatus::ok);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  sqlite3* db = nullptr;
  // A read-only connection of its own confirms that write-ahead logging is recorded in the file
  // itself.
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  sqlite3_close(db);
}

// fileFor joins the config home, a "tumarly" folder and the identifier plus ".sqlite3". A relative
// XDG_CONFIG_HOME falls back to HOME/.config, as does an unset one.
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

// Both stores are open before the write, so the reader must see later commits without being
// reopened.
TEST_F(DefaultsStoreTest, AnotherStoreAndAnotherProcessSeeACommittedWrite) {
  DefaultsStore reader(file());
  DefaultsStore writer(file());
  EXPECT_EQ(reader.integer("count"), 0);
  ASSERT_EQ(writer.set("count", DefaultsValue(1)), DefaultsStatus::ok);
  EXPECT_EQ(reader.integer("count"), 1) << "a second store object on the same file";

  // The child writes 2 through its own store. The parent's stores must see it without reopening.
  ASSERT_EQ(InChild([&] {
              DefaultsStore child(file());
              return child.set("count", DefaultsValue(2)) == DefaultsStatus::ok ? 0 : 1;
            }),
            0);
  EXPECT_EQ(reader.integer("count"), 2) << "a second process";
  EXPECT_EQ(writer.integer("count"), 2);
}

// Each case sets up count 1 and gone "soon", changes the file from another process, and waits
// until the watching store reflects the change.
TEST_F(DefaultsStoreTest, AWatchingStoreSeesWhatAnotherWriterChanged) {
  const struct {
    const char* why;
    std::function<bool(const fs::path& file)> change;  // in another process
    std::function<bool(const DefaultsStore& store)> seen;
  } cases[] = {
      {"a value written by another process's store",
       [](const fs::path& f) {
         // A store opened in the default mode must be able to write while the watching store holds
         // the file exclusively.
         return DefaultsStore(f).setInteger("count", 2) == DefaultsStatus::ok;
       },
       [](const DefaultsStore& s) { return s.integer("count") == 2; }},
      {"a key removed",
       [](const fs::path& f) { return DefaultsStore(f).remove("gone") == DefaultsStatus::ok; },
       [](const DefaultsStore& s) { return !s.object("gone") && s.integer("count") == 1; }},
      {"a row changed through SQLite itself",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         // Changes the row outside any DefaultsStore, so the watcher cannot rely on the store's
         // own notice of writes.
         bool done = sqlite3_open_v2(f.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                     sqlite3_exec(db, "UPDATE defaults SET value = 3 WHERE key = 'count'", nullptr,
                                  nullptr, nullptr) == SQLITE_OK;
         sqlite3_close(db);
         return done;
       },
       [](const DefaultsStore& s) { return s.integer("count") == 3; }},
      {"a copy moved into the file's place",
       [](const fs::path& f) {
         // For the fourth case this is folder_/4.copy, beside the watched folder rather than in
         // it, so the store can notice only the rename.
         const fs::path copy =
             f.parent_path().parent_path() / (f.parent_path().filename().string() + ".copy");
         {
           DefaultsStore restored(copy);
           if (restored.setInteger("count", 4) != DefaultsStatus::ok) return false;
         }
         std::error_code error;
         fs::rename(copy, f, error);
         return !error;
       },
       [](const DefaultsStore& s) { return s.integer("count") == 4 && !s.object("gone"); }},
      {"the folder removed and made again",
       [](const fs::path& f) {
         // The watched folder itself disappears and a new one takes its place, so the watch has to
         // survive losing its folder.
         fs::remove_all(f.parent_path());
         return DefaultsStore(f).setInteger("count", 5) == DefaultsStatus::ok;
       },
       [](const DefaultsStore& s) { return s.integer("count") == 5 && !s.object("gone"); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own numbered folder, for example folder_/1/kz.test.sqlite3, so one case's
    // changes cannot satisfy the next case's check.
    const fs::path f = folder_.path() / std::to_string(++n) / "kz.test.sqlite3";
    {
      // The setup store closes at the brace, before the watching store opens the same file.
      DefaultsStore before(f);
      ASSERT_EQ(before.setInteger("count", 1), DefaultsStatus::ok);
      ASSERT_EQ(before.setString("gone", "soon"), DefaultsStatus::ok);
    }
    DefaultsStore store(f, "tumarly", DefaultsStore::Writing::exclusive);
    ASSERT_TRUE(store.watchFolder()) << c.why;
    ASSERT_EQ(store.integer("count"), 1) << c.why;
    // The change runs in a child so that it comes from another process, as the case names require.
    ASSERT_EQ(InChild([&] { return c.change(f) ? 0 : 1; }), 0) << c.why;
    EXPECT_TRUE(DispatchUntil([&] { return c.seen(store); })) << c.why;
  }
}

// The watching store must answer from memory until a folder report is dispatched, yet show its own
// writes at once.
TEST_F(DefaultsStoreTest, AWatchingStoreAsksTheFileOnlyAfterItsFolderReportedAChange) {
  DefaultsStore store(file(), "tumarly", DefaultsStore::Writing::exclusive);
  ASSERT_EQ(store.setInteger("count", 1), DefaultsStatus::ok);
  ASSERT_TRUE(store.watchFolder());
  ASSERT_EQ(store.integer("count"), 1);
  // The child's write is committed to the file before the loop below reads.
  ASSERT_EQ(InChild([&] {
              return DefaultsStore(file()).setInteger("count", 2) == DefaultsStatus::ok ? 0 : 1;
            }),
            0);
  // The report of that write waits in the main context until it is dispatched: a reading
  // that asked SQLite would find the new value already.
  for (int reading = 0; reading < 100; ++reading)
    ASSERT_EQ(store.integer("count"), 1) << "reading " << reading << " asked the file";
  // Dispatching delivers the pending report, and the new value appears.
  EXPECT_TRUE(DispatchUntil([&] { return store.integer("count") == 2; }));
  // The store's own writes read back at once, report or not.
  ASSERT_EQ(store.setInteger("mine", 7), DefaultsStatus::ok);
  EXPECT_EQ(store.integer("mine"), 7);
}

// watchFolder returns false for a store with no folder: one held in memory, or one whose path goes
// through a regular file.
TEST_F(DefaultsStoreTest, AStoreWithNothingToWatchSaysSo) {
  DefaultsStore memory = DefaultsStore::inMemory();
  EXPECT_FALSE(memory.watchFolder()) << "held in memory";
  std::ofstream(folder_.path() / "plain") << "a file where a folder should be";
  DefaultsStore unopened(folder_.path() / "plain" / "store.sqlite3");
  EXPECT_FALSE(unopened.watchFolder()) << "not open";
}

TEST_F(DefaultsStoreTest, TwoWritingProcessesKeepEachOthersKeys) {
  // Written before both writers start, so the count below includes it.
  DefaultsStore({file()}).setString("before", "kept");
  constexpr int kKeys = 150;
  // Each call forks a child that writes 150 integer keys with the given prefix. It returns 1 on
  // the first refused write.
  auto writeKeys = [&](const std::string& prefix) {
    return InChild([&] {
      DefaultsStore store(file());
      for (int i = 0; i < kKeys; ++i)
        if (store.set(prefix + std::to_string(i), DefaultsValue(i)) != DefaultsStatus::ok) return 1;
      return 0;
    });
  };
  // The forked process starts its own writer while this process starts the other, so the two write
  // at the same time.
  const pid_t first = ::fork();
  if (first == 0) ::_exit(writeKeys("a"));
  const int second = writeKeys("b");
  int status = 0;
  ::waitpid(first, &status, 0);
  ASSERT_EQ(second, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const DefaultsSnapshot all = DefaultsStore(file()).snapshot();
  // Two prefixes of 150 keys plus "before" gives 301 keys. Fewer would mean one writer overwrote
  // the other's work.
  EXPECT_EQ(all.keys().size(), 2u * kKeys + 1);
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(all.integer("a" + std::to_string(i)), i);
    EXPECT_EQ(all.integer("b" + std::to_string(i)), i);
  }
  EXPECT_EQ(all.string("before"), "kept");
}

// In each case an unreadable file must be renamed in the same folder, under a ".corrupt-" name,
// byte for byte, and an empty store started in its place.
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
    // Each case starts from a fresh folder, so the file moved aside by the previous case is gone.
    fs::remove_all(file().parent_path());
    fs::create_directories(file().parent_path());
    c.make(file());
    // The original bytes are read before the store opens, so the moved file can be compared with
    // them.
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
    // A freshly opened store finds no problem with the new file and does not move it aside again.
    EXPECT_EQ(DefaultsStore(file()).string("key"), "fresh") << c.name;
    EXPECT_FALSE(DefaultsStore(file()).movedAside().has_value()) << c.name << ": now sound";
  }
}

TEST_F(DefaultsStoreTest, ARowOfUnknownKindReadsAsAbsent) {
  DefaultsStore(file()).setString("good", "yes");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  // Writes rows straight into the defaults table: a kind the store does not know, a Boolean kind
  // holding text, and a dictionary kind with too few bytes.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO defaults VALUES('unknown', 99, 1);"
                         "INSERT INTO defaults VALUES('mistyped', 1, 'text');"
                         "INSERT INTO defaults VALUES('broken', 7, x'0701');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  DefaultsStore store(file());
  // Bad rows read as absent one by one. The file is not moved aside and good rows still read.
  EXPECT_FALSE(store.movedAside().has_value()) << "one bad row does not condemn the file";
  EXPECT_EQ(store.string("good"), "yes");
  EXPECT_FALSE(store.object("unknown").has_value());
  EXPECT_FALSE(store.object("mistyped").has_value()) << "a Boolean row holding text";
  EXPECT_FALSE(store.object("broken").has_value()) << "a truncated dictionary";
}

// A read-only file in a read-only folder must give readOnly for every write, and the stored value
// must stay readable and unchanged.
TEST_F(DefaultsStoreTest, AWriteToAReadOnlyFolderFailsAndLosesNothing) {
  {
    DefaultsStore store(file());
    ASSERT_EQ(store.setString("kept", "value"), DefaultsStatus::ok);
  }
  // Root ignores permission bits, so when running as root the folder chain is handed to the
  // unprivileged user, who then runs the child.
  const bool root = ::geteuid() == 0;
  if (root) {
    // Root writes anywhere, so the check runs as an ordinary user who owns the folder.
    for (const fs::path& p : {folder_.path(), file().parent_path(), file()})
      ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
  }
  ::chmod(file().c_str(), 0400);
  ::chmod(file().parent_path().c_str(), 0500);
  // Each failing check returns its own code, and 10 means the switch of user failed, so the status
  // tells which step went wrong.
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
  // A store of another user's is not opened: the files go back to the one reading them now.
  if (root) {
    // Ownership and modes are put back before any assertion, so the final reopen and the folder
    // cleanup are not blocked by what the test changed.
    for (const fs::path& p : {file().parent_path(), file()}) ASSERT_EQ(::chown(p.c_str(), 0, 0), 0);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DefaultsStore(file()).string("kept"), "value");
}

TEST_F(DefaultsStoreTest, AWriteThatFindsNoRoomFailsAndLosesNothing) {
  {
    DefaultsStore store(file());
    ASSERT_EQ(store.setString("kept", "value"), DefaultsStatus::ok);
  }
  // The child ignores SIGXFSZ so that writes past the limit fail with an error instead of killing
  // it.
  const int result = InChild([&] {
    // A file-size limit stands in for a full disk: every write past it fails (SQLite reports
    // it as an I/O error rather than as a full disk).
    ::signal(SIGXFSZ, SIG_IGN);
    DefaultsStore store(file());
    // The limit is the file's current size plus 4096 bytes, far below the 1 MiB value written
    // next.
    const rlimit limit{static_cast<rlim_t>(fs::file_size(file()) + 4096),
                       static_cast<rlim_t>(fs::file_size(file()) + 4096)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    if (store.setData("big", std::string(1 << 20, 'x')) == DefaultsStatus::ok) return 1;
    // The failed write must leave no trace in what the store reads, and the earlier value must
    // still read.
    if (store.object("big").has_value()) return 2;
    if (store.string("kept") != "value") return 3;
    return 0;
  });
  EXPECT_EQ(result, 0);
  // After the failure, the file opens without being moved aside and still lacks the big value.
  DefaultsStore reopened(file());
  EXPECT_FALSE(reopened.movedAside().has_value());
  EXPECT_EQ(reopened.string("kept"), "value");
  EXPECT_FALSE(reopened.object("big").has_value());
}

TEST_F(DefaultsStoreTest, AStoreThatCannotBeOpenedReadsEmptyAndRefusesWrites) {
  // A regular file where the store's folder should be, so neither the folder nor the file can be
  // made.
  std::ofstream(folder_.path() / "plain") << "a file where a folder should be";
  DefaultsStore store(folder_.path() / "plain" / "store.sqlite3");
  EXPECT_FALSE(store.isOpen());
  EXPECT_FALSE(store.object("key").has_value());
  EXPECT_EQ(store.setString("key", "x"), DefaultsStatus::unavailable);
}

// A store whose folder or file is not fit to use keeps nothing, says why in the journal once
// with the path, and moves nothing aside. Each case runs as an ordinary user.
TEST_F(DefaultsStoreTest, AStoreThatCannotBeUsedSaysWhyOnceAndKeepsNothing) {
  // Cases that give files to another user need root and are skipped otherwise.
  const bool root = ::geteuid() == 0;
  const fs::path elsewhere = folder_.path() / "elsewhere";
  // Each makes the case in a fresh folder of the child's; what it makes is root's unless given.
  const struct {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* reason;
    bool needsRoot;  // to give a file to another user
  } cases[] = {
      {"a folder in place of the file",
       [](const fs::path& f) {
         // A folder at the file's path, given to the child so that the store's problem is its type
         // and not its owner.
         fs::create_directory(f);
         GiveToChild(f);
       },
       "is a folder, not a file", false},
      {"a dangling symbolic link",
       [&](const fs::path& f) { fs::create_symlink(elsewhere / "gone.sqlite3", f); },
       "is a symbolic link", false},
      {"a file of mode 0000",
       [](const fs::path& f) {
         std::ofstream(f) << "";
         GiveToChild(f);
         ::chmod(f.c_str(), 0);
       },
       "cannot be opened: Permission denied", false},
      {"a home where its folder cannot be made",
       [](const fs::path& f) {
         // Removes the config folder and leaves home without write permission, so the store cannot
         // make its folder again.
         fs::remove(f.parent_path());
         ::chmod(f.parent_path().parent_path().c_str(), 0500);
       },
       "cannot be made: Permission denied", false},
      {"a symbolic link to another user's empty file",
       [&](const fs::path& f) {
         std::ofstream(elsewhere / "theirs") << "";
         fs::create_symlink(elsewhere / "theirs", f);
       },
       "is a symbolic link", true},
      {"a database of another user, of the right shape",
       [&](const fs::path& f) {
         // A well-formed store made by this process, which runs as root in this case, so the
         // planted file belongs to root.
         DefaultsStore(elsewhere / "planted.sqlite3").setString("planted", "word");
         fs::rename(elsewhere / "planted.sqlite3", f);
       },
       "belongs to another user (uid 0)", true},
      {"a folder of another user that others may write",
       [](const fs::path& f) {
         ::chown(f.parent_path().c_str(), 0, 0);
         ::chmod(f.parent_path().c_str(), 0777);
       },
       "belongs to another user (uid 0)", true},
      {"a symbolic link in place of the log",
       [&](const fs::path& f) {
         std::ofstream(elsewhere / "log") << "";
         // The link replaces the write-ahead log beside the file. The expected reason includes the
         // closing quote that follows the file path.
         fs::create_symlink(elsewhere / "log", fs::path(f).concat("-wal"));
       },
       "-wal\" is a symbolic link", false},
      {"a symbolic link in place of the lock",
       [&](const fs::path& f) {
         fs::create_symlink(elsewhere / "lock", fs::path(f).concat(".lock"));
       },
       ".lock\" is a symbolic link", false},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && !root) continue;
    // Home is made writable again before removal, because the case where the folder cannot be made
    // leaves it read-only.
    const fs::path home = folder_.path() / "home";
    ::chmod(home.c_str(), 0700);
    fs::remove_all(home);
    fs::remove_all(elsewhere);
    fs::create_directories(home / "config");
    fs::create_directories(elsewhere);
    // The whole chain from the temporary folder down is given to the child, so only what each case
    // makes belongs to another user.
    for (const fs::path& p : {folder_.path(), home, home / "config"}) GiveToChild(p);
    const fs::path store = home / "config" / "kz.test.sqlite3";
    c.make(store);

    // Codes 1 to 6 name which refusal was missing: open, problem text, empty reads, unavailable
    // writes, no claim to write, nothing moved aside.
    const ChildRun run = InChildAsUser([&] {
      DefaultsStore opened(store, "kz.test", DefaultsStore::Writing::exclusive);
      if (opened.isOpen() || opened.isWriter()) return 1;
      if (opened.problem().find(c.reason) == std::string::npos) return 2;
      if (!opened.snapshot().keys().empty()) return 3;
      if (opened.setString("key", "x") != DefaultsStatus::unavailable) return 4;
      if (opened.claimWriting()) return 5;
      return opened.movedAside() ? 6 : 0;
    });
    ::chmod(home.c_str(), 0700);
    EXPECT_EQ(run.status, 0) << c.name;
    // Neither target must exist afterwards. Its existence would mean the store created a file
    // through a dangling link.
    EXPECT_FALSE(fs::exists(elsewhere / "gone.sqlite3")) << c.name << ": a link was followed";
    EXPECT_FALSE(fs::exists(elsewhere / "lock")) << c.name << ": a link was followed";
    // Exactly one journal line, holding the quoted path and the reason, so the problem is neither
    // silent nor repeated.
    ASSERT_EQ(run.journal.size(), 1u) << c.name << ": one line in the journal";
    EXPECT_NE(run.journal[0].find("\"" + store.string() + "\""), std::string::npos)
        << c.name << ": " << run.journal[0];
    EXPECT_NE(run.journal[0].find(c.reason), std::string::npos) << c.name << ": " << run.journal[0];
    // Files in elsewhere were made empty, so any bytes in one would have been written through a
    // link.
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(fs::file_size(entry.path()), 0u) << c.name << ": " << entry.path();
      }
    }
    // The case where the folder cannot be made leaves no folder to search.
    if (!fs::exists(store.parent_path())) continue;
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
      EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << c.name;
    }
  }
}

// Run as root, a store that is a symbolic link to another user's file must not write into it.
TEST_F(DefaultsStoreTest, RootDoesNotWriteThroughASymbolicLink) {
  // Skipped unless running as root, since only root could open another user's file here at all.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  fs::create_directories(file().parent_path());
  const fs::path theirs = folder_.path() / "theirs";
  std::ofstream(theirs) << "";
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  fs::create_symlink(theirs, file());
  tumarly::testing::clearJournal();
  DefaultsStore store(file());
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(store.setString("key", "x"), DefaultsStatus::unavailable);
  // The other user's file must stay empty. The journal must say exactly once why the store was
  // refused.
  EXPECT_EQ(fs::file_size(theirs), 0u);
  EXPECT_EQ(tumarly::testing::journalMessagesWith("is a symbolic link").size(), 1u);
}

// Modes a store of the user's own must end with. Group and other bits are removed, and a read-only
// file is not made writable.
TEST_F(DefaultsStoreTest, AnExistingStoreOfOurOwnIsMadePrivate) {
  const struct {
    mode_t file, folder;
    mode_t fileAfter, folderAfter;
    bool writable;
    const char* why;
  } cases[] = {
      {0644, 0777, 0600, 0700, true, "read and written by anyone"},
      {0666, 0755, 0600, 0700, true, "written by anyone"},
      {0600, 0700, 0600, 0700, true, "already private"},
      {0444, 0700, 0400, 0700, false, "a read-only file stays read-only: tightening adds nothing"},
  };
  for (const auto& c : cases) {
    fs::remove_all(file().parent_path());
    // Files are recreated for each case and then given to the child, along with the ".lock" file
    // the store keeps beside its file.
    DefaultsStore(file()).setString("kept", "value");
    GiveToChild(folder_.path());
    for (const fs::path& p : {file().parent_path(), file(), fs::path(file()).concat(".lock")})
      GiveToChild(p);
    ::chmod(file().c_str(), c.file);
    ::chmod(file().parent_path().c_str(), c.folder);
    const ChildRun run = InChildAsUser([&] {
      DefaultsStore store(file());
      if (store.string("kept") != "value") return 1;
      if (store.isWriter() != c.writable) return 2;
      return store.setString("new", "x") ==
                     (c.writable ? DefaultsStatus::ok : DefaultsStatus::readOnly)
                 ? 0
                 : 3;
    });
    EXPECT_EQ(run.status, 0) << c.why;
    EXPECT_EQ(modeOf(file()), c.fileAfter) << c.why;
    EXPECT_EQ(modeOf(file().parent_path()), c.folderAfter) << c.why;
    // Only the read-only case logs a journal line.
    EXPECT_EQ(run.journal.size(), c.writable ? 0u : 1u) << c.why;
    ::chmod(file().c_str(), 0600);
  }
}

TEST_F(DefaultsStoreTest, OneExclusiveWriterAtATime) {
  tumarly::testing::clearJournal();
  // Held through a pointer, so that reset() below can close the first store while the second is
  // still open.
  auto first =
      std::make_unique<DefaultsStore>(file(), "kz.test", DefaultsStore::Writing::exclusive);
  DefaultsStore second(file(), "kz.test", DefaultsStore::Writing::exclusive);
  EXPECT_TRUE(first->isWriter());
  // The second exclusive store runs without the lock: its changes return inMemory and are logged
  // once.
  EXPECT_FALSE(second.isWriter()) << "one writer of the file, whether in one process or two";
  EXPECT_EQ(
      tumarly::testing::journalMessagesWith("changes made here are kept in memory only").size(),
      1u);

  ASSERT_EQ(first->setString("shared", "first"), DefaultsStatus::ok);
  EXPECT_EQ(second.setString("mine", "second"), DefaultsStatus::inMemory);
  EXPECT_EQ(second.setString("shared", "second"), DefaultsStatus::inMemory);
  EXPECT_EQ(second.remove("absent"), DefaultsStatus::inMemory);
  // The store without the lock sees both its own memory-only changes and the writer's commits,
  // while the file holds only the writer's.
  EXPECT_EQ(second.string("mine"), "second") << "its own changes read back";
  EXPECT_EQ(second.string("shared"), "second");
  ASSERT_EQ(first->setString("other", "first"), DefaultsStatus::ok);
  EXPECT_EQ(second.string("other"), "first") << "and so do the writer's";
  EXPECT_FALSE(DefaultsStore(file()).string("mine")) << "nothing of the second reached the file";
  EXPECT_EQ(DefaultsStore(file()).string("shared"), "first");
  EXPECT_FALSE(second.claimWriting()) << "the first still holds the lock";
  EXPECT_EQ(
      tumarly::testing::journalMessagesWith("changes made here are kept in memory only").size(), 1u)
      << "said once";

  // Closing the first store frees the lock. The second store then claims it, counts one takeover
  // and drops what it held in memory.
  first.reset();
  EXPECT_TRUE(second.claimWriting());
  EXPECT_EQ(second.takeovers(), 1u);
  EXPECT_FALSE(second.string("mine")) << "what was kept in memory only is dropped";
  EXPECT_EQ(second.string("shared"), "first");
  EXPECT_EQ(second.setString("mine", "second"), DefaultsStatus::ok);
  EXPECT_EQ(DefaultsStore(file()).string("mine"), "second");
  EXPECT_EQ(tumarly::testing::journalMessagesWith("now writes the defaults store").size(), 1u);

  // A store in another process also finds the lock taken, now by the second store.
  EXPECT_EQ(InChild([&] {
              DefaultsStore child(file(), "kz.test", DefaultsStore::Writing::exclusive);
              return !child.isWriter() && child.setString("child", "x") == DefaultsStatus::inMemory
                         ? 0
                         : 1;
            }),
            0)
      << "another process waits too";
}

// A process killed while writing leaves its log behind, grown to hold its writes; the next
// start folds it into the file and empties it.
TEST_F(DefaultsStoreTest, TheLogLeftByAKilledProcessIsEmptiedAtStart) {
  // The child is killed after 400 writes, so InChild reports 128, not a return value.
  ASSERT_EQ(InChild([&] {
              DefaultsStore store(file(), "kz.test", DefaultsStore::Writing::exclusive);
              // Twenty keys rewritten 20 times each with 8192-byte values grow the log well past 1
              // MiB.
              for (int i = 0; i < 400; ++i)
                if (store.setData("value" + std::to_string(i % 20), std::string(8192, char(i))) !=
                    DefaultsStatus::ok)
                  return 1;
              ::raise(SIGKILL);
              return 2;
            }),
            128);
  const fs::path log = fs::path(file()).concat("-wal");
  ASSERT_GT(fs::file_size(log), 1u << 20) << "the killed process left its log";
  // Opening a store as an exclusive writer must fold the log into the file and truncate it to
  // zero.
  DefaultsStore store(file(), "kz.test", DefaultsStore::Writing::exclusive);
  EXPECT_EQ(fs::file_size(log), 0u);
  // The last write to value19 was i = 399, so each of its 8192 bytes is 399 % 256 = 143.
  EXPECT_EQ(store.data("value19"), DefaultsData(8192, std::uint8_t(399 % 256)));
}

// Kill a writing process at any moment, again and again: every write it was told had
// succeeded is there afterwards, whole, and the file is never taken for corrupt.
TEST_F(DefaultsStoreTest, AcknowledgedWritesSurviveKills) {
  // The seed is fixed, so the number of writes allowed before each kill is the same on every run.
  constexpr int kKills = 25;
  std::mt19937 random(20);
  int acknowledged = 0;  // every key below this one was acknowledged
  for (int kill = 0; kill < kKills; ++kill) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t pid = ::fork();
    // The child writes keys from where the last run stopped and sends each index through the pipe
    // only after set returned ok.
    if (pid == 0) {
      ::close(pipe[0]);
      DefaultsStore store(file(), "kz.test", DefaultsStore::Writing::exclusive);
      for (int n = acknowledged;; ++n) {
        // Value sizes and bytes vary with n. For n = 300, the value is 400 bytes of 44.
        if (store.setData("key" + std::to_string(n), std::string(100 + n % 3000, char(n))) !=
            DefaultsStatus::ok)
          ::_exit(1);
        if (::write(pipe[1], &n, sizeof n) != sizeof n) ::_exit(2);
      }
    }
    ::close(pipe[1]);
    // A random wait of 1 to 120 acknowledgements before the kill lands at varied points in
    // writing.
    const int wanted = std::uniform_int_distribution<int>(1, 120)(random);
    // When no acknowledgement arrives, last stays acknowledged - 1 and the check loop checks
    // nothing new.
    int last = acknowledged - 1;
    for (int read = 0; read < wanted && ::read(pipe[0], &last, sizeof last) == sizeof last;) ++read;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Acknowledgements sent before the kill landed still count, so they are read too.
    for (int n; ::read(pipe[0], &n, sizeof n) == sizeof n;) last = n;
    ::close(pipe[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed: " << WEXITSTATUS(status);

    DefaultsStore reopened(file());
    ASSERT_FALSE(reopened.movedAside()) << "after kill " << kill;
    const DefaultsSnapshot all = reopened.snapshot();
    // Every acknowledged key, from all earlier runs as well, must read back whole.
    for (int n = 0; n <= last; ++n) {
      const std::optional<DefaultsData> value = all.data("key" + std::to_string(n));
      ASSERT_TRUE(value) << "acknowledged write " << n << " lost at kill " << kill;
      ASSERT_EQ(*value, DefaultsData(100 + n % 3000, std::uint8_t(n % 256))) << n;
    }
    acknowledged = last + 1;
  }
  // Requires more than one acknowledged write per kill on average, so the test cannot pass by
  // writing almost nothing.
  EXPECT_GT(acknowledged, kKills);
  RecordProperty("acknowledgedWrites", acknowledged);
}

// Two in-memory stores hold separate data: filling one leaves the other empty.
TEST(InMemoryDefaultsStore, KeepsValuesAndIsolatesStores) {
  DefaultsStore store = DefaultsStore::inMemory();
  DefaultsStore other = DefaultsStore::inMemory();
  for (const auto& [key, value] : EveryKind()) ASSERT_EQ(store.set(key, value), DefaultsStatus::ok);
  for (const auto& [key, value] : EveryKind()) EXPECT_TRUE(*store.object(key) == value) << key;
  EXPECT_TRUE(other.snapshot().keys().empty());
  EXPECT_EQ(store.remove("string"), DefaultsStatus::ok);
  EXPECT_FALSE(store.string("string").has_value());
}

// A snapshot keeps the values as they were when taken. Later sets change only the store.
TEST(DefaultsSnapshot, StaysAsTakenWhileTheStoreChanges) {
  DefaultsStore store = DefaultsStore::inMemory();
  store.setInteger("n", 1);
  const DefaultsSnapshot before = store.snapshot();
  store.setInteger("n", 2);
  EXPECT_EQ(before.integer("n"), 1);
  EXPECT_EQ(store.integer("n"), 2);
}

// Decoding accepts exactly the encoded bytes. Every shorter prefix, including an empty one, and
// one extra trailing byte are refused.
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

// The first input is refused for the count it claims, before that many items could be read.
TEST(DefaultsEncoding, RefusesHugeCountsAndDeepNesting) {
  EXPECT_FALSE(defaults_encoding::decode(std::string("\x08\xff\xff\xff\xff", 5)).has_value())
      << "an array claiming four billion items";
  DefaultsValue deep(1);
  // Wraps the integer in one array more than kMaxDepth allows. encode still produces bytes, and
  // decode must refuse them.
  for (int i = 0; i <= defaults_encoding::kMaxDepth; ++i) deep = DefaultsValue(DefaultsArray{deep});
  EXPECT_FALSE(defaults_encoding::decode(defaults_encoding::encode(deep)).has_value());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A batch sets, adds and removes keys in one apply call, and both the writing store and another
// store on the file see the whole result.
TEST(DefaultsStoreBatch, EveryChangeOfABatchLandsTogether) {
  tumarly::testing::TempFolder folder;
  const auto file = folder.path() / "batch.sqlite3";
  DefaultsStore writer(file);
  DefaultsStore reader(file);
  ASSERT_EQ(writer.setString("gone", "x"), DefaultsStatus::ok);
  ASSERT_EQ(writer.setString("kept", "y"), DefaultsStatus::ok);
  // A change with nullopt removes its key.
  const std::vector<DefaultsChange> batch = {
      {"a", DefaultsValue(1)}, {"b", DefaultsValue("two")}, {"gone", std::nullopt}};
  ASSERT_EQ(writer.apply(batch), DefaultsStatus::ok);
  for (DefaultsStore* store : {&writer, &reader}) {
    EXPECT_EQ(store->integer("a"), 1);
    EXPECT_EQ(store->string("b"), "two");
    EXPECT_FALSE(store->snapshot().contains("gone"));
    EXPECT_EQ(store->string("kept"), "y") << "keys outside the batch stay";
  }
  // An empty batch is accepted as success.
  EXPECT_EQ(writer.apply({}), DefaultsStatus::ok) << "nothing to write";

  DefaultsStore memory = DefaultsStore::inMemory();
  // The same batch also applies to an in-memory store.
  ASSERT_EQ(memory.apply(batch), DefaultsStatus::ok);
  EXPECT_EQ(memory.string("b"), "two");
}

}  // namespace
}  // namespace platform
