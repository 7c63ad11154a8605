#pragma once
// Statements of the SQLite library driven directly, for the plain side of a comparison with
// the store: text bound and read as UTF-16, a statement stepped once and made ready again.
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>

namespace qx::bench {

// A connection to an encyclopedia file with the store's own connection settings.
inline sqlite3* openAsTheStore(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768",
               nullptr, nullptr, nullptr);
  return db;
}

// A statement kept for many runs; null, with the reason on the standard error, when it does not
// prepare.
inline sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
    std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
  return s;
}

inline void bindText(sqlite3_stmt* s, int i, const QString& t) {
  sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
}

inline QString columnText(sqlite3_stmt* s, int i) {
  return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(s, i)), sqlite3_column_bytes16(s, i) / 2);
}

// Runs a statement that returns no rows; true when it was done.
inline bool step(sqlite3_stmt* s) {
  const bool ok = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_reset(s);
  return ok;
}

}  // namespace qx::bench
