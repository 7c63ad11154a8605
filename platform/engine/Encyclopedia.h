#pragma once
// One encyclopedia: a database with the model store's schema (an SQLite file, or a server
// database), its metamodel, its workspaces, and the session through which this program works
// on it. Creating never overwrites a file; opening never creates or changes a database that
// is missing, foreign, damaged or of a newer schema, or whose metamodel does not validate (a
// clear error instead). A read-only open never writes. Closed when destroyed; closing ends
// the session and releases its item locks.
//
//   Error err;
//   auto ency = Encyclopedia::create(path, {}, &err);         // default metamodel
//   ModelStore& store = ency->store();                          // items of the current workspace
//   const Metamodel& mm = ency->metamodel();
#include "platform/engine/EncyConnection.h"
#include "platform/engine/FileStore.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelTypes.h"

#include <memory>
#include <optional>

namespace qx::engine {

class ModelStore;

// Encyclopedia kinds (enuQXEncyclopediaTypes): a file is a professional encyclopedia; a
// server database is reported as one reached through a database server.
inline constexpr qint32 kEncyKindProfessional = 2;
inline constexpr qint32 kEncyKindServer = 512;

struct CreateOptions {
  QString displayName;           // default: the file name without its ending
  QString auditId;               // the creating user
  QString topWorkspaceName = QStringLiteral("Master");
  // The metamodel for the new encyclopedia; null: the program's default metamodel.
  std::shared_ptr<const Metamodel> metamodel;
};

struct OpenOptions {
  bool readOnly = false;
  QString auditId;               // the user working through this session
  qint32 workspaceId = 0;        // 0: the top workspace
};

class Encyclopedia {
 public:
  // Where an encyclopedia is: a file path, or a connection string of the ado layer, alone or
  // as "kind|connection string" (what connectionString() answers). A string with a server
  // provider names a database on a PostgreSQL server; one with the SQLite provider, a file.
  // Before the "|" may also stand the data-link file or kind word an open location
  // carried ("file.udl|Provider=..."), when what follows names a provider.

  // Makes a new encyclopedia file at path (which must not exist) and opens it. On a server,
  // the database is made when the server has none of that name, and must hold no
  // encyclopedia; it is filled in one transaction, so a failure leaves it as it was.
  static std::unique_ptr<Encyclopedia> create(const QString& path, const CreateOptions& options = {},
                                              Error* err = nullptr);
  // Opens an existing encyclopedia (an older schema is brought up to date unless the open is
  // read-only).
  static std::unique_ptr<Encyclopedia> open(const QString& path, const OpenOptions& options = {}, Error* err = nullptr);
  // Whether a location is a connection string rather than a file path.
  static bool isConnectionString(const QString& location);
  // Opens an encyclopedia on a backend the caller connected (a server database); with
  // createSchema, an empty database first receives the schema and the metamodel.
  static std::unique_ptr<Encyclopedia> openBackend(std::unique_ptr<SqlBackend> backend, const OpenOptions& options,
                                                   bool createSchema, const CreateOptions& create, Error* err);

  ~Encyclopedia();
  Encyclopedia(const Encyclopedia&) = delete;
  Encyclopedia& operator=(const Encyclopedia&) = delete;

  // The file (or database) worked on; for a file its absolute path.
  QString path() const { return connection_.path(); }
  qint32 kind() const { return kind_; }
  bool isServer() const { return kind_ == kEncyKindServer; }
  // "kind|ado connection string" that reaches the same database, for the shell's own reads:
  // "2|Provider=SQLite;Data Source=<file>" or "512|<the server connection string>" (without
  // its password unless the string asked to keep it).
  QString connectionString() const;
  int schemaVersion() const { return schemaVersion_; }
  bool isReadOnly() const { return connection_.isReadOnly(); }
  EncyConnection& connection() { return connection_; }
  const Metamodel& metamodel() const { return *metamodel_; }
  std::shared_ptr<const Metamodel> metamodelPointer() const { return metamodel_; }

  // The session: its id (empty for a read-only open, which cannot lock), and the user.
  QString sessionId() const { return sessionId_; }
  QString auditId() const { return auditId_; }
  void setAuditId(const QString& auditId);
  // The name written as the one who changed, froze or checked out an item: the audit id,
  // or the login name of the process when no one logged in.
  QString userName() const;
  // The change request written into history rows.
  const ChangeRequest& changeRequest() const { return changeRequest_; }
  void setChangeRequest(const ChangeRequest& cr) { changeRequest_ = cr; }

  // Encyclopedia properties (table QXProperties, names ignoring case). A missing one reads
  // as a null QString.
  QString property(const QString& name, Error* err = nullptr);
  bool setProperty(const QString& name, const QString& value, Error* err = nullptr);
  QString displayName();

  // Workspaces. Every encyclopedia has a top workspace; a new workspace starts as a copy of
  // its parent's items and files.
  QList<Workspace> workspaces(Error* err = nullptr);
  std::optional<Workspace> workspace(qint32 id, Error* err = nullptr);
  qint32 currentWorkspace() const { return workspaceId_; }
  bool setCurrentWorkspace(qint32 id, Error* err = nullptr);
  // Whether the current workspace takes changes (not read-only, not a baseline, nor the
  // encyclopedia open read-only).
  bool isWorkspaceWritable() const { return !isReadOnly() && !workspaceReadOnly_; }
  // A new workspace records where its content came from and the last history row then
  // (Workspace::originId, originMark), in the transaction of the copy.
  qint32 createWorkspace(qint32 parentId, const QString& name, const QString& description, Error* err = nullptr);
  // A copy of a workspace beside it (same parent), marked as its working copy; the top
  // workspace's clone sits below it.
  qint32 cloneWorkspace(qint32 originalId, const QString& name, const QString& description, Error* err = nullptr);
  // Deletes a workspace without children or items in use; never the top or the current one.
  bool deleteWorkspace(qint32 id, Error* err = nullptr);
  // In one transaction the target takes the copy's items and files; it keeps its id, name,
  // path and children, loses its baseline mark, and gets a history row for each item added,
  // changed (another version) or deleted by the exchange. The copy stays as it is. When the
  // copy was current, the target is current afterwards.
  bool replaceWorkspace(qint32 copyId, qint32 targetId, Error* err = nullptr);
  // Copies items of the current workspace into `target` as new versions (added where the
  // target lacks them) and deletes others there, with history rows in the target: every
  // entry or none, in one transaction. Each entry names the item as the history shows it;
  // one that does not match (class, type or name), is missing, or is locked by another
  // session in the target refuses the whole merge. With takeHeld, items frozen or checked out
  // in the target are merged too; without, they refuse it. One line per entry and the
  // outcome go to *log.
  struct MergeEntry {
    qint32 itemClass = 0, type = 0, ddId = 0;
    QString name;
  };
  bool mergeInto(qint32 target, const QList<MergeEntry>& changes, const QList<MergeEntry>& deletions, bool takeHeld,
                 QStringList* log, Error* err = nullptr);
  bool setWorkspaceReadOnly(qint32 id, bool readOnly, Error* err = nullptr);
  // Marks a workspace as baseline number `baseline` (0 takes the mark back); a baseline
  // takes no changes.
  bool setWorkspaceBaseline(qint32 id, qint32 baseline, Error* err = nullptr);

  // Users (login records).
  std::optional<User> user(const QString& auditId, Error* err = nullptr);
  bool setUser(const User& user, Error* err = nullptr);

  // Browser collections and display modes as the encyclopedia keeps them.
  struct Collection {
    qint32 id = 0;
    QString longName, shortName;
    bool hasDiagrams = false;
    QList<MetaCollectionMember> members;
  };
  QList<Collection> collections(Error* err = nullptr);
  // The collections the browser tabs show, by position: those the browser-tab configuration
  // made for this session while there are any, else the kept ones. Made ones are not stored.
  QList<Collection> browserCollections(Error* err = nullptr);
  void setBrowserCollections(const QList<Collection>& made) { browserCollections_ = made; }
  struct DisplayMode {
    qint32 scope = 0;  // a diagram id, or 0 for every diagram of the type
    qint32 diagramType = 0, symbolType = 0;
    bool hasMode = false;
    qint32 word = 0, dword = 0, dword2 = 0;
  };
  QList<DisplayMode> displayModes(qint32 scope, Error* err = nullptr);
  bool setDisplayMode(const DisplayMode& mode, Error* err = nullptr);

  // Appends a line to the encyclopedia's log table.
  bool log(const QString& message, Error* err = nullptr);

  // The stored files and the items of the current workspace.
  FileStore& files() { return files_; }
  ModelStore& store() { return *store_; }

  // Whether the session that holds a lock is still working (false for sessions whose
  // process on this machine has ended).
  bool isSessionAlive(const QString& sessionId);
  // The user of a session (its audit id, or host and process when it has none).
  QString sessionUser(const QString& sessionId);

 private:
  Encyclopedia();
  static std::unique_ptr<Encyclopedia> createAt(const QString& connectionString, const CreateOptions& options,
                                                Error* err);
  static std::unique_ptr<Encyclopedia> openAt(const QString& connectionString, const OpenOptions& options, Error* err);
  bool initialise(const CreateOptions& options, Error* err);
  bool startSession(const OpenOptions& options, Error* err);
  void endSession();
  bool loadMetamodel(Error* err);
  qint32 makeWorkspace(qint32 parentId, qint32 sourceId, const QString& name, const QString& description, bool clone,
                       Error* err);
  bool copyWorkspaceContent(qint32 fromId, qint32 toId, Error* err);
  bool mergeEntry(qint32 target, const MergeEntry& entry, bool deletion, bool takeHeld, QString* line, Error* err);

  EncyConnection connection_;
  std::shared_ptr<const Metamodel> metamodel_;
  FileStore files_;
  std::unique_ptr<ModelStore> store_;
  qint32 kind_ = kEncyKindProfessional;
  int schemaVersion_ = 0;
  QString sessionId_;
  QString auditId_;
  ChangeRequest changeRequest_;
  qint32 workspaceId_ = 0;
  bool workspaceReadOnly_ = false;
  QList<Collection> browserCollections_;
};

}  // namespace qx::engine
