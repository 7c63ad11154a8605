#pragma once
// Errors of the encyclopedia store: a code that callers branch on, a text for people (logs,
// messages) and, where the failure has one, the engine result code that the engine calls
// answer with. Functions take an optional Error* and return false / empty on failure.
#include <QString>

namespace qx::engine {

enum class ErrorCode {
  None = 0,
  FileMissing,        // the encyclopedia file does not exist
  FileExists,         // create: something is already at the path
  NotAnEncyclopedia,  // not an SQLite database, or a database of another application
  NewerSchema,        // written by a newer version of this program; left untouched
  Database,           // the database refused a statement
  Busy,               // another connection holds the database too long
  Constraint,         // the database refused a row (duplicate key, missing parent)
  BadName,            // a stored-file name that is empty or could leave a target folder
  NotStored,          // no stored file of that name
  Io,                 // a disk file could not be read or written
  BadMetamodel,       // the metamodel does not load or validate
  NoEncyclopedia,     // no encyclopedia is open
  ReadOnly,           // the encyclopedia or workspace is read-only, or the item is frozen
  NoSuchItem,         // no item with that id in the workspace
  NoSuchWorkspace,    // no workspace with that id
  BadType,            // a class or type the metamodel does not have
  EmptyName,          // an item name that is empty
  NameTooLong,        // an item name longer than the store accepts
  Duplicate,          // an item of that class, type and name exists
  Locked,             // another session holds the item's lock, or another user checked it out
  Changed,            // the item was saved by someone else since it was read
  NotPermitted,       // the action needs a state the caller does not hold
  NoSuchProperty,     // the item's type has no such property and none is stored
  DeleteRefused,      // a deep delete that would touch an item in use
  InvalidValue,       // an argument out of range
  Injected,           // a failure made by the fault injection of the tests
};

struct Error {
  ErrorCode code = ErrorCode::None;
  QString message;
  qint32 imfCode = 0;  // the engine result code when it is not the one of `code` (faults)
};

// Fills *err when the caller asked for it; returns false so that failures read `return fail(...)`.
inline bool fail(Error* err, ErrorCode code, const QString& message) {
  if (err) *err = Error{code, message, 0};
  return false;
}

// Copies an error into the caller's one (when asked for) and returns false.
inline bool fail(Error* err, const Error& e) {
  if (err) *err = e;
  return false;
}

}  // namespace qx::engine
