#include "platform/defaults/DefaultsStore.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>

#include "platform/bundle/Bundle.h"
#include "platform/bundle/BundleIdentifiers.h"
#include "platform/journal/Journal.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Marks a database as ours, so that another program's file is taken for the wrong shape.
constexpr int kApplicationId = 0x546d4466;
constexpr int kSchemaVersion = 1;
// How long a write waits for another process's write to finish.
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kFileExtension = ".sqlite3";
constexpr const char* kSchema =
    "CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

using Rows = DefaultsSnapshot::Rows;

DefaultsStatus StatusOf(int code) {
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return DefaultsStatus::ok;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return DefaultsStatus::readOnly;
    case SQLITE_FULL:
      return DefaultsStatus::full;
    default:
      return DefaultsStatus::failed;
  }
}

bool IsCorruption(int code) {
  return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

// Closes its statement when the scope ends.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(handle); }
};

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** out) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
}

// Runs one statement to its end; the text of its single result, when it has one.
int RunScalar(sqlite3* db, const char* sql, std::string* result = nullptr) {
  Statement statement;
  int code = sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr);
  if (code != SQLITE_OK) return code;
  while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    if (result != nullptr && result->empty()) {
      const unsigned char* text = sqlite3_column_text(statement.handle, 0);
      if (text != nullptr) *result = reinterpret_cast<const char*>(text);
    }
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::optional<DefaultsValue> ReadColumn(sqlite3_stmt* row, int kindColumn, int valueColumn) {
  const int kind = sqlite3_column_int(row, kindColumn);
  const int type = sqlite3_column_type(row, valueColumn);
  switch (static_cast<DefaultsValue::Kind>(kind)) {
    case DefaultsValue::Kind::boolean:
      if (type != SQLITE_INTEGER) return std::nullopt;
      return DefaultsValue(sqlite3_column_int64(row, valueColumn) != 0);
    case DefaultsValue::Kind::integer:
      if (type != SQLITE_INTEGER) return std::nullopt;
      return DefaultsValue(static_cast<std::int64_t>(sqlite3_column_int64(row, valueColumn)));
    case DefaultsValue::Kind::real:
      if (type != SQLITE_FLOAT) return std::nullopt;
      return DefaultsValue(sqlite3_column_double(row, valueColumn));
    case DefaultsValue::Kind::date:
      if (type != SQLITE_INTEGER) return std::nullopt;
      return DefaultsValue(DefaultsDate(std::chrono::duration_cast<DefaultsDate::duration>(
          std::chrono::nanoseconds(sqlite3_column_int64(row, valueColumn)))));
    case DefaultsValue::Kind::string: {
      if (type != SQLITE_TEXT) return std::nullopt;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, valueColumn));
      return DefaultsValue(std::string(text, sqlite3_column_bytes(row, valueColumn)));
    }
    case DefaultsValue::Kind::data:
    case DefaultsValue::Kind::dictionary:
    case DefaultsValue::Kind::array: {
      if (type != SQLITE_BLOB) return std::nullopt;
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, valueColumn));
      const std::string_view blob(bytes, sqlite3_column_bytes(row, valueColumn));
      if (kind == static_cast<int>(DefaultsValue::Kind::data)) return DefaultsValue::data(blob);
      std::optional<DefaultsValue> value = defaults_encoding::decode(blob);
      if (!value || static_cast<int>(value->kind()) != kind) return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

int BindValue(sqlite3_stmt* statement, int column, const DefaultsValue& value) {
  switch (value.kind()) {
    case DefaultsValue::Kind::boolean:
      return sqlite3_bind_int(statement, column, *value.boolean() ? 1 : 0);
    case DefaultsValue::Kind::integer:
      return sqlite3_bind_int64(statement, column, *value.integer());
    case DefaultsValue::Kind::real:
      return sqlite3_bind_double(statement, column, *value.real());
    case DefaultsValue::Kind::date:
      return sqlite3_bind_int64(
          statement, column,
          std::chrono::duration_cast<std::chrono::nanoseconds>(value.date()->time_since_epoch())
              .count());
    case DefaultsValue::Kind::string:
      return sqlite3_bind_text64(statement, column, value.string()->data(), value.string()->size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    case DefaultsValue::Kind::data:
      // A zero-length blob must stay a blob, never NULL.
      return sqlite3_bind_blob64(
          statement, column,
          value.data()->empty() ? static_cast<const void*>("") : value.data()->data(),
          value.data()->size(), SQLITE_TRANSIENT);
    case DefaultsValue::Kind::dictionary:
    case DefaultsValue::Kind::array: {
      const std::string bytes = defaults_encoding::encode(value);
      return sqlite3_bind_blob64(statement, column, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
  }
  return SQLITE_MISUSE;
}

// "file:" and the path with every byte but unreserved ones and "/" percent-encoded.
std::string ImmutableUri(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri + "?immutable=1";
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Two bytes of "<file>.lock" carry the store's locks, as open-file-description locks: held
// per open of the file, so two store objects of one process exclude each other as two
// processes do, and released by the kernel when the holder ends however it ends.
constexpr off_t kOpeningByte = 0;  // while a store is opened: two processes never both move a
                                   // corrupt file aside (the second would move the first
                                   // one's fresh store)
constexpr off_t kWritingByte = 1;  // for an exclusive writer's life

bool LockByte(int fd, off_t byte, bool wait) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int result;
  while ((result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

void UnlockByte(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

bool WritableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// Why an opened file or folder may not be used, or nothing. It must be the user's own; what
// others may do with it is taken away, and one that others could still write is refused.
std::optional<std::string> CheckOwnAndTighten(int fd, const struct stat& info, mode_t keep,
                                              const fs::path& path) {
  if (info.st_uid != ::geteuid())
    return Quoted(path) + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  const mode_t mode = info.st_mode & 07777;
  if ((mode & ~keep) == 0) return std::nullopt;
  if (::fchmod(fd, mode & keep) != 0 && WritableByOthers(mode))
    return Quoted(path) +
           " can be written by others and its mode cannot be changed: " + ErrnoText(errno);
  return std::nullopt;
}

// Why an existing file of the store may not be used, or nothing; a file that is not there is
// fine (SQLite or the store makes it). Never follows a symbolic link.
std::optional<std::string> CheckFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return std::nullopt;
    if (error == ELOOP) return Quoted(path) + " is a symbolic link";
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && info.st_uid != ::geteuid())
      return Quoted(path) + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    return Quoted(path) + " cannot be opened: " + ErrnoText(error);
  }
  struct stat info {};
  std::optional<std::string> problem;
  if (::fstat(fd, &info) != 0) {
    problem = Quoted(path) + " cannot be examined: " + ErrnoText(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = Quoted(path) + " is a folder, not a file";
  } else if (!S_ISREG(info.st_mode)) {
    problem = Quoted(path) + " is not a regular file";
  } else {
    problem = CheckOwnAndTighten(fd, info, S_IRUSR | S_IWUSR, path);
  }
  ::close(fd);
  return problem;
}

// Makes the folder when it is missing (mode 0700); why it may not be used, or nothing.
std::optional<std::string> PrepareFolder(const fs::path& folder) {
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(folder, error)) && !fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) return "its folder " + Quoted(folder) + " cannot be made: " + error.message();
    ::chmod(folder.c_str(), 0700);
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "its folder " + Quoted(folder) + " cannot be opened: " + ErrnoText(errno);
  struct stat info {};
  std::optional<std::string> problem;
  if (::fstat(fd, &info) != 0)
    problem = Quoted(folder) + " cannot be examined: " + ErrnoText(errno);
  else
    problem = CheckOwnAndTighten(fd, info, S_IRWXU, folder);
  ::close(fd);
  if (problem) return "its folder " + *problem;
  return std::nullopt;
}

// What the folder's monitor has reported. Its signal handler holds a share, so a report that
// is being delivered while the store goes away touches nothing freed.
struct FolderReports {
  std::string folder;
  // Set by every report; the store takes it before asking SQLite.
  std::atomic<bool> changed{true};
  // The folder itself was removed or moved away: until it is back, no change in it would be
  // reported, so every reading asks.
  std::atomic<bool> gone{false};
};

void OnFolderEvent(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer data) {
  FolderReports& reports = **static_cast<std::shared_ptr<FolderReports>*>(data);
  const char* path = file != nullptr ? g_file_peek_path(file) : nullptr;
  if (path != nullptr && reports.folder == path) {
    switch (event) {
      case G_FILE_MONITOR_EVENT_DELETED:
      case G_FILE_MONITOR_EVENT_MOVED_OUT:
      case G_FILE_MONITOR_EVENT_RENAMED:
      case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
      case G_FILE_MONITOR_EVENT_UNMOUNTED:
        reports.gone = true;
        break;
      case G_FILE_MONITOR_EVENT_CREATED:
      case G_FILE_MONITOR_EVENT_MOVED_IN:
        reports.gone = false;
        break;
      default:
        break;
    }
  }
  reports.changed = true;
}

// Watches the store's folder through the calling thread's GLib main context.
class FolderWatch {
 public:
  static std::unique_ptr<FolderWatch> start(const fs::path& folder, std::string* why) {
    GFile* directory = g_file_new_for_path(folder.c_str());
    GError* error = nullptr;
    GFileMonitor* monitor =
        g_file_monitor_directory(directory, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    g_object_unref(directory);
    if (monitor == nullptr) {
      *why = error != nullptr ? error->message : "no monitor";
      g_clear_error(&error);
      return nullptr;
    }
    // A change soon after another is reported at once too, not held back for a moment.
    g_file_monitor_set_rate_limit(monitor, 0);
    auto reports = std::make_shared<FolderReports>();
    reports->folder = folder.string();
    g_signal_connect_data(
        monitor, "changed", G_CALLBACK(OnFolderEvent), new std::shared_ptr<FolderReports>(reports),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<FolderReports>*>(data); },
        GConnectFlags(0));
    return std::unique_ptr<FolderWatch>(new FolderWatch(monitor, std::move(reports)));
  }

  ~FolderWatch() {
    g_file_monitor_cancel(monitor_);
    g_object_unref(monitor_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether the folder may have changed since the last call.
  bool takeChange() { return reports_->changed.exchange(false) || reports_->gone; }
  // A reading that failed asks again next time.
  void keepChange() { reports_->changed = true; }

 private:
  FolderWatch(GFileMonitor* monitor, std::shared_ptr<FolderReports> reports)
      : monitor_(monitor), reports_(std::move(reports)) {}
  GFileMonitor* monitor_;
  std::shared_ptr<FolderReports> reports_;
};

}  // namespace

const char* describe(DefaultsStatus status) {
  switch (status) {
    case DefaultsStatus::ok:
      return "saved";
    case DefaultsStatus::readOnly:
      return "read-only";
    case DefaultsStatus::full:
      return "disk full";
    case DefaultsStatus::unavailable:
      return "store unavailable";
    case DefaultsStatus::failed:
      return "write failed";
    case DefaultsStatus::inMemory:
      return "kept in memory only";
  }
  return "unknown";
}

// --- DefaultsSnapshot ---------------------------------------------------------------------

const DefaultsValue* DefaultsSnapshot::find(std::string_view key) const {
  const auto found = rows_->find(key);
  return found == rows_->end() ? nullptr : found->second.get();
}

std::optional<DefaultsValue> DefaultsSnapshot::object(std::string_view key) const {
  const DefaultsValue* value = find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

namespace {
template <class T>
std::optional<T> Typed(const DefaultsValue* value) {
  if (value == nullptr) return std::nullopt;
  const T* typed = value->get<T>();
  if (typed == nullptr) return std::nullopt;
  return *typed;
}
}  // namespace

std::optional<std::string> DefaultsSnapshot::string(std::string_view key) const {
  return Typed<std::string>(find(key));
}
std::optional<DefaultsData> DefaultsSnapshot::data(std::string_view key) const {
  return Typed<DefaultsData>(find(key));
}
std::optional<DefaultsDate> DefaultsSnapshot::date(std::string_view key) const {
  return Typed<DefaultsDate>(find(key));
}
std::optional<DefaultsDictionary> DefaultsSnapshot::dictionary(std::string_view key) const {
  return Typed<DefaultsDictionary>(find(key));
}
std::optional<DefaultsArray> DefaultsSnapshot::array(std::string_view key) const {
  return Typed<DefaultsArray>(find(key));
}
std::int64_t DefaultsSnapshot::integer(std::string_view key) const {
  return Typed<std::int64_t>(find(key)).value_or(0);
}
double DefaultsSnapshot::real(std::string_view key) const {
  return Typed<double>(find(key)).value_or(0.0);
}
bool DefaultsSnapshot::boolean(std::string_view key) const {
  return Typed<bool>(find(key)).value_or(false);
}

std::vector<std::string> DefaultsSnapshot::keys() const {
  std::vector<std::string> keys;
  keys.reserve(rows_->size());
  for (const auto& row : *rows_) keys.push_back(row.first);
  return keys;
}

// --- DefaultsStore ------------------------------------------------------------------------

struct DefaultsStore::Impl {
  fs::path file;
  std::string subsystem;
  Writing writing = Writing::shared;
  bool memory = false;
  bool readOnly = false;
  std::optional<fs::path> movedAside;
  std::string problem;

  mutable std::mutex mutex;
  sqlite3* db = nullptr;
  sqlite3_stmt* version = nullptr;
  sqlite3_stmt* selectAll = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  mutable std::shared_ptr<const Rows> rows = std::make_shared<const Rows>();
  mutable std::int64_t seenVersion = -1;
  // Once set, a reading asks SQLite only after the folder reported a change.
  std::unique_ptr<FolderWatch> watch;
  // The file that is open, to tell when another one was put in its place.
  dev_t openDevice = 0;
  ino_t openInode = 0;

  // The lock file, open for the store's life; an exclusive writer holds its writing byte.
  int lockFd = -1;
  int lockError = 0;
  int createError = 0;  // why a missing file could not be made
  bool writer = false;
  std::uint64_t takeovers = 0;
  // An exclusive store without the lock: its writes, a null value for a removal.
  std::map<std::string, std::shared_ptr<const DefaultsValue>, std::less<>> kept;
  // The rows overlaid with `kept`, made again when either changes.
  mutable std::shared_ptr<const Rows> view;

  ~Impl() {
    watch.reset();
    close();
    if (lockFd >= 0) ::close(lockFd);
  }

  void close() {
    for (sqlite3_stmt* statement : {version, selectAll, upsert, erase}) sqlite3_finalize(statement);
    version = selectAll = upsert = erase = nullptr;
    sqlite3_close_v2(db);
    db = nullptr;
  }

  Journal journal() const { return Journal(subsystem, "defaults"); }

  enum class Opened { ok, corrupt, failed };

  void open() {
    const std::optional<std::string> refused = openChecked();
    if (refused) {
      close();
      if (lockFd >= 0) ::close(lockFd);
      lockFd = -1;
      readOnly = false;
      problem = *refused;
      journal().error("The defaults store " + Quoted(file) +
                      " is not used, so nothing is kept: " + problem + ".");
      return;
    }
    if (readOnly) {
      problem = "it is read-only";
      journal().error("The defaults store " + Quoted(file) +
                      " can only be read, so no change is kept.");
      return;
    }
    writer = writing == Writing::shared || claimLock();
    if (writer) {
      checkpoint();
    } else if (lockFd < 0) {
      problem = "its lock file cannot be opened: " + ErrnoText(lockError);
      journal().error("The defaults store " + Quoted(file) +
                      " cannot be locked for writing, so changes made here are kept in memory "
                      "only: " +
                      problem + ".");
    } else {
      problem = "another process writes it";
      journal().notice("Another process of this user writes the defaults store " + Quoted(file) +
                       "; changes made here are kept in memory only, until that one ends.");
    }
  }

  // Why the store is not used, or nothing once it is open (perhaps only for reading).
  std::optional<std::string> openChecked() {
    if (std::optional<std::string> folderProblem = PrepareFolder(file.parent_path()))
      return folderProblem;
    const fs::path lock = fs::path(file).concat(".lock");
    lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    lockError = lockFd < 0 ? errno : 0;
    if (lockError == ELOOP) return Quoted(lock) + " is a symbolic link";
    if (lockFd >= 0) {
      if (std::optional<std::string> lockProblem = CheckFile(lock)) return lockProblem;
      LockByte(lockFd, kOpeningByte, true);
    }
    std::optional<std::string> problem = openDatabase();
    if (lockFd >= 0) UnlockByte(lockFd, kOpeningByte);
    rememberFile();
    return problem;
  }

  void rememberFile() {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return;
    openDevice = info.st_dev;
    openInode = info.st_ino;
  }

  // Another file was put in place of the open one (a copy moved in, the folder made again):
  // the store reads that one from now on. What it read before stays while none can be opened.
  void reopenIfReplaced() {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return;
    if (info.st_dev == openDevice && info.st_ino == openInode) return;
    close();
    if (lockFd >= 0) LockByte(lockFd, kOpeningByte, true);
    const std::optional<std::string> refused = openDatabase();
    if (lockFd >= 0) UnlockByte(lockFd, kOpeningByte);
    rememberFile();
    seenVersion = -1;
    if (refused) {
      problem = *refused;
      journal().error("Another file was put in place of the defaults store " + Quoted(file) +
                      " and it cannot be used: " + problem + ".");
    } else {
      journal().notice("Another file was put in place of the defaults store " + Quoted(file) +
                       "; it is read from now on.");
    }
  }

  std::optional<std::string> openDatabase() {
    for (const char* suffix : {"", "-wal", "-shm"}) {
      if (std::optional<std::string> fileProblem = CheckFile(fs::path(file).concat(suffix)))
        return fileProblem;
    }
    Opened opened = tryOpen();
    // Without the lock another process may be moving the same file aside at this moment.
    if (opened == Opened::corrupt && lockFd >= 0) {
      close();
      std::error_code error;
      if (!moveAside(error))
        return "it is unreadable and cannot be moved aside: " + error.message();
      opened = tryOpen();
    }
    if (opened == Opened::ok) return std::nullopt;
    if (createError != 0) {
      close();
      return "it cannot be made: " + ErrnoText(createError);
    }
    std::string why = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    if (opened == Opened::corrupt) why = "it is unreadable (" + why + ")";
    close();
    return why;
  }

  Opened tryOpen() {
    readOnly = false;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error))) {
      // The file gets its mode before SQLite sees it; its -wal and -shm files copy it.
      const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      createError = fd < 0 && errno != EEXIST ? errno : 0;
      if (fd >= 0) ::close(fd);
    }
    constexpr int kFlags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | kFlags, nullptr);
    if (code == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      code = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (StatusOf(code) == DefaultsStatus::readOnly &&
        fs::is_regular_file(fs::symlink_status(file, error))) {
      // A folder that cannot be written has no room for the log's shared-memory file, so
      // the file is read as it stands; nothing can change it while the folder stays so.
      close();
      readOnly = true;
      code = sqlite3_open_v2(ImmutableUri(file).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kFlags, nullptr);
      if (code == SQLITE_OK)
        code = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (code != SQLITE_OK) return IsCorruption(code) ? Opened::corrupt : Opened::failed;
    if (sqlite3_db_readonly(db, "main") == 1) readOnly = true;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    std::string check;
    code = RunScalar(db, "PRAGMA quick_check", &check);
    if (IsCorruption(code) || (code == SQLITE_OK && check != "ok")) return Opened::corrupt;
    if (code != SQLITE_OK) return Opened::failed;

    const std::optional<bool> shaped = hasOurShape();
    if (!shaped) return Opened::failed;
    if (!*shaped) {
      std::string objects;
      if (RunScalar(db, "SELECT count(*) FROM sqlite_schema", &objects) != SQLITE_OK)
        return Opened::failed;
      if (objects != "0") return Opened::corrupt;
      if (!readOnly && createSchema() != SQLITE_OK) readOnly = true;
    }
    if (!readOnly) {
      RunScalar(db, "PRAGMA journal_mode=WAL");
      RunScalar(db, "PRAGMA synchronous=NORMAL");
    }
    if (!prepare()) return Opened::failed;
    return Opened::ok;
  }

  // Nothing when the question itself failed.
  std::optional<bool> hasOurShape() {
    std::string id;
    if (RunScalar(db, "PRAGMA application_id", &id) != SQLITE_OK) return std::nullopt;
    if (id != std::to_string(kApplicationId)) return false;
    Statement columns;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('defaults') ORDER BY cid",
                           -1, &columns.handle, nullptr) != SQLITE_OK)
      return std::nullopt;
    std::vector<std::string> names;
    while (sqlite3_step(columns.handle) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(columns.handle, 0);
      names.emplace_back(name == nullptr ? "" : reinterpret_cast<const char*>(name));
    }
    return names == std::vector<std::string>{"key", "kind", "value"};
  }

  int createSchema() {
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kSchema +
                            "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
  }

  bool prepare() {
    if (Prepare(db, "PRAGMA data_version", &version) != SQLITE_OK) return false;
    if (Prepare(db, "SELECT key, kind, value FROM defaults", &selectAll) != SQLITE_OK) return false;
    if (readOnly) return true;
    return Prepare(db,
                   "INSERT INTO defaults(key, kind, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                   &upsert) == SQLITE_OK &&
           Prepare(db, "DELETE FROM defaults WHERE key = ?1", &erase) == SQLITE_OK;
  }

  bool moveAside(std::error_code& error) {
    fs::path aside = fs::path(file).concat(".corrupt-" + TimeStamp());
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n)
      aside = fs::path(file).concat(".corrupt-" + TimeStamp() + "-" + std::to_string(n));
    fs::rename(file, aside, error);
    if (error) return false;
    // A stale log must not be replayed into the fresh store; it belongs with the old file.
    fs::rename(fs::path(file).concat("-wal"), fs::path(aside).concat("-wal"), error);
    fs::remove(fs::path(file).concat("-shm"), error);
    movedAside = aside;
    journal().error("The defaults store " + Quoted(file) + " was unreadable; moved it to " +
                    Quoted(aside) + " and started a fresh store.");
    return true;
  }

  bool claimLock() { return lockFd >= 0 && LockByte(lockFd, kWritingByte, false); }

  // A log left long by a process that was killed is folded into the file and emptied.
  void checkpoint() {
    if (db != nullptr && !readOnly)
      sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }

  // Under the mutex.
  bool claimWriting() {
    if (writer) return true;
    if (memory || db == nullptr || readOnly || !claimLock()) return false;
    writer = true;
    ++takeovers;
    kept.clear();
    view.reset();
    problem.clear();
    seenVersion = -1;
    if (watch) watch->keepChange();
    journal().notice("This process now writes the defaults store " + Quoted(file) +
                     "; what it had kept in memory only is dropped.");
    return true;
  }

  // The rows as this store reads them: the file's, with the writes kept in memory on top.
  std::shared_ptr<const Rows> current() const {
    if (kept.empty()) return rows;
    if (view) return view;
    auto overlaid = std::make_shared<Rows>(*rows);
    for (const auto& [key, value] : kept) {
      if (value)
        (*overlaid)[key] = value;
      else
        overlaid->erase(key);
    }
    view = std::move(overlaid);
    return view;
  }

  // Brings the cached rows up to date when another connection has committed since.
  // Runs under the mutex.
  void refresh() {
    if (watch) {
      if (!watch->takeChange()) return;
      reopenIfReplaced();
    }
    if (db == nullptr) return;
    std::int64_t now = -1;
    if (sqlite3_step(version) == SQLITE_ROW) now = sqlite3_column_int64(version, 0);
    sqlite3_reset(version);
    if (now == seenVersion && now != -1) return;

    auto fresh = std::make_shared<Rows>();
    // One read transaction, so the rows and the version belong together.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
      if (watch) watch->keepChange();
      return;
    }
    if (sqlite3_step(version) == SQLITE_ROW) now = sqlite3_column_int64(version, 0);
    sqlite3_reset(version);
    int code;
    while ((code = sqlite3_step(selectAll)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(selectAll, 0));
      if (key == nullptr) continue;
      std::optional<DefaultsValue> value = ReadColumn(selectAll, 1, 2);
      if (value)
        fresh->emplace(std::string(key, sqlite3_column_bytes(selectAll, 0)),
                       std::make_shared<const DefaultsValue>(std::move(*value)));
    }
    sqlite3_reset(selectAll);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_DONE) {
      if (watch) watch->keepChange();
      return;
    }
    rows = std::move(fresh);
    view.reset();
    seenVersion = now;
  }

  DefaultsStatus write(std::string_view key, const DefaultsValue* value) {
    if (!memory) {
      if (db == nullptr) return DefaultsStatus::unavailable;
      if (readOnly) return DefaultsStatus::readOnly;
      if (!writer) {
        keep(key, value);
        return DefaultsStatus::inMemory;
      }
      const DefaultsStatus status = step(key, value);
      if (status != DefaultsStatus::ok) return status;
      // Another process's commit before ours still shows in data_version, so the next
      // reading reloads everything; patching the copy is enough for our own write.
      refresh();
    }
    patch(key, value);
    return DefaultsStatus::ok;
  }

  // All of the changes or none: one transaction, rolled back at the first failure.
  DefaultsStatus writeAll(const std::vector<DefaultsChange>& changes) {
    if (changes.empty()) return DefaultsStatus::ok;
    if (!memory) {
      if (db == nullptr) return DefaultsStatus::unavailable;
      if (readOnly) return DefaultsStatus::readOnly;
      if (!writer) {
        for (const DefaultsChange& change : changes)
          keep(change.key, change.value ? &*change.value : nullptr);
        return DefaultsStatus::inMemory;
      }
      int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (code != SQLITE_OK) {
        const DefaultsStatus status = StatusOf(code);
        return status == DefaultsStatus::ok ? DefaultsStatus::failed : status;
      }
      for (const DefaultsChange& change : changes) {
        const DefaultsStatus status = step(change.key, change.value ? &*change.value : nullptr);
        if (status != DefaultsStatus::ok) {
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
          return status;
        }
      }
      code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (code != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        const DefaultsStatus status = StatusOf(code);
        return status == DefaultsStatus::ok ? DefaultsStatus::failed : status;
      }
      refresh();
    }
    for (const DefaultsChange& change : changes)
      patch(change.key, change.value ? &*change.value : nullptr);
    return DefaultsStatus::ok;
  }

  // One upsert or delete, inside whatever transaction is open.
  DefaultsStatus step(std::string_view key, const DefaultsValue* value) {
    {
      sqlite3_stmt* statement = value != nullptr ? upsert : erase;
      int code =
          sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      if (code == SQLITE_OK && value != nullptr) {
        code = sqlite3_bind_int(statement, 2, static_cast<int>(value->kind()));
        if (code == SQLITE_OK) code = BindValue(statement, 3, *value);
      }
      if (code == SQLITE_OK) code = sqlite3_step(statement);
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
      if (code != SQLITE_DONE) {
        // A full disk reports SQLITE_FULL; other I/O errors read as failed.
        const DefaultsStatus status = StatusOf(code);
        return status == DefaultsStatus::ok ? DefaultsStatus::failed : status;
      }
    }
    return DefaultsStatus::ok;
  }

  void patch(std::string_view key, const DefaultsValue* value) {
    auto patched = std::make_shared<Rows>(*rows);
    if (value != nullptr)
      (*patched)[std::string(key)] = std::make_shared<const DefaultsValue>(*value);
    else
      patched->erase(std::string(key));
    rows = std::move(patched);
    view.reset();
  }

  // A write this process may not make in the file: kept in memory on top of the file's rows.
  void keep(std::string_view key, const DefaultsValue* value) {
    kept[std::string(key)] =
        value != nullptr ? std::make_shared<const DefaultsValue>(*value) : nullptr;
    view.reset();
  }
};

fs::path DefaultsStore::folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && fs::path(config).is_absolute()) return fs::path(config) / "tumarly";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/") / ".config" / "tumarly";
}

fs::path DefaultsStore::fileFor(std::string_view identifier) {
  return folder() / (std::string(identifier) + kFileExtension);
}

DefaultsStore DefaultsStore::forIdentifier(std::string_view identifier) {
  return DefaultsStore(fileFor(identifier), std::string(identifier), Writing::exclusive);
}

DefaultsStore* DefaultsStore::standard() {
  static const std::unique_ptr<DefaultsStore> store = []() -> std::unique_ptr<DefaultsStore> {
    // Outside a bundle nothing is stored, and no file is made for nothing.
    const std::optional<Bundle>& bundle = Bundle::main();
    if (!bundle) return nullptr;
    const std::string identifier = bundle->identifier().value_or(kBundleIdentifier);
    return std::make_unique<DefaultsStore>(forIdentifier(identifier));
  }();
  return store.get();
}

DefaultsStore::DefaultsStore(const fs::path& file, std::string subsystem, Writing writing)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  impl_->subsystem = std::move(subsystem);
  impl_->writing = writing;
  impl_->open();
}

DefaultsStore DefaultsStore::inMemory() {
  auto impl = std::make_unique<Impl>();
  impl->memory = true;
  impl->writer = true;
  return DefaultsStore(std::move(impl));
}

DefaultsStore::DefaultsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DefaultsStore::DefaultsStore(DefaultsStore&&) noexcept = default;
DefaultsStore& DefaultsStore::operator=(DefaultsStore&&) noexcept = default;
DefaultsStore::~DefaultsStore() = default;

bool DefaultsStore::isOpen() const { return impl_->memory || impl_->db != nullptr; }
bool DefaultsStore::isReadOnly() const { return !impl_->memory && impl_->readOnly; }
const fs::path& DefaultsStore::file() const { return impl_->file; }
const std::optional<fs::path>& DefaultsStore::movedAside() const { return impl_->movedAside; }

std::string DefaultsStore::problem() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->problem;
}

bool DefaultsStore::isWriter() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->writer && (impl_->memory || (impl_->db != nullptr && !impl_->readOnly));
}

bool DefaultsStore::claimWriting() {
  const std::lock_guard lock(impl_->mutex);
  return impl_->claimWriting();
}

std::uint64_t DefaultsStore::takeovers() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->takeovers;
}

bool DefaultsStore::watchFolder() {
  const std::lock_guard lock(impl_->mutex);
  Impl& impl = *impl_;
  if (impl.watch) return true;
  if (impl.memory || impl.db == nullptr) return false;
  std::string why;
  impl.watch = FolderWatch::start(impl.file.parent_path(), &why);
  if (!impl.watch)
    impl.journal().notice("The folder of the defaults store " + Quoted(impl.file) +
                          " cannot be watched, so every reading asks the file: " + why + ".");
  return impl.watch != nullptr;
}

DefaultsSnapshot DefaultsStore::snapshot() const {
  const std::lock_guard lock(impl_->mutex);
  impl_->refresh();
  return DefaultsSnapshot(impl_->current());
}

DefaultsStatus DefaultsStore::set(std::string_view key, const DefaultsValue& value) {
  const std::lock_guard lock(impl_->mutex);
  return impl_->write(key, &value);
}

DefaultsStatus DefaultsStore::remove(std::string_view key) {
  const std::lock_guard lock(impl_->mutex);
  return impl_->write(key, nullptr);
}

DefaultsStatus DefaultsStore::apply(const std::vector<DefaultsChange>& changes) {
  const std::lock_guard lock(impl_->mutex);
  return impl_->writeAll(changes);
}

}  // namespace platform
