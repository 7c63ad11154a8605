#pragma once
// The files stored in an encyclopedia (table Files): settings files, browser-tab files, icon
// archives and the like, kept whole as blobs under a case-insensitive name per workspace.
// Every change is one transaction; Version counts the stores of a file, Activity is "A" for a
// file stored once and "C" once replaced, Time32 changes with every store.
#include "platform/engine/EncyConnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

namespace qx::engine {

struct StoredFile {
  QString name;           // as first stored (later stores under another case keep it)
  qint32 workspaceId = 0;
  qint64 size = 0;        // bytes
  QString type;
  QDateTime date;         // local time of the last store (column text "yyyy-MM-dd HH:mm:ss")
  qint32 version = 0;
  QString activity;
  qint32 time32 = 0;      // seconds since 1970 of the last store, always raised by a store
};

class FileStore {
 public:
  FileStore(EncyConnection& connection, qint32 workspaceId) : connection_(connection), workspaceId_(workspaceId) {}
  void setWorkspaceId(qint32 workspaceId) { workspaceId_ = workspaceId; }

  qint32 workspaceId() const { return workspaceId_; }

  // Facts about a stored file; nullopt with NotStored when there is none (Database on failure).
  std::optional<StoredFile> info(const QString& name, Error* err = nullptr) const;
  bool exists(const QString& name) const { return info(name).has_value(); }
  // The file's bytes (a stored file without data reads as empty).
  bool read(const QString& name, QByteArray* data, Error* err = nullptr) const;
  // Stores or replaces a file. The name must pass isSafeStoredName (else BadName).
  bool write(const QString& name, const QByteArray& data, Error* err = nullptr);
  // Deletes a stored file; NotStored when there is none.
  bool remove(const QString& name, Error* err = nullptr);
  // Every stored file of the workspace, ordered by name ignoring case.
  QList<StoredFile> list(Error* err = nullptr) const;

 private:
  QString findName(const QString& name, Error* err) const;

  EncyConnection& connection_;
  qint32 workspaceId_;
};

}  // namespace qx::engine
