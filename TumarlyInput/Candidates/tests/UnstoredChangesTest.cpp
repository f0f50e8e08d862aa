// Changes that the store cannot keep: a read-only store file, a full disk, a store that did not
// open, another process writing the store. No change is acknowledged that is not stored, and
// what the service holds is what a restart finds.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <functional>
#include <set>
#include <sstream>

#include "CandidatesTesting/CandidatesFixture.h"

namespace tumarly::testing {
namespace {

namespace fs = std::filesystem;
// Used only when the test runs as root, as the user and group to drop to so that the file mode can
// refuse writes.
constexpr uid_t kNobody = 65534;

// Gives every word the same spellings in the three scripts, so saves differ only by code.
DictionaryWord word(const std::string& code) {
  DictionaryWord w;
  w.code = code;
  w.arabic = "سالەم";
  w.cyrillic = "сәлем";
  w.latin = "sälem";
  w.status = "user";
  w.source = "Personal";
  return w;
}

// Codes the core takes: lower-case letters only.
std::string codeFor(const std::string& prefix, int n) {
  // Three base-26 letters from n, most significant first. For example, n 0 gives prefix + "aaa",
  // 26 gives "aba" and 100 gives "adw". Codes are distinct for n below 17,576.
  return prefix + char('a' + n / 676 % 26) + char('a' + n / 26 % 26) + char('a' + n % 26);
}

// Collects the codes of the words listed for an empty query, up to kPersonalWordsMax, as a set so
// that comparisons ignore order.
std::set<std::string> personalCodes(DesktopCandidates& candidates) {
  std::set<std::string> codes;
  for (const DictionaryWord& w : candidates.words("", true, kPersonalWordsMax).first)
    codes.insert(w.code);
  return codes;
}

bool offers(DesktopCandidates& candidates, std::string_view code, std::string_view spelling) {
  const auto list = candidates.suggest(code, Script::cyrillic, true);
  return list &&
         std::find(list->words().begin(), list->words().end(), spelling) != list->words().end();
}

// Runs `body` in a child process and brings back what it wrote to `report`: lines beginning
// with "FAIL " are failures, the others figures.
std::vector<std::string> InChild(const std::function<void(std::ostream& report)>& body) {
  int pipe[2];
  // Without a pipe nothing can come back, so the failure is reported without forking.
  if (::pipe(pipe) != 0) return {"FAIL no pipe"};
  const pid_t pid = ::fork();
  // In the child the report goes out in one write, and _exit ends the process without running exit
  // handlers inherited from the parent.
  if (pid == 0) {
    ::close(pipe[0]);
    std::ostringstream report;
    body(report);
    const std::string text = report.str();
    // A failed write ends the child with status 2, which the parent turns into a failure line.
    if (::write(pipe[1], text.data(), text.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[4096];
  // The pipe is drained before waitpid. A child whose report exceeds the pipe's capacity would
  // otherwise block on its write while the parent waits.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A child killed by a signal or ending with a nonzero status adds one failure line, even when
  // its report looked clean.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lines.push_back("FAIL the child ended badly");
  return lines;
}

class UnstoredChangesTest : public CandidatesTest {
 protected:
  // The store sits in its own folder, which each case removes and rebuilds and the full-disk case
  // mounts over.
  fs::path home() const { return folder() / "breakable"; }
  fs::path storeFile() const { return home() / "defaults.sqlite3"; }

  // What every case checks once writes stop reaching the file: every change the service
  // acknowledged is stored, every one it refused changed nothing, here and after a restart.
  static void saveUntilRefused(const fs::path& file, int saves, std::ostream& report) {
    auto store = std::make_unique<platform::DefaultsStore>(
        file, "kz.test", platform::DefaultsStore::Writing::exclusive);
    auto loaded = DesktopCandidates::load(shippedDictionary(), store.get());
    if (!loaded) {
      report << "FAIL the lists did not load\n";
      return;
    }
    DesktopCandidates& candidates = *loaded.value();
    // Starts from the words already loaded (the one made by makeStore) and adds each code whose
    // save is acknowledged.
    std::set<std::string> expected = personalCodes(candidates);
    int acknowledged = 0;
    for (int n = 0; n < saves; ++n) {
      const std::string code = codeFor("qq", n);
      // Each save is compared at once with the words held, so a refused save that still changed
      // them fails at the save that did it.
      if (candidates.saveWord(word(code), false)) {
        ++acknowledged;
        expected.insert(code);
      }
      if (personalCodes(candidates) != expected) {
        report << "FAIL save " << n << ": the words held differ from those acknowledged\n";
        return;
      }
    }
    // makeStore stored "salem", so this removal is a change that may be refused. Like the import
    // below, it is expected only if acknowledged.
    const bool removed = candidates.removeWord("salem");
    if (removed) expected.erase("salem");
    const bool imported =
        candidates.importPersonalWords(asData(std::string(kHeader) + personalLine("qqimported")));
    if (imported) expected.insert("qqimported");
    if (personalCodes(candidates) != expected) report << "FAIL remove or import\n";

    int learned = 0;
    for (int i = 0; i < 3; ++i) {
      // Each result adds 0 or 1, so learned is 3 only when every commit was acknowledged.
      learned +=
          candidates.learnCommittedWord("зыркқ", "zyrkq", Script::cyrillic, nullptr,
                                        LearningScope::currentScript, NewWordThreshold::three);
    }
    if (learned < 3 && offers(candidates, "zyrkq", "зыркқ"))
      report << "FAIL a typed word that was not stored is offered\n";
    // Ranks before the confirmation, compared below when the confirmation is refused.
    const auto before = candidates.suggest("buul", Script::cyrillic, true)->words();
    const auto list = candidates.suggest("buul", Script::cyrillic, true);
    const bool confirmed =
        candidates.confirm(*list, static_cast<std::ptrdiff_t>(list->words().size()) - 1,
                           LearningScope::currentScript, NewWordThreshold::three);
    const auto after = candidates.suggest("buul", Script::cyrillic, true)->words();

    // The service goes first because it holds the old store's raw pointer, which the next
    // assignment frees.
    loaded.value().reset();
    store = std::make_unique<platform::DefaultsStore>(file, "kz.test",
                                                      platform::DefaultsStore::Writing::exclusive);
    // Loading anew from the file shows what was actually written, unlike the held state checked
    // above.
    auto restarted = DesktopCandidates::load(shippedDictionary(), store.get());
    if (!restarted) {
      report << "FAIL the lists did not load again\n";
      return;
    }
    if (personalCodes(*restarted.value()) != expected)
      report << "FAIL after a restart the words are not those acknowledged\n";
    // The word must be offered after the restart exactly when all three commits were acknowledged.
    if (offers(*restarted.value(), "zyrkq", "зыркқ") != (learned == 3))
      report << "FAIL after a restart the typed word is not as acknowledged\n";
    if (!confirmed && after != before)
      report << "FAIL an unstored confirmation changed the ranks\n";
    if (restarted.value()->suggest("buul", Script::cyrillic, true)->words() != after)
      report << "FAIL after a restart the ranks are not those held before\n";
    // Counts the numbered qq codes that reached the file, leaving out the imported one.
    int stored = 0;
    for (const std::string& code : personalCodes(*restarted.value()))
      stored += code.starts_with("qq") && code != "qqimported";
    // Every report that gets this far ends with this line; the caller looks for " acknowledged 0 "
    // in it.
    report << "saves " << saves << " acknowledged " << acknowledged << " stored " << stored
           << " removed " << removed << " imported " << imported << " learned " << learned
           << " confirmed " << confirmed << "\n";
  }

  // A store holding one personal word, made by this process.
  void makeStore() {
    fs::create_directories(home());
    // Made by this process before any fork, so the file exists and holds a word before the child
    // breaks it.
    platform::DefaultsStore store(storeFile());
    DesktopCandidates& candidates = start(&store);
    ASSERT_TRUE(candidates.saveWord(word("salem"), false));
  }
};

TEST_F(UnstoredChangesTest, NoChangeIsAcknowledgedThatIsNotStored) {
  const struct {
    const char* name;
    int saves;
    // Breaks the store in the child; false when it could not.
    std::function<bool(const fs::path& file)> breakIt;
    // Whether some saves are expected to be acknowledged before writes stop.
    bool someStored;
  } cases[] = {
      {"a read-only store file", 5,
       [](const fs::path& file) {
         ::chmod(file.c_str(), 0400);
         // For a non-root user the file mode alone refuses writes.
         if (::geteuid() != 0) return true;
         // Root writes any file: the store's owner is an ordinary user.
         for (const auto& entry : fs::directory_iterator(file.parent_path()))
           ::lchown(entry.path().c_str(), kNobody, kNobody);
         ::lchown(file.parent_path().c_str(), kNobody, kNobody);
         // setgid comes before setuid, since once the user is no longer root the group can no
         // longer be changed.
         return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
       },
       false},
      {"a store that did not open", 5,
       [](const fs::path& file) {
         // A directory with the store file's name stands where the file was, so the store cannot
         // open it.
         fs::remove(file);
         fs::create_directory(file);
         return true;
       },
       false},
      // Each save rewrites the whole dictionary, so a small disk fills within the run.
      {"a full disk", 300,
       [](const fs::path& file) {
         const fs::path folder = file.parent_path();
         // The copy goes outside the folder because the tmpfs mounted next hides whatever the
         // folder held.
         const std::string kept = fs::path(folder.parent_path() / "kept").string();
         fs::copy_file(file, kept);
         // The tmpfs is mounted in a new mount namespace, made private first so that only this
         // child sees it. At 192k it is small enough for 300 saves to fill.
         if (::unshare(CLONE_NEWNS) == 0 &&
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
             ::mount("tumarly-test", folder.c_str(), "tmpfs", 0, "size=192k,mode=0700") == 0) {
           // Puts the store back on the empty tmpfs, so the child starts from the same word.
           fs::copy_file(kept, file);
           return true;
         }
         // Without the right to mount, a file-size limit stands in for the disk's end.
         ::signal(SIGXFSZ, SIG_IGN);
         // Leaves 65,536 bytes above the current file size, room for some saves before writes are
         // refused.
         const rlim_t size = fs::file_size(file) + 65536;
         const rlimit limit{size, size};
         return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
       },
       true},
  };
  for (const auto& c : cases) {
    fs::remove_all(home());
    fs::remove_all(folder() / "kept");
    makeStore();
    // The child breaks the store and runs the checks, so lost rights, namespaces and limits end
    // with it and do not reach the next case.
    const std::vector<std::string> report = InChild([&](std::ostream& out) {
      if (!c.breakIt(storeFile())) {
        out << "FAIL the store could not be broken\n";
        return;
      }
      saveUntilRefused(storeFile(), c.saves, out);
    });
    for (const std::string& line : report) {
      EXPECT_FALSE(line.starts_with("FAIL")) << c.name << ": " << line;
      // Figure lines are kept as test properties under the case name.
      if (!line.starts_with("FAIL")) RecordProperty(c.name, line);
    }
    ASSERT_FALSE(report.empty()) << c.name;
    // The spaces around 0 matter: "acknowledged 10 " does not match, so only a line such as
    // "acknowledged 0 stored 0" gives false.
    const bool stored = report.back().find(" acknowledged 0 ") == std::string::npos;
    EXPECT_EQ(stored, c.someStored) << c.name << ": " << report.back();
  }
}

// Two processes of one user on one store: the one that holds the lock stores its changes; the
// other acknowledges none until it takes the lock over, and then first reads what the first
// stored. No acknowledged save is lost.
TEST_F(UnstoredChangesTest, TwoProcessesOnOneStoreLoseNoAcknowledgedSave) {
  constexpr int kSaves = 100;
  fs::create_directories(home());
  // ready is sent after the child loads, done after its saves, and leave lets it exit and release
  // the store.
  int ready[2], done[2], leave[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  ASSERT_EQ(::pipe(leave), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    platform::DefaultsStore store(storeFile(), "kz.test",
                                  platform::DefaultsStore::Writing::exclusive);
    auto loaded = DesktopCandidates::load(shippedDictionary(), &store);
    // The byte is 1 only if the child both became the writer and loaded the lists.
    char byte = store.isWriter() && loaded ? 1 : 0;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
    int acknowledged = 0;
    for (int n = 0; loaded && n < 2 * kSaves; ++n)
      acknowledged += loaded.value()->saveWord(word(codeFor("aa", n)), false);
    byte = acknowledged == 2 * kSaves ? 1 : 0;
    if (::write(done[1], &byte, 1) != 1) ::_exit(3);
    // The child holds the store here while the parent tries its own saves.
    if (::read(leave[0], &byte, 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  char byte = 0;
  // Waiting for ready makes sure the child holds the lock before this process opens the store.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1) << "the first process did not become the writer";

  platform::DefaultsStore store(storeFile(), "kz.test",
                                platform::DefaultsStore::Writing::exclusive);
  DesktopCandidates& second = start(&store);
  EXPECT_FALSE(store.isWriter());
  std::set<std::string> acknowledged;
  // Codes "bbaaa" to "bbadv", all expected to be refused.
  for (int n = 0; n < kSaves; ++n) {
    const std::string code = codeFor("bb", n);
    if (second.saveWord(word(code), false)) acknowledged.insert(code);
  }
  EXPECT_TRUE(acknowledged.empty()) << "saves acknowledged while another process writes";
  // Learning is refused too while the other process writes.
  EXPECT_TRUE(second.learnCommittedWord("зыркқ", "zyrkq", Script::cyrillic, nullptr,
                                        LearningScope::currentScript,
                                        NewWordThreshold::three) == false);
  ASSERT_EQ(::read(done[0], &byte, 1), 1);
  EXPECT_EQ(byte, 1) << "the first process's saves were refused";
  byte = 1;
  ASSERT_EQ(::write(leave[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(first, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Codes from "bbadw" on; these saves take the lock over and should all be acknowledged.
  for (int n = kSaves; n < 2 * kSaves; ++n) {
    const std::string code = codeFor("bb", n);
    if (second.saveWord(word(code), false)) acknowledged.insert(code);
  }
  EXPECT_EQ(acknowledged.size(), static_cast<std::size_t>(kSaves)) << "once the lock was free";
  EXPECT_TRUE(store.isWriter());

  // A separate store and service read the file afresh, as a restart would.
  platform::DefaultsStore reader(storeFile());
  DesktopCandidates& restarted = start(&reader);
  const std::set<std::string> stored = personalCodes(restarted);
  std::size_t lost = 0;
  // Every one of the child's 2 * kSaves codes must be stored, and so must every code this process
  // had acknowledged.
  for (int n = 0; n < 2 * kSaves; ++n) lost += stored.count(codeFor("aa", n)) == 0;
  for (const std::string& code : acknowledged) lost += stored.count(code) == 0;
  EXPECT_EQ(lost, 0u) << "acknowledged saves lost";
  // The total must match exactly, so none of the refused "bb" codes reached the file.
  EXPECT_EQ(stored.size(), 2 * kSaves + acknowledged.size()) << "nothing unacknowledged stored";
  // The 4 * kSaves attempts are 2 * kSaves by each process.
  RecordProperty("saves", 4 * kSaves);
  RecordProperty("acknowledged", static_cast<int>(2 * kSaves + acknowledged.size()));
  RecordProperty("lost", static_cast<int>(lost));
}

}  // namespace
}  // namespace tumarly::testing
