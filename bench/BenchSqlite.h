#pragma once
// Statements of the SQLite library driven directly, for the plain side of a comparison with
// the store: text bound and read as UTF-16, a statement stepped once and made ready again.
#include <QString>

#include <sqlite3.h>

namespace qx::bench {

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
