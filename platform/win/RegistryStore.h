#pragma once
// Internal: the registry hives as SQLite databases, one file per hive, so that a write
// touches only the rows it changes (one transaction each) whatever the hive's size, and
// SQLite's locking keeps writers of several processes apart (write-ahead log: readers never
// wait for a writer). Key and value names are rows, never paths.
//
// Keys are rows (id, parent, name, folded name); the hive's root is key 0 and has no row.
// Values are rows (key, name, folded name, order of first set, type, data). Names match by
// their case-folded form. A file that is not a hive database gives ERROR_BADDB and is never
// written; a hive this user cannot write is read as it stands on disk. A new hive is made
// whole in a file of its own and then linked under the hive's name, so that processes making
// it at once all use the one placed first and none sees it half made.
//
// An older hive kept as JSON ("<hive>.json" beside the database) is taken over into the
// database when the database does not exist yet; the JSON file is left as it is.
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qx::win::detail {

struct StoredValue {
  QString name;
  DWORD type = 0;
  QByteArray data;
};

// An error of the store, as the registry call's result.
struct HiveError {
  LSTATUS status;
};

class Hive {
 public:
  using KeyId = qint64;
  static constexpr KeyId kRoot = 0;

  // The hive of the file for reading (nullopt-like empty result: the file does not exist, so
  // the hive reads as empty) or for writing (the file and its folder are made as needed).
  // Throws HiveError.
  static Hive* open(const QString& file, bool forWriting);

  // Runs `f` in one transaction: a snapshot for reads, an immediate (writing) one for writes,
  // committed when `f` returns and rolled back when it throws.
  template <class F>
  auto read(F&& f) {
    Transaction t(*this, false);
    auto result = f();
    t.commit();
    return result;
  }
  template <class F>
  auto write(F&& f) {
    Transaction t(*this, true);
    auto result = f();
    t.commit();
    return result;
  }

  // The key at the path below `base`; nullopt when a level is missing.
  std::optional<KeyId> findKey(KeyId base, const QStringList& path);
  // The key at the path, made with every missing level; `created` is set when one was made.
  KeyId createPath(KeyId base, const QStringList& path, bool* created);

  std::optional<StoredValue> value(KeyId key, const QString& name);
  void setValue(KeyId key, const QString& name, DWORD type, const QByteArray& data);
  bool removeValue(KeyId key, const QString& name);

  // Subkeys in case-insensitive name order, values in the order first set.
  std::optional<QString> subkeyAt(KeyId key, DWORD index);
  std::optional<StoredValue> valueAt(KeyId key, DWORD index);
  bool hasSubkeys(KeyId key);
  bool hasValues(KeyId key);

  // Removes the key with its values (it must have no subkeys).
  void removeKey(KeyId key);
  // Removes everything below the key and its values; the key itself too unless `keepKey`.
  void removeTree(KeyId key, bool keepKey);

  // Moves the write-ahead log of every hive this process wrote into its file and empties the
  // log, where no other connection is in the way (it never waits). The hives stay open, so
  // SQLite's own checkpoint at the last close never comes; without this the log of every write
  // ever made would be read again by each later process's first open.
  static void checkpointWritten();

  ~Hive();

 private:
  class Transaction {
   public:
    Transaction(Hive& hive, bool writing);
    ~Transaction();
    void commit();

   private:
    Hive& hive_;
    bool open_ = true;
  };

  Hive(sqlite3* db, QString file, bool writable);
  sqlite3_stmt* statement(int which);
  [[noreturn]] void fail(int code, bool writing) const;
  void exec(const char* sql, bool writing);

  // The hive's state for the enumeration caches: other connections' commits and our own.
  qint64 version();
  template <class T>
  struct ListCache {
    KeyId key = -1;
    qint64 version = -1;
    std::vector<T> items;
  };

  sqlite3* db_;
  QString file_;
  qint64 ownWrites_ = 0;
  ListCache<QString> subkeys_;
  ListCache<StoredValue> values_;
  bool writable_;
  bool writing_ = false;  // inside a write transaction
  quint64 device_ = 0;
  quint64 inode_ = 0;
  sqlite3_stmt* statements_[16] = {};

  friend class HiveFiles;
};

}  // namespace qx::win::detail
