#pragma once
// Errors of the encyclopedia store: a code that callers branch on and a text for people
// (logs, messages). Functions take an optional Error* and return false / empty on failure.
#include <QString>

namespace qx::engine {

enum class ErrorCode {
  None = 0,
  FileMissing,        // the encyclopedia file does not exist
  FileExists,         // create: something is already at the path
  NotAnEncyclopedia,  // not an SQLite database, or a database of another application
  NewerSchema,        // written by a newer version of this program; left untouched
  Database,           // the database refused a statement
  BadName,            // a stored-file name that is empty or could leave a target folder
  NotStored,          // no stored file of that name
  Io,                 // a disk file could not be read or written
};

struct Error {
  ErrorCode code = ErrorCode::None;
  QString message;
};

// Fills *err when the caller asked for it; returns false so that failures read `return fail(...)`.
inline bool fail(Error* err, ErrorCode code, const QString& message) {
  if (err) *err = Error{code, message};
  return false;
}

}  // namespace qx::engine
