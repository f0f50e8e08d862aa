#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DefaultsValue.h"

namespace platform {

// The outcome of one write. Nothing already stored is lost by a failed write.
enum class DefaultsStatus {
  ok,
  readOnly,     // the file or its folder cannot be written
  full,         // the disk is full
  unavailable,  // the store could not be opened at all
  failed,       // any other SQLite failure
};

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
// committed since the cached copy was read, so a reading that finds nothing new is cheap.
//
// A file that is not a database of this shape is moved aside as "<name>.corrupt-<time>",
// logged to the journal, and a fresh store is started. A folder or file that cannot be
// written leaves the stored values readable and makes every write report readOnly.
// Safe to use from several threads.
class DefaultsStore {
 public:
  // The file of a bundle identifier: $XDG_CONFIG_HOME/tumarly/<identifier>.sqlite3, with
  // ~/.config when XDG_CONFIG_HOME is unset or not absolute.
  static std::filesystem::path folder();
  static std::filesystem::path fileFor(std::string_view identifier);

  // Opens (or creates, mode 0600 in a folder of mode 0700) the store of an identifier.
  static DefaultsStore forIdentifier(std::string_view identifier);
  // The process's one store for the main bundle's identifier (the build's identifier when the
  // bundle names none), opened on first use; null outside a bundle. Every reader in the program
  // shares it, so one cache serves them all.
  static DefaultsStore* standard();
  // Opens a store at an explicit file; `subsystem` names it in the journal.
  explicit DefaultsStore(const std::filesystem::path& file, std::string subsystem = "tumarly");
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

  // Every key as committed now.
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
