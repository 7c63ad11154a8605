#include "platform/win/RegistryStore.h"

#include "platform/win/RegistryHive.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::win::detail {
namespace {

constexpr int kFormatVersion = 1;
// How long a statement waits for another connection's lock, and the step of the waits the
// store makes itself.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kBusyRetryMs = 10;

const char* const kSchema =
    "CREATE TABLE qxregistry(version INTEGER NOT NULL);"
    "INSERT INTO qxregistry(version) VALUES(1);"
    "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
    " folded TEXT NOT NULL, UNIQUE(parent, folded));"
    "CREATE TABLE vals(key INTEGER NOT NULL, folded TEXT NOT NULL, name TEXT NOT NULL,"
    " seq INTEGER NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)) WITHOUT ROWID;"
    "CREATE INDEX vals_order ON vals(key, seq);";

enum Statement {
  kFindKey,
  kInsertKey,
  kFindValue,
  kSetValue,
  kRemoveValue,
  kSubkeyNames,
  kValuesInOrder,
  kHasSubkeys,
  kHasValues,
  kRemoveKeyValues,
  kRemoveKeyRow,
  kRemoveTreeValues,
  kRemoveTreeKeys,
  kDataVersion,
  kStatementCount
};

const char* const kStatements[kStatementCount] = {
    "SELECT id FROM keys WHERE parent=?1 AND folded=?2",
    "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)",
    "SELECT name, type, data FROM vals WHERE key=?1 AND folded=?2",
    "INSERT INTO vals(key, folded, name, seq, type, data)"
    " VALUES(?1, ?2, ?3, (SELECT IFNULL(MAX(seq), 0) + 1 FROM vals WHERE key=?1), ?4, ?5)"
    " ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type, data=excluded.data",
    "DELETE FROM vals WHERE key=?1 AND folded=?2",
    "SELECT name FROM keys WHERE parent=?1 ORDER BY folded",
    "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY seq",
    "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1",
    "SELECT 1 FROM vals WHERE key=?1 LIMIT 1",
    "DELETE FROM vals WHERE key=?1",
    "DELETE FROM keys WHERE id=?1",
    // UNION rather than UNION ALL: each key once, and a walk that ends whatever the rows say.
    "WITH RECURSIVE below(id) AS (SELECT ?1 UNION SELECT k.id FROM keys k JOIN below ON k.parent=below.id)"
    " DELETE FROM vals WHERE key IN below",
    "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent=?1"
    " UNION SELECT k.id FROM keys k JOIN below ON k.parent=below.id)"
    " DELETE FROM keys WHERE id IN below OR (id=?1 AND ?2=0)",
    "PRAGMA data_version",
};

QByteArray folded(const QString& name) { return name.toCaseFolded().toUtf8(); }

QString textColumn(sqlite3_stmt* s, int column) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                           sqlite3_column_bytes(s, column));
}

StoredValue valueColumns(sqlite3_stmt* s) {
  StoredValue v;
  v.name = textColumn(s, 0);
  v.type = DWORD(sqlite3_column_int64(s, 1));
  v.data = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 2)), sqlite3_column_bytes(s, 2));
  return v;
}

// A hive file is read as outside input: SQL may not write its schema, and its schema's views
// and triggers may call no function with side effects.
void harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// Resets a statement when the step that used it is done.
struct Step {
  sqlite3_stmt* s;
  ~Step() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

// The open hives of the process by file (callers hold the registry's lock). Never destroyed:
// teardowns that run from the exit handlers still read and write keys.
class HiveFiles {
 public:
  static HiveFiles& instance() {
    static HiveFiles* files = new HiveFiles;
    return *files;
  }

  Hive* open(const QString& file, bool forWriting) {
    struct stat st {};
    const QByteArray path = QFile::encodeName(file);
    const bool exists = ::stat(path.constData(), &st) == 0;
    auto it = open_.find(file);
    if (it != open_.end()) {
      Hive* hive = it.value().get();
      if (!exists && !forWriting && hive->inode_ == 0) return hive;  // the copy of an older hive
      // The same file as before (not replaced or removed behind our back), and writable when
      // a write needs it.
      if (exists && hive->device_ == quint64(st.st_dev) && hive->inode_ == quint64(st.st_ino) &&
          (!forWriting || hive->writable_))
        return hive;
      open_.erase(it);
    }
    const QString legacy = legacyFile(file);
    if (!exists && !forWriting && !QFileInfo::exists(legacy)) return nullptr;  // reads as empty

    const bool writable = exists ? ::access(path.constData(), W_OK) == 0 && folderWritable(file)
                                 : folderWritable(file);
    if (forWriting && !writable) throw HiveError{ERROR_ACCESS_DENIED};
    std::unique_ptr<Hive> hive;
    if (!exists && !writable) {
      hive = openMemoryCopyOf(legacy);  // an older hive nobody here may convert
    } else {
      if (!exists) placeNewHive(file, legacy);
      hive = openFile(file, writable, false);
    }
    if (::stat(path.constData(), &st) == 0) {
      hive->device_ = quint64(st.st_dev);
      hive->inode_ = quint64(st.st_ino);
    }
    Hive* result = hive.get();
    open_.insert(file, std::move(hive));
    return result;
  }

 private:
  static QString legacyFile(const QString& file) {
    const QFileInfo info(file);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".json");
  }

  static bool folderWritable(const QString& file) {
    return ::access(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), W_OK | X_OK) == 0;
  }

  // Makes a new hive whole (its tables, the write-ahead log, an older hive's keys) in a file of
  // its own beside `file`, then links it under the hive's name. The link fails when another
  // process placed its hive there first, and then that hive is the one used: no process opens
  // a hive half made, and no two make the same one at once.
  static void placeNewHive(const QString& file, const QString& legacy) {
    const QByteArray path = QFile::encodeName(file);
    const QByteArray temp = path + '.' + QByteArray::number(::getpid()) + '-' +
                            QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".new";
    struct RemoveTemp {
      const QByteArray& temp;
      ~RemoveTemp() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((temp + suffix).constData());
      }
    } removeTemp{temp};
    {
      const std::unique_ptr<Hive> hive = openFile(QFile::decodeName(temp), true, true);
      if (QFileInfo::exists(legacy)) importLegacy(*hive, legacy);
    }  // closed: its log is in the file
    int placed = ::link(temp.constData(), path.constData());
    if (placed != 0 && (errno == EPERM || errno == EOPNOTSUPP))  // a file system without hard links
      placed = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE);
    if (placed != 0 && errno != EEXIST) throw HiveError{ERROR_CANTWRITE};
  }

  // Switching a database to the write-ahead log turns a read lock into the write lock, which
  // SQLite refuses at once, without its busy wait, while another connection writes: retried
  // here for as long as that wait.
  static void useWriteAheadLog(Hive& hive) {
    for (int waited = 0;; waited += kBusyRetryMs) {
      const int rc = sqlite3_exec(hive.db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) return;
      if ((rc & 0xFF) != SQLITE_BUSY || waited >= kBusyTimeoutMs) hive.fail(rc, true);
      sqlite3_sleep(kBusyRetryMs);
    }
  }

  static std::unique_ptr<Hive> openFile(const QString& file, bool writable, bool create) {
    const QByteArray path = QFile::encodeName(file);
    sqlite3* db = nullptr;
    int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (db) harden(db);
    std::unique_ptr<Hive> hive(new Hive(db, file, writable));
    if (rc != SQLITE_OK) hive->fail(rc, create);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A write is durable once the log is on disk; the log itself is synced at checkpoints.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (writable && isEmpty(*hive)) {
      // A new file (or one left empty): the hive's tables, unless another process has just
      // made them.
      useWriteAheadLog(*hive);
      hive->write([&] {
        if (isEmpty(*hive)) hive->exec(kSchema, true);
        return 0;
      });
    }
    rc = checkFormat(db);
    if ((rc & 0xFF) != SQLITE_OK && ((rc & 0xFF) == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_READONLY) && !writable) {
      // A write-ahead log that this user may not share: the file as it stands.
      hive.reset();
      const QByteArray uri = "file:" + uriPath(path) + "?immutable=1";
      rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
      if (db) harden(db);
      hive.reset(new Hive(db, file, false));
      if (rc != SQLITE_OK) hive->fail(rc, false);
      rc = checkFormat(db);
    }
    if (rc != SQLITE_OK) hive->fail(rc, false);
    return hive;
  }

  // Whether the database has no tables at all; a file that is no database raises ERROR_BADDB.
  static bool isEmpty(Hive& hive) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(hive.db_, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    const bool empty = rc == SQLITE_ROW && sqlite3_column_int(s, 0) == 0;
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) hive.fail(rc, false);
    return empty;
  }

  static QByteArray uriPath(const QByteArray& path) {
    QByteArray out;
    for (char c : path) {
      if (c == '%' || c == '?' || c == '#') out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
      else out += c;
    }
    return out;
  }

  // SQLITE_OK for a hive database; SQLITE_NOTADB for any other file or database.
  static int checkFormat(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT version FROM qxregistry", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      rc = rc == SQLITE_ROW && sqlite3_column_int(s, 0) == kFormatVersion ? SQLITE_OK
           : rc == SQLITE_ROW || rc == SQLITE_DONE                        ? SQLITE_NOTADB
                                                                          : rc;
    } else if (rc == SQLITE_ERROR) {
      rc = SQLITE_NOTADB;  // no such table: some other database
    }
    sqlite3_finalize(s);
    if (rc == SQLITE_OK) rc = checkKeysTree(db);
    return rc;
  }

  // The root key has no row of its own. A row in its place would make the root its own child,
  // and the keys below it a loop that no walk from the root ends; such a file is damaged.
  // (Without it no loop can be reached from the root: each key has one parent.)
  static int checkKeysTree(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM keys WHERE id=?1", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_int64(s, 1, Hive::kRoot);
      rc = sqlite3_step(s);
      rc = rc == SQLITE_DONE ? SQLITE_OK : rc == SQLITE_ROW ? SQLITE_NOTADB : rc;
    } else if (rc == SQLITE_ERROR) {
      rc = SQLITE_NOTADB;  // no keys table
    }
    sqlite3_finalize(s);
    return rc;
  }

  static std::unique_ptr<Hive> openMemoryCopyOf(const QString& legacy) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<Hive> hive(new Hive(db, legacy, true));
    if (rc != SQLITE_OK) hive->fail(rc, false);
    hive->write([&] {
      hive->exec(kSchema, true);
      return 0;
    });
    importLegacy(*hive, legacy);
    hive->writable_ = false;
    return hive;
  }

  static void importLegacy(Hive& hive, const QString& legacy) {
    QFile in(legacy);
    if (!in.open(QIODevice::ReadOnly)) throw HiveError{ERROR_CANTREAD};
    const std::shared_ptr<RegKeyNode> tree = parseHive(in.readAll());
    if (!tree) throw HiveError{ERROR_BADDB};
    hive.write([&] {
      importKey(hive, Hive::kRoot, *tree);
      return 0;
    });
  }

  static void importKey(Hive& hive, Hive::KeyId id, const RegKeyNode& node) {
    for (const RegValueNode& v : node.values) hive.setValue(id, v.name, v.type, v.data);
    for (const RegKeyNode& sub : node.subkeys) importKey(hive, hive.createPath(id, {sub.name}, nullptr), sub);
  }

  QHash<QString, std::shared_ptr<Hive>> open_;

 public:
  void checkpointWritten() {
    for (const std::shared_ptr<Hive>& hive : std::as_const(open_)) {
      if (!hive->writable_ || hive->ownWrites_ == 0 || !sqlite3_get_autocommit(hive->db_)) continue;
      sqlite3_busy_timeout(hive->db_, 0);
      sqlite3_wal_checkpoint_v2(hive->db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      sqlite3_busy_timeout(hive->db_, kBusyTimeoutMs);
    }
  }
};

Hive* Hive::open(const QString& file, bool forWriting) { return HiveFiles::instance().open(file, forWriting); }

void Hive::checkpointWritten() { HiveFiles::instance().checkpointWritten(); }

Hive::Hive(sqlite3* db, QString file, bool writable) : db_(db), file_(std::move(file)), writable_(writable) {}

Hive::~Hive() {
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

void Hive::fail(int code, bool writing) const {
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: throw HiveError{ERROR_BADDB};
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: throw HiveError{writing ? ERROR_ACCESS_DENIED : ERROR_CANTREAD};
    default: throw HiveError{writing ? ERROR_CANTWRITE : ERROR_CANTREAD};
  }
}

void Hive::exec(const char* sql, bool writing) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc, writing);
}

sqlite3_stmt* Hive::statement(int which) {
  sqlite3_stmt*& s = statements_[which];
  if (!s) {
    const int rc = sqlite3_prepare_v3(db_, kStatements[which], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) fail(rc, writing_);
  }
  return s;
}

Hive::Transaction::Transaction(Hive& hive, bool writing) : hive_(hive) {
  if (writing && !hive.writable_) throw HiveError{ERROR_ACCESS_DENIED};
  hive.exec(writing ? "BEGIN IMMEDIATE" : "BEGIN", writing);
  hive.writing_ = writing;
}

Hive::Transaction::~Transaction() {
  if (open_) {
    sqlite3_exec(hive_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (hive_.writing_) ++hive_.ownWrites_;  // the cached lists may hold rolled-back rows
  }
  hive_.writing_ = false;
}

void Hive::Transaction::commit() {
  hive_.exec("COMMIT", hive_.writing_);
  if (hive_.writing_) ++hive_.ownWrites_;
  open_ = false;
}

std::optional<Hive::KeyId> Hive::findKey(KeyId base, const QStringList& path) {
  KeyId id = base;
  for (const QString& name : path) {
    sqlite3_stmt* s = statement(kFindKey);
    Step step{s};
    const QByteArray f = folded(name);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_text(s, 2, f.constData(), int(f.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(rc, writing_);
    id = sqlite3_column_int64(s, 0);
  }
  return id;
}

Hive::KeyId Hive::createPath(KeyId base, const QStringList& path, bool* created) {
  KeyId id = base;
  for (const QString& name : path) {
    if (const auto found = findKey(id, {name})) {
      id = *found;
      continue;
    }
    sqlite3_stmt* s = statement(kInsertKey);
    Step step{s};
    const QByteArray n = name.toUtf8();
    const QByteArray f = folded(name);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, f.constData(), int(f.size()), SQLITE_STATIC);
    if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) fail(rc, true);
    id = sqlite3_last_insert_rowid(db_);
    if (created) *created = true;
  }
  return id;
}

std::optional<StoredValue> Hive::value(KeyId key, const QString& name) {
  sqlite3_stmt* s = statement(kFindValue);
  Step step{s};
  const QByteArray f = folded(name);
  sqlite3_bind_int64(s, 1, key);
  sqlite3_bind_text(s, 2, f.constData(), int(f.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) fail(rc, writing_);
  return valueColumns(s);
}

void Hive::setValue(KeyId key, const QString& name, DWORD type, const QByteArray& data) {
  sqlite3_stmt* s = statement(kSetValue);
  Step step{s};
  const QByteArray n = name.toUtf8();
  const QByteArray f = folded(name);
  sqlite3_bind_int64(s, 1, key);
  sqlite3_bind_text(s, 2, f.constData(), int(f.size()), SQLITE_STATIC);
  sqlite3_bind_text(s, 3, n.constData(), int(n.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 4, type);
  sqlite3_bind_blob(s, 5, data.constData(), int(data.size()), SQLITE_STATIC);
  if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) fail(rc, true);
}

bool Hive::removeValue(KeyId key, const QString& name) {
  sqlite3_stmt* s = statement(kRemoveValue);
  Step step{s};
  const QByteArray f = folded(name);
  sqlite3_bind_int64(s, 1, key);
  sqlite3_bind_text(s, 2, f.constData(), int(f.size()), SQLITE_STATIC);
  if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) fail(rc, true);
  return sqlite3_changes(db_) > 0;
}

qint64 Hive::version() {
  sqlite3_stmt* s = statement(kDataVersion);
  Step step{s};
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) fail(rc, writing_);
  // Other connections' commits move data_version; this connection's own count separately.
  return (sqlite3_column_int64(s, 0) << 32) + ownWrites_;
}

// Enumeration by index reads the key's whole list once and answers the following indexes
// from it while the hive is unchanged, so that walking all entries is not quadratic.
std::optional<QString> Hive::subkeyAt(KeyId key, DWORD index) {
  const qint64 now = version();
  if (subkeys_.key != key || subkeys_.version != now) {
    subkeys_ = {key, now, {}};
    sqlite3_stmt* s = statement(kSubkeyNames);
    Step step{s};
    sqlite3_bind_int64(s, 1, key);
    for (int rc = sqlite3_step(s); rc != SQLITE_DONE; rc = sqlite3_step(s)) {
      if (rc != SQLITE_ROW) {
        subkeys_.key = -1;
        fail(rc, writing_);
      }
      subkeys_.items.push_back(textColumn(s, 0));
    }
  }
  if (index >= subkeys_.items.size()) return std::nullopt;
  return subkeys_.items[index];
}

std::optional<StoredValue> Hive::valueAt(KeyId key, DWORD index) {
  const qint64 now = version();
  if (values_.key != key || values_.version != now) {
    values_ = {key, now, {}};
    sqlite3_stmt* s = statement(kValuesInOrder);
    Step step{s};
    sqlite3_bind_int64(s, 1, key);
    for (int rc = sqlite3_step(s); rc != SQLITE_DONE; rc = sqlite3_step(s)) {
      if (rc != SQLITE_ROW) {
        values_.key = -1;
        fail(rc, writing_);
      }
      values_.items.push_back(valueColumns(s));
    }
  }
  if (index >= values_.items.size()) return std::nullopt;
  return values_.items[index];
}

bool Hive::hasSubkeys(KeyId key) {
  sqlite3_stmt* s = statement(kHasSubkeys);
  Step step{s};
  sqlite3_bind_int64(s, 1, key);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, writing_);
  return rc == SQLITE_ROW;
}

bool Hive::hasValues(KeyId key) {
  sqlite3_stmt* s = statement(kHasValues);
  Step step{s};
  sqlite3_bind_int64(s, 1, key);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, writing_);
  return rc == SQLITE_ROW;
}

void Hive::removeKey(KeyId key) {
  for (int which : {kRemoveKeyValues, kRemoveKeyRow}) {
    sqlite3_stmt* s = statement(which);
    Step step{s};
    sqlite3_bind_int64(s, 1, key);
    if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) fail(rc, true);
  }
}

void Hive::removeTree(KeyId key, bool keepKey) {
  {
    sqlite3_stmt* s = statement(kRemoveTreeValues);
    Step step{s};
    sqlite3_bind_int64(s, 1, key);
    if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) fail(rc, true);
  }
  sqlite3_stmt* s = statement(kRemoveTreeKeys);
  Step step{s};
  sqlite3_bind_int64(s, 1, key);
  sqlite3_bind_int(s, 2, keepKey ? 1 : 0);
  if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) fail(rc, true);
}

}  // namespace qx::win::detail
