#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/DefaultsValue.h"

namespace platform {

// The outcome of one write. Nothing already stored is lost by a failed write.
enum class DefaultsStatus {
  ok,
  readOnly,     // the file or its folder cannot be written
  full,         // the disk is full
  unavailable,  // the store could not be opened at all
  failed,       // any other SQLite failure
  inMemory,     // another process writes the file: kept in this store's memory only
};

// A few words for the journal: "read-only", "disk full"...
const char* describe(DefaultsStatus status);

// One key's new value in a batch of writes; no value removes the key.
struct DefaultsChange {
  std::string key;
  std::optional<DefaultsValue> value;
};

// One consistent view of every key, taken at one moment; reading it touches no file.
// The readings follow the desktop defaults store: a value of another kind counts as absent.
class DefaultsSnapshot {
 public:
  using Rows = std::map<std::string, std::shared_ptr<const DefaultsValue>, std::less<>>;

  DefaultsSnapshot() : rows_(std::make_shared<const Rows>()) {}
  explicit DefaultsSnapshot(std::shared_ptr<const Rows> rows) : rows_(std::move(rows)) {}

  // The value of any kind, without copying; null when absent.
  const DefaultsValue* find(std::string_view key) const;

  std::optional<DefaultsValue> object(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<DefaultsData> data(std::string_view key) const;
  std::optional<DefaultsDate> date(std::string_view key) const;
  std::optional<DefaultsDictionary> dictionary(std::string_view key) const;
  std::optional<DefaultsArray> array(std::string_view key) const;
  // Absent or of another kind reads as 0, 0.0 and false.
  std::int64_t integer(std::string_view key) const;
  double real(std::string_view key) const;
  bool boolean(std::string_view key) const;

  std::vector<std::string> keys() const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

 private:
  std::shared_ptr<const Rows> rows_;
};

// The defaults store: one SQLite file per bundle identifier, one typed row per key, every
// set or remove its own transaction. A second store object or process on the same file sees
// a write once it has committed: each reading first asks SQLite whether another connection
// committed since the cached copy was read, so a reading that finds nothing new is cheap
// (and, once the store watches its folder, asks nothing of the file).
//
// A file that is not a database of this shape is moved aside as "<name>.corrupt-<time>",
// logged to the journal, and a fresh store is started. A folder or file that cannot be
// written leaves the stored values readable and makes every write report readOnly.
// The folder and the files must be the user's own: their modes lose every bit for others,
// and a folder or file of another user, one that others may write, or a symbolic link in
// place of a file is not used at all (the store reads empty and keeps nothing). Every reason
// a store is not used, or only read, is logged to the journal once, with the file's path.
// Safe to use from several threads.
class DefaultsStore {
 public:
  // Who writes the file.
  enum class Writing {
    // Every store object writes; SQLite orders the writes key by key.
    shared,
    // One store object of the user writes, holding an exclusive lock for its life. Another
    // keeps its writes in memory (they read back, and report inMemory) until it claims
    // the lock after the holder let it go.
    exclusive,
  };

  // The file of a bundle identifier: $XDG_CONFIG_HOME/tumarly/<identifier>.sqlite3, with
  // ~/.config when XDG_CONFIG_HOME is unset or not absolute.
  static std::filesystem::path folder();
  static std::filesystem::path fileFor(std::string_view identifier);

  // Opens (or creates, mode 0600 in a folder of mode 0700) the store of an identifier, to be
  // written by one process of the user at a time.
  static DefaultsStore forIdentifier(std::string_view identifier);
  // The process's one store for the main bundle's identifier (the build's identifier when the
  // bundle names none), opened on first use; null outside a bundle. Every reader in the program
  // shares it, so one cache serves them all.
  static DefaultsStore* standard();
  // Opens a store at an explicit file; `subsystem` names it in the journal.
  explicit DefaultsStore(const std::filesystem::path& file, std::string subsystem = "tumarly",
                         Writing writing = Writing::shared);
  // A store held in memory only, for tests and previews.
  static DefaultsStore inMemory();

  DefaultsStore(DefaultsStore&&) noexcept;
  DefaultsStore& operator=(DefaultsStore&&) noexcept;
  ~DefaultsStore();

  // Whether the file could be opened; a store that is not open reads empty and every write
  // reports unavailable.
  bool isOpen() const;
  bool isReadOnly() const;
  // The file, or empty for an in-memory store.
  const std::filesystem::path& file() const;
  // Where a corrupt file was moved when this store was opened, if it was.
  const std::optional<std::filesystem::path>& movedAside() const;
  // Why the file is not used, or only read; empty when it is open for writing.
  std::string problem() const;

  // Whether a write now reaches the file (or, in memory, the store): open, not read-only,
  // and, for an exclusive store, holding the lock.
  bool isWriter() const;
  // An exclusive store without the lock takes it when its holder has let it go, and drops
  // what it kept in memory: from then on it reads what the file holds. Whether this store
  // writes the file afterwards.
  bool claimWriting();
  // How many times this store took the lock over from another process. Whoever keeps stored
  // values in memory reads them again when this changes, before writing any back.
  std::uint64_t takeovers() const;

  // From now on a reading asks SQLite whether another connection committed only after the
  // store's folder reported a change, so one that finds nothing new touches no file. The
  // reports come through the calling thread's GLib main context, which must be iterated (the
  // program's Qt loop dispatches GLib's default one); a change is seen once its report was
  // dispatched. A file put in place of the store's is read from then on. While the folder is
  // away, every reading asks. Whether the folder is watched; a store that is not open, or
  // held in memory, has nothing to watch.
  bool watchFolder();

  // Every key as committed now (for a watching store: as reported by the folder).
  DefaultsSnapshot snapshot() const;

  std::optional<DefaultsValue> object(std::string_view key) const { return snapshot().object(key); }
  std::optional<std::string> string(std::string_view key) const { return snapshot().string(key); }
  std::optional<DefaultsData> data(std::string_view key) const { return snapshot().data(key); }
  std::optional<DefaultsDate> date(std::string_view key) const { return snapshot().date(key); }
  std::optional<DefaultsDictionary> dictionary(std::string_view key) const {
    return snapshot().dictionary(key);
  }
  std::optional<DefaultsArray> array(std::string_view key) const { return snapshot().array(key); }
  std::int64_t integer(std::string_view key) const { return snapshot().integer(key); }
  double real(std::string_view key) const { return snapshot().real(key); }
  bool boolean(std::string_view key) const { return snapshot().boolean(key); }

  DefaultsStatus set(std::string_view key, const DefaultsValue& value);
  DefaultsStatus setBoolean(std::string_view key, bool value) { return set(key, value); }
  DefaultsStatus setInteger(std::string_view key, std::int64_t value) { return set(key, value); }
  DefaultsStatus setReal(std::string_view key, double value) { return set(key, value); }
  DefaultsStatus setString(std::string_view key, std::string_view value) {
    return set(key, DefaultsValue(value));
  }
  DefaultsStatus setData(std::string_view key, std::string_view bytes) {
    return set(key, DefaultsValue::data(bytes));
  }
  DefaultsStatus setData(std::string_view key, DefaultsData bytes) {
    return set(key, DefaultsValue(std::move(bytes)));
  }
  DefaultsStatus remove(std::string_view key);
  // Every change in one transaction: a reader sees all of them or none, and a failure
  // leaves every key as it was.
  DefaultsStatus apply(const std::vector<DefaultsChange>& changes);

 private:
  struct Impl;
  explicit DefaultsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
