#pragma once
// One encyclopedia: an SQLite database file with the model store's schema, open on its own
// connection. Creating never overwrites a file; opening never creates or changes a file that
// is missing, foreign or of a newer schema (a clear error instead). Closed when destroyed.
#include "EncyConnection.h"
#include "FileStore.h"

#include <memory>

namespace qx::engine {

class Encyclopedia {
 public:
  // Makes a new encyclopedia file at path (which must not exist) and opens it.
  static std::unique_ptr<Encyclopedia> create(const QString& path, Error* err = nullptr);
  // Opens an existing encyclopedia file, bringing an older schema up to date.
  static std::unique_ptr<Encyclopedia> open(const QString& path, Error* err = nullptr);

  ~Encyclopedia();
  Encyclopedia(const Encyclopedia&) = delete;
  Encyclopedia& operator=(const Encyclopedia&) = delete;

  QString path() const { return connection_.path(); }
  int schemaVersion() const { return schemaVersion_; }
  EncyConnection& connection() { return connection_; }

  // The stored files of the current workspace (0: the encyclopedia has no workspaces yet).
  FileStore& files() { return files_; }

 private:
  Encyclopedia();

  EncyConnection connection_;
  FileStore files_;
  int schemaVersion_ = 0;
};

}  // namespace qx::engine
