#pragma once
// The repository's file store as the file manager window reaches it: the connection and the
// kind of database behind it, the workspaces (whether the repository has them, the tree, the
// current one), the list of stored files, and the statements on single stored files (fetch
// into a local file, delete row by row or through the workspace procedure).
//
// Values go into statements bound, never as text; the view name the repository answers is
// checked before it becomes part of the list query; rows of the list are found by comparing
// names here, not by a filter text.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qx::utils {

// Database kinds of the store (as enuQXEncyclopediaTypes names them).
inline constexpr qint32 kStoreSqlServer = 512;
inline constexpr qint32 kStoreOracle = 256;

struct StoreWorkspace {
  qint32 id = 0;  // the element's ID as written (non-numeric: 0)
  QString idText;
  QString name;
  bool baseline = false;
};

class FileStore {
 public:
  FileStore() = default;
  ~FileStore();
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // ---- connection state ----
  qx::com::Ptr<qx::ado::Connection> connection;
  bool ownConnection = false;
  QString connectionString;
  qint32 databaseKind = kStoreSqlServer;
  qint32 parameterBase = 1;
  QString settingsAppName = QStringLiteral("QXCX");
  QString databaseLabel;

  // ---- workspaces ----
  bool workspaceMode = false;
  qint32 workspaceId = 1;
  bool treeLoaded = false;  // a tree text was read and parsed
  QList<StoreWorkspace> tree;
  qint32 workspaceCount = 0;
  QString workspaceName;
  bool baseline = false;

  // ---- the list of stored files (Name, date column, Type[, WID]) ----
  qx::com::Ptr<qx::ado::Recordset> list;

  bool oracle() const { return databaseKind == kStoreOracle; }
  // The date column of the list: "QXDATE" on Oracle, "Date" otherwise.
  QString dateColumn() const;

  // Opens a connection of its own on the string (handed-in empty) or takes the handed-in one,
  // and sets the kind, parameter base, settings name and label. Raises what the open raises.
  void openConnection(const QVariant& handedIn, const QString& connectString);
  // The workspace support probe: sets workspace mode. The probe may replace callerConnection.
  void probeWorkspaces(const QString& connectString, QVariant& callerConnection);
  // Reads the workspace tree (raises when the query fails; a text that does not parse leaves
  // the tree empty) and looks up the current workspace.
  void readWorkspaceTree();
  // The workspaces of a tree text (each Workspace element's ID, Name and Baseline); false and
  // none for a text that is no well-formed XML.
  static bool parseWorkspaceTree(const QString& text, QList<StoreWorkspace>* workspaces);
  // Name and baseline flag of a workspace of the tree read at Init; false (name empty,
  // baseline False) when the tree has no such workspace.
  bool lookUpWorkspace(qint32 id);

  // The view of the current workspace's files (raises when the answer is not a view name).
  QString filesViewName();
  static bool isViewName(const QString& name);
  // (Re)opens the list; a failure leaves no list and is not reported.
  void openFileList();
  bool hasRows() const;
  // Puts the list on the first row whose Name equals the name; false when there is none.
  bool seek(const QString& name);
  // Writes the stored content of a listed file into the local file (readable and writable by
  // the user only), replacing it. Raises when the file is not listed or cannot be read.
  void fetch(const QString& name, const QString& localPath);
  // The stored bytes of the name (error 3021 when it is not listed).
  QByteArray content(const QString& name);
  // Writes the bytes into the local file as fetch does (error 3004 when it cannot be written).
  static void writeLocal(const QByteArray& bytes, const QString& localPath);

  // Deletes listed rows one by one (no workspaces). step(i) runs after row i; on SQL Server
  // the list is re-queried before the step of every hundredth row (i = 0, 100, ...) and
  // pumpEvents runs.
  void deleteRows(const QStringList& names, const std::function<void(int)>& step);
  // The workspace delete procedure; its result code.
  qint32 deleteThroughProcedure(const QStringList& names);
  // The list of names the workspace procedures take (the insert takes the same as the delete).
  static QString deleteRequestXml(const QStringList& names);
  // The workspace insert procedure: makes the rows of the names in the current workspace; its
  // result code (0: the rows exist now).
  qint32 registerThroughProcedure(const QStringList& names);
  // Stores the bytes under the name: a new row outside workspace mode (Version 1, Activity
  // "A"), else the existing row (in workspace mode the one of the current workspace, which
  // must exist: 3021 otherwise); Version grows by 1, Activity becomes "C" past 1, the date
  // column is set outside workspace mode.
  void storeFile(const QString& name, const QByteArray& data);

  // Runs a workspace procedure (request list, workspace id, reserved files): its result code.
  qint32 runFileProcedure(const QString& procedure, const QStringList& names);

  // Closes an own connection and drops the list.
  void close();

  // What lets pending window messages run (tests record the calls).
  std::function<void()> pumpEvents;
};

}  // namespace qx::utils
