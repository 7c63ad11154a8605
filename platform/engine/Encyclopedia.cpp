/*
 * Creates and opens an encyclopedia, a model database in a file or on a server, and manages the
 * sessions, workspaces and small settings tables in it. Both create and open end in openBackend,
 * which attaches the connection, makes or checks the schema, obtains the metamodel, and then
 * starts a session and selects a workspace. The session id marks this object's locks in the Entity
 * table, and a later writable open uses it to free locks whose process has ended. Workspaces are
 * full copies of item rows keyed by WID, so making, replacing and merging them is done by copying
 * rows between ids. Writes run inside an EncyTransaction and count once commit succeeds, so early
 * returns leave their work uncommitted. The current workspace id, its read-only flag and the file
 * store's id are cached together and must be refreshed through setCurrentWorkspace.
 */
#include "platform/engine/Encyclopedia.h"

#include "platform/engine/EncySchema.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/sql/SqliteBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <csignal>
#include <unistd.h>

namespace qx::engine {
namespace {

// The metamodel of an encyclopedia's stored text. A built metamodel never changes, so an open
// whose stored text is the same to the character as one already built shares it instead of
// parsing again: the shipped metamodel (which the engine reads at its start, and which a new
// encyclopedia stores), or the one last built from a file (a log-in opens the same file twice,
// read-only for the workspace lookup, then for use).
std::shared_ptr<const Metamodel> storedMetamodel(const QString& xml, const QString& source, Error* err) {
  // The mutex guards the two statics below. It is not held while a text is parsed, so two threads
  // may build the same text at once; each gets a valid metamodel and the later one stays in the
  // cache.
  static QMutex mutex;
  static QString lastXml;
  static std::shared_ptr<const Metamodel> last;
  {
    QMutexLocker lock(&mutex);
    // The test of last matters before the first build: lastXml is then a null string, which
    // compares equal to an empty text, and a null pointer would be returned without an error.
    if (last && lastXml == xml) return last;
  }
  // No error is passed on here: if the shipped metamodel cannot be had, the stored text is simply
  // parsed below.
  if (std::shared_ptr<const Metamodel> shipped = MetamodelLoader::defaultMetamodel(); shipped && shipped->sourceXml() == xml)
    return shipped;
  std::shared_ptr<const Metamodel> built = MetamodelLoader::loadText(xml, source, err);
  // A text that fails to parse is not kept, so the metamodel built before it stays available and
  // the next open of the bad text reports its error again.
  if (built) {
    QMutexLocker lock(&mutex);
    lastXml = xml;
    last = built;
  }
  return built;
}

// Fixed-width fields from year down to second, so stored dates sort as text in time order.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Columns copied when a workspace is made from its parent (all but the workspace id).
const char* const kEntityColumns =
    "ddId, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, Version, FrozenBy, CheckedOutBy, "
    "Deleted, DiagramId, ParentSymbol, ChildDiagram, ZOrder";
// The same list serves as the target columns and the selected columns of a copy, which keeps the
// two in step. A column added to the table must be added here too, or copied workspaces lose its
// value.
const char* const kSymbolDataColumns =
    "ddId, X, Y, CX, CY, NameX, NameY, NameCX, NameCY, DescX, DescY, DescCX, DescCY, NatureFlags, FromArrow, "
    "ToArrow, FromTunnel, ToTunnel, FromCardinality, ToCardinality, LineStyle, PenStyle, PenColor, PenColorOn, "
    "FillColor, FillColorOn, FontColor, FontColorOn, FontFace, FontHeight, FontFlags, NameFontFace, NameFontHeight, "
    "NameFontFlags, GCFontFace, GCFontHeight, GCFontFlags, OtherFontFace, OtherFontHeight, OtherFontFlags, "
    "TextStyle, TextDirection, HasDspMode, WDspMode, DwDspMode, DwDspMode2, Hidden";

// One table to copy, with its columns as a comma-separated text without WID, because the copy
// supplies the new workspace id itself.
struct CopiedTable {
  const char* table;
  const char* columns;
};
// Entity stands first because the rows of the item tables hang on it by foreign keys. Its column
// list leaves out LockedBy, so items in a copied workspace start without a lock even when their
// originals are in use.
const CopiedTable kCopied[] = {
    {"Entity", kEntityColumns},
    {"Properties", "ddId, Name, Value, Seq"},
    {"Relationship", "RelType, Id1, Id2, Seq, ConnectPos"},
    {"DiagramData", "ddId, FieldId, Value"},
    {"SymbolData", kSymbolDataColumns},
    {"SymbolField", "ddId, FieldId, Value"},
    {"LinePoint", "ddId, Seq, X, Y, SegType"},
    {"Files", "Name, Data, Type, Date, Version, Activity, Time32"},
};

}  // namespace

// The object is not usable yet: it has no backend, and the file store starts with 0 until
// setCurrentWorkspace gives it a real id.
Encyclopedia::Encyclopedia() : files_(connection_, 0), store_(new ModelStore(*this)) {}

// The order matters: ending the session writes to the database, so the connection must still be
// open, and the store built on this object goes before the connection is closed.
Encyclopedia::~Encyclopedia() {
  endSession();
  store_.reset();
  connection_.close();
}

// ---- create and open ------------------------------------------------------------------------

std::unique_ptr<Encyclopedia> Encyclopedia::create(const QString& path, const CreateOptions& options, Error* err) {
  if (isConnectionString(path)) return createAt(path, options, err);
  const QFileInfo info(path);
  // exists() follows a symbolic link and is false when the link's target is missing, so
  // isSymLink() is asked too; otherwise a dangling link would pass this check.
  if (info.exists() || info.isSymLink()) {
    fail(err, ErrorCode::FileExists, QStringLiteral("\"%1\" already exists.").arg(path));
    return nullptr;
  }
  {
    // Created exclusively, so that a file that appears meanwhile is never taken over.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // The open can fail because another process made the file since the check above, or because
      // the folder cannot be written; asking again whether the file exists tells the two apart.
      fail(err, file.exists() ? ErrorCode::FileExists : ErrorCode::Io,
           QStringLiteral("Cannot create \"%1\": %2").arg(path, file.errorString()));
      return nullptr;
    }
  }
  CreateOptions opts = options;
  // The default name drops the last suffix: "/data/Sales.v2.db" gives "Sales.v2".
  if (opts.displayName.isEmpty()) opts.displayName = info.completeBaseName();
  Error e;
  std::unique_ptr<Encyclopedia> ency;
  // The file now exists with no bytes in it, which SQLite accepts as an empty database, so it is
  // opened as an existing one. Errors go to a local first, so that the clean-up below runs before
  // the caller's error is set.
  if (auto backend = SqliteBackend::open(info.absoluteFilePath(), SqliteBackend::OpenExisting, &e)) {
    OpenOptions open;
    open.auditId = opts.auditId;
    ency = openBackend(std::move(backend), open, true, opts, &e);
  }
  if (ency) return ency;
  QFile::remove(path);  // the half-made file (its connection is closed by now)
  // SQLite keeps these two files beside a database in write-ahead mode. Left behind, they would
  // lie next to a later file of the same name.
  QFile::remove(path + QStringLiteral("-wal"));
  QFile::remove(path + QStringLiteral("-shm"));
  if (err) *err = e;
  return nullptr;
}

// The path must name an existing regular file; a missing one and a directory get different error
// codes. Nothing is created here, and read-only is carried through to the backend, the schema
// check and the session.
std::unique_ptr<Encyclopedia> Encyclopedia::open(const QString& path, const OpenOptions& options, Error* err) {
  if (isConnectionString(path)) return openAt(path, options, err);
  const QFileInfo info(path);
  if (!info.exists()) {
    fail(err, ErrorCode::FileMissing, QStringLiteral("The encyclopedia file \"%1\" does not exist.").arg(path));
    return nullptr;
  }
  if (!info.isFile()) {
    fail(err, ErrorCode::NotAnEncyclopedia, QStringLiteral("\"%1\" is not a file.").arg(path));
    return nullptr;
  }
  auto backend = SqliteBackend::open(info.absoluteFilePath(),
                                     options.readOnly ? SqliteBackend::OpenReadOnly : SqliteBackend::OpenExisting, err);
  if (!backend) {
    // A connection setting may be the first read of the file's header: a file that is not a
    // database gets the same words as when the schema check finds it.
    if (err && err->code == ErrorCode::NotAnEncyclopedia) err->message = schema::notADatabaseMessage(path);
    return nullptr;
  }
  return openBackend(std::move(backend), options, false, {}, err);
}

// The common last stage of creating and opening. A null return destroys the half-built object, and
// its destructor closes the connection, which is why create can delete the file afterwards.
std::unique_ptr<Encyclopedia> Encyclopedia::openBackend(std::unique_ptr<SqlBackend> backend, const OpenOptions& options,
                                                        bool createSchema, const CreateOptions& create, Error* err) {
  std::unique_ptr<Encyclopedia> ency(new Encyclopedia);
  // Read before the backend is moved into the connection, since the pointer is empty after that.
  const bool server = backend->dialect().kind() != SqlDialect::SQLite;
  ency->connection_.attach(std::move(backend));
  // Must be set before initialise(), which stores it as the Kind property.
  ency->kind_ = server ? kEncyKindServer : kEncyKindProfessional;
  if (createSchema) {
    if (!schema::create(ency->connection_, err) || !ency->initialise(create, err)) return nullptr;
    ency->schemaVersion_ = schema::currentVersion();
  } else {
    // A read-only open passes false, so the schema is checked but not upgraded. A version of 0
    // means failure, with the reason in err.
    ency->schemaVersion_ = schema::checkAndUpgrade(ency->connection_, !options.readOnly, err);
    if (ency->schemaVersion_ == 0) return nullptr;
    if (!ency->loadMetamodel(err)) return nullptr;
  }
  // The session comes last because it reads and writes tables that the schema step has to provide
  // first.
  if (!ency->startSession(options, err)) return nullptr;
  return ency;
}

// The first content of a new encyclopedia: its metamodel, properties, top workspace and
// the collections and display modes of the metamodel. One transaction.
bool Encyclopedia::initialise(const CreateOptions& options, Error* err) {
  // The caller's metamodel wins; without one the shipped metamodel is used, and its load error is
  // what the caller sees if that fails.
  metamodel_ = options.metamodel ? options.metamodel : MetamodelLoader::defaultMetamodel(err);
  if (!metamodel_) return false;
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  // Taken once, so the metamodel, the properties and the top workspace carry the same time.
  const QString created = now().toString(kDateFormat);
  // Row 1 is the one loadMetamodel() reads. The source text is stored unchanged, so a later open
  // can match it character by character in storedMetamodel() and skip the parsing.
  if (!connection_.exec(QStringLiteral("INSERT INTO MetaModel (Id, Name, Source, Loaded, Xml) VALUES (1, ?, ?, ?, ?)"),
                        {metamodel_->name(), QStringLiteral("default"), created, metamodel_->sourceXml()}, err))
    return false;
  // Values are kept as text whatever they mean, so numbers such as the kind are converted here and
  // have to be converted back by whoever reads them.
  const QList<QPair<QString, QString>> properties = {
      {QStringLiteral("DisplayName"), options.displayName},
      {QStringLiteral("Version"), QStringLiteral("1")},
      {QStringLiteral("Kind"), QString::number(kind_)},
      {QStringLiteral("StatusWord"), QStringLiteral("0")},
      {QStringLiteral("Professional"), QStringLiteral("1")},
      {QStringLiteral("CRRefIsPlainText"), QStringLiteral("1")},
      {QStringLiteral("NextDdId"), QStringLiteral("1")},
      {QStringLiteral("Created"), created},
      {QStringLiteral("CreatedBy"), options.auditId},
      {QStringLiteral("MetamodelName"), metamodel_->name()},
  };
  for (const auto& p : properties)
    if (!connection_.exec(QStringLiteral("INSERT INTO QXProperties (Name, Value) VALUES (?, ?)"), {p.first, p.second}, err))
      return false;
  // Id 1 is also what startSession() falls back to. The NULL parent marks the top workspace: it is
  // read back as parent 0, and deleteWorkspace() refuses such a workspace. The path is the bare
  // name, to which the paths of workspaces below are appended.
  if (!connection_.exec(QStringLiteral("INSERT INTO Workspace (WID, ParentWID, Name, Path, CreatedBy, Description, Created) "
                                       "VALUES (1, NULL, ?, ?, ?, '', ?)"),
                        {options.topWorkspaceName, options.topWorkspaceName, options.auditId, created}, err))
    return false;
  for (const MetaCollection& c : metamodel_->collections()) {
    if (!connection_.exec(QStringLiteral("INSERT INTO Collection (Id, LongName, ShortName, HasDiagrams) VALUES (?, ?, ?, ?)"),
                          {c.id, c.name, c.shortName, c.hasDiagrams}, err))
      return false;
    // Restarts at 0 for each collection, because collections() reads the members of one collection
    // at a time, ordered by this number.
    int seq = 0;
    for (const MetaCollectionMember& m : c.members)
      if (!connection_.exec(QStringLiteral("INSERT INTO CollectionType (Id, Class, Type, \"Key\", Depth, Seq) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                            {c.id, m.itemClass, m.type, m.key, m.depth, seq++}, err))
        return false;
  }
  // Scope 0 holds the metamodel's own display modes; displayModes(0) reads them back.
  for (const MetaDisplayMode& d : metamodel_->displayModes())
    if (!connection_.exec(QStringLiteral("INSERT INTO DisplayMode (Scope, DiagType, SymType, HasMode, WMode, DwMode, DwMode2) "
                                         "VALUES (0, ?, ?, 1, ?, ?, ?)"),
                          {d.diagramType, d.symbolType, d.word, d.dword, d.dword2}, err))
      return false;
  return tx.commit(err);
}

bool Encyclopedia::loadMetamodel(Error* err) {
  Error e;
  // The value is invalid both when the row is missing and when the read failed. The separate error
  // supplies the reason for the message in the second case.
  const QVariant xml = connection_.value(QStringLiteral("SELECT Xml FROM MetaModel WHERE Id = 1"), {}, &e);
  if (!xml.isValid())
    return fail(err, ErrorCode::BadMetamodel,
                QStringLiteral("\"%1\" holds no metamodel: %2").arg(connection_.path(), e.message));
  metamodel_ = storedMetamodel(xml.toString(), QStringLiteral("of \"%1\"").arg(connection_.path()), err);
  return metamodel_ != nullptr;
}

// ---- session --------------------------------------------------------------------------------

bool Encyclopedia::startSession(const OpenOptions& options, Error* err) {
  // Set before the session record is written, because userName() reads it for the record's
  // AuditId.
  auditId_ = options.auditId;
  // A workspace id of 0 means the caller did not choose one, and the top workspace is taken.
  const qint32 wid = options.workspaceId ? options.workspaceId : 1;
  // A read-only open gets no session id and no record: it cannot write either one, and
  // endSession() and setAuditId() take the empty id as a sign to leave the table alone.
  if (!isReadOnly()) {
    // Sessions of this machine whose process has ended (killed, crashed) leave their locks
    // behind; they are released here, before this session starts.
    EncyTransaction tx(connection_);
    if (!tx.ok(err)) return false;
    QStringList dead;
    {
      // The ids are collected first and the query ends with this block, before isSessionAlive()
      // and the updates below use the same connection.
      SqlQuery q = connection_.query(QStringLiteral("SELECT SessionId FROM EngineSession"));
      while (q.next()) dead << q.text(0);
      if (q.failed()) return fail(err, q.error());
    }
    for (const QString& s : std::as_const(dead)) {
      // This object's own id is still empty at this point, so no recorded session is taken for it;
      // each is judged by its connection key or its process.
      if (isSessionAlive(s)) continue;
      if (!connection_.exec(QStringLiteral("UPDATE Entity SET LockedBy = NULL WHERE LockedBy = ?"), {s}, err) ||
          !connection_.exec(QStringLiteral("DELETE FROM EngineSession WHERE SessionId = ?"), {s}, err))
        return false;
    }
    sessionId_ = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    // A backend without such a key gives 0, which is stored as NULL. isSessionAlive() then goes by
    // host and process id.
    const qint64 backendKey = connection_.backend()->sessionKey();
    if (!connection_.exec(QStringLiteral("INSERT INTO EngineSession (SessionId, AuditId, Host, Pid, BackendPid, Started) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {sessionId_, userName(), QSysInfo::machineHostName(), qint64(::getpid()),
                           backendKey ? SqlValue(backendKey) : SqlValue(), now().toString(kDateFormat)},
                          err) ||
        !tx.commit(err)) {
      // The record was not written, so the id is dropped as well; otherwise the destructor would
      // try to end a session that does not exist.
      sessionId_.clear();
      return false;
    }
  }
  // Runs after the commit. If the workspace is missing, openBackend() gives up the object, and its
  // destructor removes the session record just written.
  return setCurrentWorkspace(wid, err);
}

// Releases the session's locks and removes its record. Without a session id it does nothing, which
// covers read-only opens and a second call, since the id is cleared at the end.
void Encyclopedia::endSession() {
  if (sessionId_.isEmpty() || !connection_.isOpen()) return;
  // Best effort: a session that cannot end cleanly is found dead by the next open.
  EncyTransaction tx(connection_);
  // Results are ignored on purpose of the rule above: nobody is left to act on an error. Locks and
  // record go in one transaction, so a record does not vanish while its locks remain.
  if (tx.ok()) {
    connection_.exec(QStringLiteral("UPDATE Entity SET LockedBy = NULL WHERE LockedBy = ?"), {sessionId_});
    connection_.exec(QStringLiteral("DELETE FROM EngineSession WHERE SessionId = ?"), {sessionId_});
    tx.commit();
  }
  sessionId_.clear();
}

// The member changes before the update, since userName() takes the new value from it. An empty
// audit id records the login name instead.
void Encyclopedia::setAuditId(const QString& auditId) {
  auditId_ = auditId;
  if (!sessionId_.isEmpty())
    connection_.exec(QStringLiteral("UPDATE EngineSession SET AuditId = ? WHERE SessionId = ?"), {userName(), sessionId_});
}

// The name written into history, log, workspace and session rows: the audit id, else the USER
// environment variable, else "user", so it is not empty.
QString Encyclopedia::userName() const {
  if (!auditId_.isEmpty()) return auditId_;
  const QString login = qEnvironmentVariable("USER");
  return login.isEmpty() ? QStringLiteral("user") : login;
}

// Tells whether a session may still be using its locks. An answer of false lets callers release or
// ignore them, so each doubtful case is answered with true. It looks at the server's view of the
// connection first, then at the host and process id.
bool Encyclopedia::isSessionAlive(const QString& sessionId) {
  if (sessionId.isEmpty()) return false;
  if (sessionId == sessionId_) return true;
  SqlQuery q = connection_.query(QStringLiteral("SELECT Host, Pid, BackendPid FROM EngineSession WHERE SessionId = ?"),
                                 {sessionId});
  if (!q.next()) return q.failed();  // no record: ended; a failed read: assume it works
  const QString host = q.text(0);
  const qint64 pid = q.integer(1);
  // NULL counts as 0, meaning that no connection key was recorded, and the host and process check
  // below decides.
  if (const qint64 key = q.isNull(2) ? 0 : q.integer(2); key > 0) {
    // A server tells whether the session's connection still works, wherever its client runs.
    // A key equal to this connection's is one of an earlier connection, long gone.
    if (key == connection_.backend()->sessionKey()) return false;
    // A negative answer means the backend cannot tell, and the check falls through to host and
    // process. 1 is alive; 0 and other values that are not negative are ended.
    if (const int alive = connection_.backend()->isSessionKeyAlive(key); alive >= 0) return alive == 1;
  }
  if (host != QSysInfo::machineHostName() || pid <= 0) return true;  // another machine: cannot tell
  if (pid == qint64(::getpid())) return true;  // another encyclopedia object of this process
  // Signal 0 delivers nothing and just tests whether the process exists. EPERM means that it does
  // exist but belongs to another user, so its session counts as alive too.
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Text for messages about locks, so it gives an answer in each case: the audit id, or host and
// process id such as "desk7:4120", or a general phrase when the record is gone or cannot be read.
QString Encyclopedia::sessionUser(const QString& sessionId) {
  SqlQuery q = connection_.query(QStringLiteral("SELECT AuditId, Host, Pid FROM EngineSession WHERE SessionId = ?"), {sessionId});
  if (!q.next()) return QStringLiteral("another session");
  if (!q.text(0).isEmpty()) return q.text(0);
  return QStringLiteral("%1:%2").arg(q.text(1)).arg(q.integer(2));
}

// ---- properties -----------------------------------------------------------------------------

QString Encyclopedia::property(const QString& name, Error* err) {
  SqlQuery q = connection_.query(QStringLiteral("SELECT Value FROM QXProperties WHERE Name = ?"), {name});
  if (q.next()) {
    const QString v = q.text(0);
    // A property stored without a value comes back as an empty string that is not null, while a
    // missing one gives a null string. Callers can tell the two apart with isNull().
    return v.isNull() ? QString(QLatin1String("")) : v;
  }
  // A missing property is no error: err is set just when the read failed.
  if (q.failed()) fail(err, q.error());
  return QString();
}

bool Encyclopedia::setProperty(const QString& name, const QString& value, Error* err) {
  if (name.isEmpty()) return fail(err, ErrorCode::InvalidValue, QStringLiteral("A property needs a name."));
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  // Counts the rows the update matched. Zero means that the name is new and must be inserted; the
  // insert below relies on this count to avoid a second row for a name.
  qint64 changed = 0;
  if (!connection_.exec(QStringLiteral("UPDATE QXProperties SET Value = ? WHERE Name = ?"), {value, name}, err, &changed))
    return false;
  if (changed == 0 &&
      !connection_.exec(QStringLiteral("INSERT INTO QXProperties (Name, Value) VALUES (?, ?)"), {name, value}, err))
    return false;
  return tx.commit(err);
}

// Falls back to the file's base name when the property is missing, empty or cannot be read, so it
// reports no error.
QString Encyclopedia::displayName() {
  const QString name = property(QStringLiteral("DisplayName"));
  return name.isEmpty() ? QFileInfo(path()).completeBaseName() : name;
}

// ---- workspaces -----------------------------------------------------------------------------

namespace {
// Reads by position, so the indexes must follow the order of kWorkspaceColumns below. NULL in the
// parent, working-copy and origin columns becomes 0, which the rest of the code takes as "none".
Workspace workspaceFromRow(const SqlQuery& q) {
  Workspace w;
  w.id = q.int32(0);
  w.parentId = q.isNull(1) ? 0 : q.int32(1);
  w.name = q.text(2);
  w.path = q.text(3);
  w.baseline = q.int32(4);
  w.createdBy = q.text(5);
  w.description = q.text(6);
  w.readOnly = q.integer(7) != 0;
  w.workingCopyOf = q.isNull(8) ? 0 : q.int32(8);
  w.created = q.text(9);
  w.originId = q.isNull(10) ? 0 : q.int32(10);
  w.originMark = q.isNull(11) ? 0 : q.integer(11);
  return w;
}
const QString kWorkspaceColumns = QStringLiteral(
    "WID, ParentWID, Name, Path, Baseline, CreatedBy, Description, ReadOnly, WorkingCopyOf, Created, OriginWID, "
    "OriginHistId");
}  // namespace

// On a failed read the rows found so far are still returned, so a caller that needs the complete
// list must look at err.
QList<Workspace> Encyclopedia::workspaces(Error* err) {
  QList<Workspace> out;
  SqlQuery q = connection_.query(QStringLiteral("SELECT ") + kWorkspaceColumns + QStringLiteral(" FROM Workspace ORDER BY WID"));
  while (q.next()) out << workspaceFromRow(q);
  if (q.failed()) fail(err, q.error());
  return out;
}

std::optional<Workspace> Encyclopedia::workspace(qint32 id, Error* err) {
  SqlQuery q = connection_.query(QStringLiteral("SELECT ") + kWorkspaceColumns + QStringLiteral(" FROM Workspace WHERE WID = ?"), {id});
  if (q.next()) return workspaceFromRow(q);
  // Unlike property() and user(), a missing row is an error here, so an empty result comes with a
  // reason for the caller to pass on.
  fail(err, q.failed() ? q.error() : Error{ErrorCode::NoSuchWorkspace, QStringLiteral("There is no workspace %1.").arg(id), 0});
  return std::nullopt;
}

// Switches the cached workspace state together. The lookup comes first, so an unknown id leaves
// the old workspace selected. It is also called with the id already current, to refresh the
// read-only flag after a change to the workspace's row.
bool Encyclopedia::setCurrentWorkspace(qint32 id, Error* err) {
  const std::optional<Workspace> w = workspace(id, err);
  if (!w) return false;
  workspaceId_ = id;
  // A workspace is closed to changes either by its own flag or by having a baseline number other
  // than 0.
  workspaceReadOnly_ = w->readOnly || w->baseline != 0;
  files_.setWorkspaceId(id);
  return true;
}

// A new child starts with its parent's content, so the parent is also the source of the copy, and
// WorkingCopyOf stays NULL.
qint32 Encyclopedia::createWorkspace(qint32 parentId, const QString& name, const QString& description, Error* err) {
  return makeWorkspace(parentId, parentId, name, description, false, err);
}

qint32 Encyclopedia::cloneWorkspace(qint32 originalId, const QString& name, const QString& description, Error* err) {
  const std::optional<Workspace> original = workspace(originalId, err);
  if (!original) return 0;
  // A clone sits beside its original; the top workspace has no parent, so its clone sits below it.
  const qint32 parentId = original->parentId != 0 ? original->parentId : originalId;
  // The last flag is what records the original in WorkingCopyOf. The original is also the source,
  // even when the clone sits beside it under another parent.
  return makeWorkspace(parentId, originalId, name, description, true, err);
}

// Adds the workspace row and its copied content in one transaction. Returns the new id, or 0 on
// failure; 0 is not a valid id, since numbering starts at 1.
qint32 Encyclopedia::makeWorkspace(qint32 parentId, qint32 sourceId, const QString& name, const QString& description,
                                   bool clone, Error* err) {
  // Trimming is for the test alone: a name with blanks around it is stored as given.
  if (name.trimmed().isEmpty()) {
    fail(err, ErrorCode::EmptyName, QStringLiteral("A workspace needs a name."));
    return 0;
  }
  const std::optional<Workspace> parent = workspace(parentId, err);
  if (!parent) return 0;
  // The source needs its own lookup just when it differs from the parent, which was found above.
  if (sourceId != parentId && !workspace(sourceId, err)) return 0;
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return 0;
  const QVariant top = connection_.value(QStringLiteral("SELECT COALESCE(MAX(WID), 0) FROM Workspace"), {}, err);
  if (!top.isValid()) return 0;
  // One above the highest id in use: with 1, 2 and 5 present the next is 6, and the gap at 3 is
  // left alone.
  qint32 id = top.toInt() + 1;
  // Past 32767, the largest signed 16-bit number, the query looks for the lowest free id that
  // follows a used one. With 1, 2, 4 and 32767 present it finds 3. It can start from 1 because the
  // top workspace cannot be deleted.
  if (id > 32767) {
    // Ids of deleted workspaces are taken again only when the top of the range is used up.
    const QVariant gap = connection_.value(
        QStringLiteral("SELECT MIN(w.WID + 1) FROM Workspace w WHERE NOT EXISTS "
                       "(SELECT 1 FROM Workspace v WHERE v.WID = w.WID + 1) AND w.WID < 32767"),
        {}, err);
    // With no gap MIN works on no rows and gives NULL, which ends here as an invalid value or as
    // 0. A found gap is at least 2.
    if (!gap.isValid() || gap.toInt() <= 1) {
      fail(err, ErrorCode::InvalidValue, QStringLiteral("No workspace id is left."));
      return 0;
    }
    id = gap.toInt();
  }
  // The mark is read inside the copy's transaction: the content copied is the one it names.
  const QVariant mark = connection_.value(QStringLiteral("SELECT COALESCE(MAX(HistId), 0) FROM History"), {}, err);
  if (!mark.isValid()) return 0;
  // The path grows by one name per level, as in "Top\Sales\Draft".
  const QString path = parent->path + QLatin1Char('\\') + name;
  // OriginWID and OriginHistId are filled for children and clones alike and name the content the
  // copy started from; WorkingCopyOf is filled for clones alone.
  if (!connection_.exec(QStringLiteral("INSERT INTO Workspace (WID, ParentWID, Name, Path, CreatedBy, Description, Created, "
                                       "WorkingCopyOf, OriginWID, OriginHistId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, parentId, name, path, userName(), description, now().toString(kDateFormat),
                         clone ? SqlValue(sourceId) : SqlValue(), sourceId, mark.toLongLong()},
                        err))
    return 0;
  if (!copyWorkspaceContent(sourceId, id, err)) return 0;
  // The id is handed out after a successful commit, so a caller does not receive one whose rows
  // are not there.
  return tx.commit(err) ? id : 0;
}

// Copies the rows of each listed table from one workspace to another under the new id. It opens no
// transaction, so the caller must hold one, and it adds to what is there, so the target must be
// empty first: new in makeWorkspace(), cleared in replaceWorkspace().
bool Encyclopedia::copyWorkspaceContent(qint32 fromId, qint32 toId, Error* err) {
  for (const CopiedTable& t : kCopied) {
    const QString cols = QString::fromLatin1(t.columns);
    // Table and column names are the store's constants; only the ids are parameters.
    const QString sql = QStringLiteral("INSERT INTO %1 (WID, %2) SELECT ?, %2 FROM %1 WHERE WID = ?").arg(QLatin1String(t.table), cols);
    // The first mark is the constant selected as the new WID, the second picks the rows to copy;
    // swapped, the copy would run the other way.
    if (!connection_.exec(sql, {toId, fromId}, err)) return false;
  }
  return true;
}

// Refuses the top workspace, the current one, one with workspaces below it and one with locked
// items. Clones of it survive: their WorkingCopyOf is set to NULL. The statements here do not
// touch History.
bool Encyclopedia::deleteWorkspace(qint32 id, Error* err) {
  const std::optional<Workspace> w = workspace(id, err);
  if (!w) return false;
  if (w->parentId == 0) return fail(err, ErrorCode::NotPermitted, QStringLiteral("The top workspace cannot be deleted."));
  if (id == workspaceId_) return fail(err, ErrorCode::NotPermitted, QStringLiteral("The current workspace cannot be deleted."));
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  const QVariant children = connection_.value(QStringLiteral("SELECT count(*) FROM Workspace WHERE ParentWID = ?"), {id}, err);
  if (!children.isValid()) return false;
  if (children.toInt() > 0)
    return fail(err, ErrorCode::NotPermitted, QStringLiteral("Workspace \"%1\" has workspaces below it.").arg(w->name));
  // Locks of this session count as well, and so do those of sessions that have ended, unlike the
  // checks in a replace or a merge.
  const QVariant locked = connection_.value(
      QStringLiteral("SELECT count(*) FROM Entity WHERE WID = ? AND LockedBy IS NOT NULL AND LockedBy <> ''"), {id}, err);
  if (!locked.isValid()) return false;
  if (locked.toInt() > 0)
    return fail(err, ErrorCode::Locked, QStringLiteral("Items of workspace \"%1\" are in use.").arg(w->name));
  // Items take their properties, relations and drawing data with them.
  for (const char* sql : {"DELETE FROM Relationship WHERE WID = ?", "DELETE FROM Entity WHERE WID = ?",
                          "DELETE FROM Files WHERE WID = ?", "UPDATE Workspace SET WorkingCopyOf = NULL WHERE WorkingCopyOf = ?",
                          "DELETE FROM Workspace WHERE WID = ?"})
    if (!connection_.exec(QString::fromLatin1(sql), {id}, err)) return false;
  return tx.commit(err);
}

namespace {
// A history row of an item as it stands in a workspace, with the properties memo of that
// workspace's last row of the item (the content the item carries).
const char* const kHistoryOfRow =
    "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, CR1, CR2, CR3, Memo) "
    "SELECT e.ddId, ?, e.Class, e.Type, e.Name, e.GUID, e.Version, ?, ?, ?, ?, ?, ?, "
    "COALESCE((SELECT h.Memo FROM History h WHERE h.ddId = e.ddId AND h.WID = ? ORDER BY h.HistId DESC LIMIT 1), '') "
    "FROM Entity e WHERE e.WID = ? AND e.ddId = ?";
// Its text made once: the statement runs once per item, and the connection finds its prepared
// statement by the text.
const QString& historyOfRow() {
  // The ten values are bound in this order: workspace of the new row, kind, date, user, three
  // change request fields, workspace whose last memo is taken, then workspace and id of the Entity
  // row. The Entity row must exist when the statement runs, or no history is written.
  static const QString text = QString::fromLatin1(kHistoryOfRow);
  return text;
}
// The item tables copied item by item (relations and files apart).
const char* const kItemTables[] = {"Entity", "Properties", "DiagramData", "SymbolData", "SymbolField", "LinePoint"};
}  // namespace

// Gives the target the content of the copy while the target keeps its id, name and parent. The
// steps depend on their order: find the differences, write history for vanishing items, empty the
// target, copy, then write history for added and changed items. The copy itself stays in place.
bool Encyclopedia::replaceWorkspace(qint32 copyId, qint32 targetId, Error* err) {
  const std::optional<Workspace> copy = workspace(copyId, err);
  if (!copy) return false;
  const std::optional<Workspace> target = workspace(targetId, err);
  if (!target) return false;
  if (copyId == targetId) return fail(err, ErrorCode::InvalidValue, QStringLiteral("A workspace cannot take its own place."));
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  // Locks held by this session do not stand in the way; those of any other session stop the
  // exchange.
  const QVariant locked = connection_.value(
      QStringLiteral("SELECT count(*) FROM Entity WHERE WID = ? AND LockedBy IS NOT NULL AND LockedBy <> '' AND LockedBy <> ?"),
      {targetId, sessionId_}, err);
  if (!locked.isValid()) return false;
  if (locked.toInt() > 0)
    return fail(err, ErrorCode::Locked, QStringLiteral("Items of workspace \"%1\" are in use.").arg(target->name));
  // What the exchange adds, changes and deletes in the target.
  struct Change {
    qint32 ddId;
    // "A" for added or "C" for changed, as written to ChangeKind; it points to a string literal,
    // so nothing has to be freed.
    const char* kind;
  };
  QList<Change> changes;
  {
    // The left join yields NULL for the target's version when the item is not there. The changes
    // found must be read now, since the target's rows are deleted below.
    SqlQuery q = connection_.query(
        QStringLiteral("SELECT c.ddId, t.Version, c.Version FROM Entity c LEFT JOIN Entity t ON t.ddId = c.ddId AND t.WID = ? "
                       "WHERE c.WID = ? ORDER BY c.ddId"),
        {targetId, copyId});
    while (q.next()) {
      // Version numbers decide, not content: 3 in the target against 5 in the copy is a change, 4
      // against 4 gets no history row, although that item's rows are replaced too.
      if (q.isNull(1)) changes << Change{q.int32(0), "A"};
      else if (q.integer(1) != q.integer(2)) changes << Change{q.int32(0), "C"};
    }
    if (q.failed()) return fail(err, q.error());
  }
  // Items that the target has and the copy lacks, which will be gone after the exchange.
  QList<qint32> gone;
  {
    SqlQuery q = connection_.query(
        QStringLiteral("SELECT t.ddId FROM Entity t WHERE t.WID = ? AND NOT EXISTS "
                       "(SELECT 1 FROM Entity c WHERE c.WID = ? AND c.ddId = t.ddId) ORDER BY t.ddId"),
        {targetId, copyId});
    while (q.next()) gone << q.int32(0);
    if (q.failed()) return fail(err, q.error());
  }
  // One time for the whole exchange, so its history rows can be seen to belong together.
  const QString when = now().toString(kDateFormat);
  const ChangeRequest& cr = changeRequest_;
  for (qint32 id : std::as_const(gone))
    if (!connection_.exec(historyOfRow(),
                          {targetId, QStringLiteral("D"), when, userName(), cr.cr1, cr.cr2, cr.cr3, targetId, targetId, id}, err))
      return false;
  for (const char* sql : {"DELETE FROM Relationship WHERE WID = ?", "DELETE FROM Entity WHERE WID = ?", "DELETE FROM Files WHERE WID = ?",
                          "UPDATE Workspace SET Baseline = 0 WHERE WID = ?"})
    if (!connection_.exec(QString::fromLatin1(sql), {targetId}, err)) return false;
  // The target is empty at this point. A failure here or in the copy returns before the commit, so
  // the emptied state is not committed.
  if (!passFaultPoint("Encyclopedia.replaceWorkspace", err) || !copyWorkspaceContent(copyId, targetId, err)) return false;
  // Runs after the copy, so each row describes the target's new Entity row. The memo is looked up
  // in the copy's history, where the new content was recorded, while the row is filed under the
  // target.
  for (const Change& c : std::as_const(changes))
    if (!connection_.exec(historyOfRow(),
                          {targetId, QLatin1String(c.kind), when, userName(), cr.cr1, cr.cr2, cr.cr3, copyId, targetId, c.ddId}, err))
      return false;
  if (!tx.commit(err)) return false;
  // The baseline was set to 0, so the cached read-only flag may be out of date; someone working in
  // the copy is moved on to the target as well.
  if (workspaceId_ == copyId || workspaceId_ == targetId) return setCurrentWorkspace(targetId, err);
  return true;
}

// Carries chosen items from the current workspace into the target, all or none. Entity rows go
// first, one by one with checks and history, then the items' other rows in bulk, then deletions,
// then relations. Relations come last because they are copied only where both ends exist in the
// target's final set of items.
bool Encyclopedia::mergeInto(qint32 target, const QList<MergeEntry>& changes, const QList<MergeEntry>& deletions,
                             bool takeHeld, QStringList* log, Error* err) {
  // On a refusal the log gets this single line; the lines collected for entries done so far are
  // dropped, since their work is not committed.
  const auto refuse = [&](const Error& e) {
    if (log) *log << QStringLiteral("Merge failed, nothing was changed: %1").arg(e.message);
    if (err) *err = e;
    return false;
  };
  Error e;
  const std::optional<Workspace> into = workspace(target, &e);
  if (!into) return refuse(e);
  if (target == workspaceId_) return refuse({ErrorCode::InvalidValue, QStringLiteral("A workspace cannot be merged into itself."), 0});
  // A baseline or read-only target is refused here, whereas replaceWorkspace() accepts a baseline
  // and resets it.
  if (into->baseline != 0 || into->readOnly)
    return refuse({ErrorCode::ReadOnly, QStringLiteral("Workspace \"%1\" takes no changes.").arg(into->name), 0});
  // Held back until the commit has succeeded, so the log does not report items that were not
  // merged.
  QStringList lines;
  EncyTransaction tx(connection_);
  if (!tx.ok(&e)) return refuse(e);
  QList<qint32> copied;
  for (const MergeEntry& entry : changes) {
    QString line;
    if (!mergeEntry(target, entry, false, takeHeld, &line, &e)) return refuse(e);
    lines << line;
    copied << entry.ddId;
  }
  // Runs of the copied items' ids, each bound as a list: "?, ?, ..." and the ids.
  constexpr qsizetype kRun = 200;
  // Splits the ids so that no statement binds more than 200 of them: 450 items make runs of 200,
  // 200 and 50. With nothing copied no statement runs and the result is true. It stops at the
  // first run that fails.
  const auto runs = [&](const std::function<bool(const QString& marks, const QList<SqlValue>& ids)>& each) {
    for (qsizetype from = 0; from < copied.size(); from += kRun) {
      const qsizetype n = std::min(kRun, copied.size() - from);
      QString marks = QStringLiteral("?");
      for (qsizetype i = 1; i < n; ++i) marks += QStringLiteral(", ?");
      QList<SqlValue> ids;
      for (qsizetype i = 0; i < n; ++i) ids << copied[from + i];
      if (!each(marks, ids)) return false;
    }
    return true;
  };
  // The copied items' other rows, table by table (an item taken again was dropped from the
  // target with its rows first; the deletions below take theirs along).
  for (const char* table : kItemTables)
    for (const CopiedTable& t : kCopied) {
      // Finds the column list of each item table by comparing text. Entity is left out because
      // mergeEntry() has already written those rows with their new versions. Relationship and
      // Files are not item tables, so files are not merged.
      if (qstrcmp(t.table, table) != 0 || qstrcmp(table, "Entity") == 0) continue;
      const QString cols = QString::fromLatin1(t.columns);
      if (!runs([&](const QString& marks, const QList<SqlValue>& ids) {
            const QString sql = QStringLiteral("INSERT INTO %1 (WID, %2) SELECT ?, %2 FROM %1 WHERE WID = ? AND ddId IN (%3)")
                                    .arg(QLatin1String(t.table), cols, marks);
            return connection_.exec(sql, QList<SqlValue>{target, workspaceId_} + ids, &e);
          }))
        return refuse(e);
    }
  // Deleting before the relations are copied keeps a relation to a deleted item out of the target,
  // because the test for both ends then fails.
  for (const MergeEntry& entry : deletions) {
    QString line;
    if (!mergeEntry(target, entry, true, takeHeld, &line, &e)) return refuse(e);
    lines << line;
  }
  // Relations of the copied items as the current workspace has them, where both ends are
  // there: per end, one statement for a run of items (their ids bound in a list), each
  // finding its rows by an index. A relation met again from its other end is there already.
  for (const char* end : {"r.Id1", "r.Id2"})
    if (!runs([&](const QString& marks, const QList<SqlValue>& ids) {
          // A relation between copied items 7 and 9 is added in the Id1 pass and found present in
          // the Id2 pass. One from 7 to an item that was not copied is added if the target has
          // that item, and left out otherwise. The marks take target, source, the run's ids, then
          // the target three times.
          const QString sql =
              QStringLiteral("INSERT INTO Relationship (WID, RelType, Id1, Id2, Seq, ConnectPos) "
                             "SELECT ?, r.RelType, r.Id1, r.Id2, r.Seq, r.ConnectPos FROM Relationship r WHERE r.WID = ? AND %1 IN (%2) "
                             "AND EXISTS (SELECT 1 FROM Entity a WHERE a.WID = ? AND a.ddId = r.Id1) "
                             "AND EXISTS (SELECT 1 FROM Entity b WHERE b.WID = ? AND b.ddId = r.Id2) "
                             "AND NOT EXISTS (SELECT 1 FROM Relationship x WHERE x.WID = ? AND x.RelType = r.RelType "
                             "AND x.Id1 = r.Id1 AND x.Id2 = r.Id2)")
                  .arg(QLatin1String(end), marks);
          return connection_.exec(sql, QList<SqlValue>{target, workspaceId_} + ids + QList<SqlValue>{target, target, target}, &e);
        }))
      return refuse(e);
  if (!tx.commit(&e)) return refuse(e);
  if (log) {
    *log << lines;
    *log << QStringLiteral("Merge complete: %1 item(s) copied, %2 deleted into workspace \"%3\".")
                .arg(changes.size())
                .arg(deletions.size())
                .arg(into->name);
  }
  return true;
}

// Does one entry inside mergeInto()'s transaction and does not commit. For a copy it writes just
// the Entity and history rows; the other rows follow in bulk. The report line is set on success,
// so callers must not use it after a false.
bool Encyclopedia::mergeEntry(qint32 target, const MergeEntry& entry, bool deletion, bool takeHeld, QString* line,
                              Error* err) {
  if (!passFaultPoint("Encyclopedia.mergeEntry", err)) return false;
  // The name is filled in last, so a percent sign with a number in it is not taken for a place
  // still to fill.
  const QString what = QStringLiteral("%1 %2 %3 \"%4\"").arg(entry.itemClass).arg(entry.type).arg(entry.ddId).arg(entry.name);
  const qint32 source = workspaceId_;
  // The item's rows in the target and in the current workspace, read with one statement: the
  // item's rows of all workspaces are few and next to each other in the key, and a list of
  // workspaces (WID IN (?, ?)) would make the store build a table of it at every run.
  struct Row {
    bool present = false;
    qint32 itemClass = 0, type = 0, version = 0;
    QString name, lockedBy, frozenBy, checkedOutBy;
  };
  Row inTargetRow, inSourceRow;
  {
    SqlQuery q = connection_.query(QStringLiteral("SELECT WID, Class, Type, Name, Version, LockedBy, FrozenBy, CheckedOutBy "
                                                  "FROM Entity WHERE ddId = ?"),
                                   {entry.ddId});
    while (q.next()) {
      const qint32 wid = q.int32(0);
      if (wid != target && wid != source) continue;
      // The two ids differ, as mergeInto() refuses the current workspace as target, so one row
      // cannot overwrite the other.
      Row& r = wid == target ? inTargetRow : inSourceRow;
      // The values follow the order of the fields in Row, not of the columns: Version is column 4
      // but comes before Name, column 3.
      r = Row{true, q.int32(1), q.int32(2), q.int32(4), q.text(3), q.text(5), q.text(6), q.text(7)};
    }
    if (q.failed()) return fail(err, q.error());
  }
  // The entry must name the item as it stands, or as a history row of the current workspace
  // showed it.
  const auto matches = [&](qint32 wid, qint32* version, bool* present) -> bool {
    const Row& r = wid == target ? inTargetRow : inSourceRow;
    *present = r.present;
    // A missing row is not refused here; the caller decides what it means, and the version keeps
    // its starting value of 0.
    if (!r.present) return true;
    *version = r.version;
    if (r.itemClass != entry.itemClass || r.type != entry.type)
      return fail(err, ErrorCode::InvalidValue, QStringLiteral("%1: the item is of another class or type.").arg(what));
    // An item renamed since the entry was made still matches if the current workspace's history
    // knows it by the entry's name. Class and type have no such allowance.
    if (r.name != entry.name) {
      const QVariant seen = connection_.value(
          QStringLiteral("SELECT count(*) FROM History WHERE ddId = ? AND WID = ? AND Name = ?"), {entry.ddId, source, entry.name}, err);
      if (!seen.isValid()) return false;
      if (seen.toInt() == 0)
        return fail(err, ErrorCode::InvalidValue, QStringLiteral("%1: the item is named \"%2\".").arg(what, r.name));
    }
    // Holds are tested in the target alone, because that is where rows are replaced; an item
    // locked or frozen in the current workspace can still be copied.
    if (wid == target) {
      // A lock left by an ended session or held by this one does not count. takeHeld, below, gets
      // past freezing and check-out but not past a living lock.
      if (!r.lockedBy.isEmpty() && r.lockedBy != sessionId_ && isSessionAlive(r.lockedBy))
        return fail(err, ErrorCode::Locked, QStringLiteral("%1 is in use by %2.").arg(what, sessionUser(r.lockedBy)));
      if (!takeHeld && (!r.frozenBy.isEmpty() || !r.checkedOutBy.isEmpty()))
        return fail(err, ErrorCode::Locked, QStringLiteral("%1 is frozen or checked out.").arg(what));
    }
    return true;
  };
  qint32 targetVersion = 0, sourceVersion = 0;
  bool inTarget = false, inSource = false;
  if (!matches(target, &targetVersion, &inTarget)) return false;
  const QString when = now().toString(kDateFormat);
  const ChangeRequest& cr = changeRequest_;
  const auto dropFromTarget = [&]() {
    // The entity row takes its properties, drawing data and relations (at either end) along:
    // the tables' foreign keys cascade, each finding its rows by an index.
    return connection_.exec(QStringLiteral("DELETE FROM Entity WHERE WID = ? AND ddId = ?"), {target, entry.ddId}, err);
  };
  if (deletion) {
    // An item already absent has reached the wanted state, so it is reported as done and gets no
    // history row.
    if (!inTarget) {
      *line = QStringLiteral("Deleted %1: not in the target already.").arg(what);
      return true;
    }
    // The history statement reads the target's Entity row, so it must run before the row is
    // dropped.
    if (!connection_.exec(historyOfRow(),
                          {target, QStringLiteral("D"), when, userName(), cr.cr1, cr.cr2, cr.cr3, target, target, entry.ddId}, err) ||
        !dropFromTarget())
      return false;
    *line = QStringLiteral("Deleted %1.").arg(what);
    return true;
  }
  if (!matches(source, &sourceVersion, &inSource)) return false;
  if (!inSource) return fail(err, ErrorCode::NoSuchItem, QStringLiteral("%1 is not in the current workspace.").arg(what));
  // The old row is removed with its properties, drawing data and relations, so the rows copied
  // later do not mix with earlier ones or meet a row with the same key.
  if (inTarget && !dropFromTarget()) return false;
  // The entity row with its new version (and no lock: the column is left out); the item's
  // other rows are copied for all entries at once (mergeInto). The row is read and written
  // with two statements: an INSERT ... SELECT from its own table would make the store put the
  // row in a table of its own first. The texts are made once: the connection keeps their
  // prepared statements.
  static const QString readEntity =
      QStringLiteral("SELECT %1 FROM Entity WHERE WID = ? AND ddId = ?").arg(QString::fromLatin1(kEntityColumns));
  // The split relies on a comma and exactly one blank between names in kEntityColumns, and on
  // "Version" appearing there by that spelling.
  static const QStringList entityColumns = QString::fromLatin1(kEntityColumns).split(QStringLiteral(", "));
  static const qsizetype versionColumn = entityColumns.indexOf(QStringLiteral("Version"));
  // One mark for WID and one per column: 17 columns give 18 marks. It uses entityColumns, so it
  // has to stay below that static.
  static const QString writeEntity = [] {
    QString marks = QStringLiteral("?");
    for (qsizetype i = 0; i < entityColumns.size(); ++i) marks += QStringLiteral(", ?");
    return QStringLiteral("INSERT INTO Entity (WID, %1) VALUES (%2)").arg(QString::fromLatin1(kEntityColumns), marks);
  }();
  // A changed item continues the target's count and a new one keeps its source version: 4 in the
  // target and 9 in the source gives 5, while an item missing from the target arrives as 9.
  const qint32 version = inTarget ? targetVersion + 1 : sourceVersion;
  QList<SqlValue> row;
  row.reserve(entityColumns.size() + 1);
  row << target;
  {
    SqlQuery q = connection_.query(readEntity, {source, entry.ddId});
    if (!q.next()) {
      if (q.failed()) return fail(err, q.error());
      return fail(err, ErrorCode::NoSuchItem, QStringLiteral("%1 is not in the current workspace.").arg(what));
    }
    // Each value goes over as it stands except the version, so the freeze and check-out marks of
    // the current workspace's row arrive in the target as well.
    for (int i = 0; i < int(entityColumns.size()); ++i) {
      if (i == versionColumn) {
        row << version;
        continue;
      }
      SqlValue v = q.value(i);
      if (v.isNull() && !q.isNull(i)) v = SqlValue(QStringLiteral(""));  // an empty text stays text
      row << v;
    }
  }
  if (!connection_.exec(writeEntity, row, err)) return false;
  // The history row as historyOfRow() makes it, its memo read first: a statement writing
  // History that reads History too would go through a temporary table.
  SqlValue memo;
  {
    // The latest memo comes from the current workspace's history, since the content comes from
    // there; the target's own memo describes what was replaced.
    SqlQuery q = connection_.query(
        QStringLiteral("SELECT Memo FROM History WHERE ddId = ? AND WID = ? ORDER BY HistId DESC LIMIT 1"), {entry.ddId, source});
    if (q.next()) memo = q.value(0);
    if (q.failed()) return fail(err, q.error());
  }
  // An item without history there gets an empty memo, matching the COALESCE in historyOfRow().
  if (memo.isNull()) memo = SqlValue(QStringLiteral(""));
  static const QString historyWithMemo = QStringLiteral(
      "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, CR1, CR2, CR3, Memo) "
      "SELECT e.ddId, ?, e.Class, e.Type, e.Name, e.GUID, e.Version, ?, ?, ?, ?, ?, ?, ? FROM Entity e WHERE e.WID = ? AND e.ddId = ?");
  // Reads the target's Entity row written just above, so the history shows the new version number.
  // The kind depends on whether the item was in the target before the drop.
  if (!connection_.exec(historyWithMemo, {target, inTarget ? QStringLiteral("C") : QStringLiteral("A"), when, userName(), cr.cr1,
                                          cr.cr2, cr.cr3, memo, target, entry.ddId},
                        err))
    return false;
  *line = QStringLiteral("%1 %2 as version %3.").arg(inTarget ? QStringLiteral("Changed") : QStringLiteral("Added"), what).arg(version);
  return true;
}

// The count of changed rows serves as the test whether the workspace exists, which saves a lookup
// before the update.
bool Encyclopedia::setWorkspaceReadOnly(qint32 id, bool readOnly, Error* err) {
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  qint64 changed = 0;
  if (!connection_.exec(QStringLiteral("UPDATE Workspace SET ReadOnly = ? WHERE WID = ?"), {readOnly, id}, err, &changed))
    return false;
  if (changed == 0) return fail(err, ErrorCode::NoSuchWorkspace, QStringLiteral("There is no workspace %1.").arg(id));
  if (!tx.commit(err)) return false;
  // The current workspace's flag is cached, so it is read again after the commit; other workspaces
  // need no refresh.
  if (id == workspaceId_) return setCurrentWorkspace(id, err);
  return true;
}

// Sets the number that marks a workspace as a baseline. 0 makes it an ordinary workspace again,
// and any higher number closes it to changes through setCurrentWorkspace() and the check in
// mergeInto().
bool Encyclopedia::setWorkspaceBaseline(qint32 id, qint32 baseline, Error* err) {
  if (baseline < 0) return fail(err, ErrorCode::InvalidValue, QStringLiteral("A baseline number is 0 or more."));
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  qint64 changed = 0;
  if (!connection_.exec(QStringLiteral("UPDATE Workspace SET Baseline = ? WHERE WID = ?"), {baseline, id}, err, &changed))
    return false;
  if (changed == 0) return fail(err, ErrorCode::NoSuchWorkspace, QStringLiteral("There is no workspace %1.").arg(id));
  if (!tx.commit(err)) return false;
  if (id == workspaceId_) return setCurrentWorkspace(id, err);
  return true;
}

// ---- users, collections, display modes, log -------------------------------------------------

std::optional<User> Encyclopedia::user(const QString& auditId, Error* err) {
  SqlQuery q = connection_.query(QStringLiteral("SELECT AuditId, PasswordHash, Roles, \"Groups\" FROM Users WHERE AuditId = ?"), {auditId});
  if (q.next()) return User{q.text(0), q.text(1), q.text(2), q.text(3)};
  // An unknown user gives an empty result without an error, so callers tell it from a failed read
  // by looking at err.
  if (q.failed()) fail(err, q.error());
  return std::nullopt;
}

// Replaces the whole record by deleting and inserting in one transaction, so fields left empty in
// u overwrite stored ones. The password hash is stored as given; no hashing is done here.
bool Encyclopedia::setUser(const User& u, Error* err) {
  if (u.auditId.isEmpty()) return fail(err, ErrorCode::InvalidValue, QStringLiteral("A user needs an audit id."));
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  if (!connection_.exec(QStringLiteral("DELETE FROM Users WHERE AuditId = ?"), {u.auditId}, err) ||
      !connection_.exec(QStringLiteral("INSERT INTO Users (AuditId, PasswordHash, Roles, \"Groups\") VALUES (?, ?, ?, ?)"),
                        {u.auditId, u.passwordHash, u.roles, u.groups}, err))
    return false;
  return tx.commit(err);
}

QList<Encyclopedia::Collection> Encyclopedia::collections(Error* err) {
  QList<Collection> out;
  {
    SqlQuery q = connection_.query(QStringLiteral("SELECT Id, LongName, ShortName, HasDiagrams FROM Collection ORDER BY Id"));
    while (q.next()) out << Collection{q.int32(0), q.text(1), q.text(2), q.integer(3) != 0, {}};
    // A partial list is not returned: a failure here or while reading members gives an empty list
    // and an error, unlike workspaces(). The block ends this query before the member queries
    // start.
    if (q.failed()) {
      fail(err, q.error());
      return {};
    }
  }
  for (Collection& c : out) {
    SqlQuery q = connection_.query(
        QStringLiteral("SELECT Class, Type, \"Key\", Depth FROM CollectionType WHERE Id = ? ORDER BY Seq, Class, Type"), {c.id});
    while (q.next()) c.members << MetaCollectionMember{q.int32(0), q.int32(1), q.text(2), q.int32(3)};
    if (q.failed()) {
      fail(err, q.error());
      return {};
    }
  }
  return out;
}

// A list held in browserCollections_ takes precedence and leaves err untouched. While it is empty,
// the stored collections are read from the database at each call.
QList<Encyclopedia::Collection> Encyclopedia::browserCollections(Error* err) {
  if (!browserCollections_.isEmpty()) return browserCollections_;
  return collections(err);
}

QList<Encyclopedia::DisplayMode> Encyclopedia::displayModes(qint32 scope, Error* err) {
  QList<DisplayMode> out;
  SqlQuery q = connection_.query(QStringLiteral("SELECT Scope, DiagType, SymType, HasMode, WMode, DwMode, DwMode2 FROM DisplayMode "
                                                "WHERE Scope = ? ORDER BY DiagType, SymType"),
                                 {scope});
  while (q.next())
    out << DisplayMode{q.int32(0), q.int32(1), q.int32(2), q.integer(3) != 0, q.int32(4), q.int32(5), q.int32(6)};
  if (q.failed()) fail(err, q.error());
  return out;
}

// Scope, diagram type and symbol type together identify a mode. Deleting before inserting leaves
// one row for them, whether or not there was one before.
bool Encyclopedia::setDisplayMode(const DisplayMode& m, Error* err) {
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  if (!connection_.exec(QStringLiteral("DELETE FROM DisplayMode WHERE Scope = ? AND DiagType = ? AND SymType = ?"),
                        {m.scope, m.diagramType, m.symbolType}, err) ||
      !connection_.exec(QStringLiteral("INSERT INTO DisplayMode (Scope, DiagType, SymType, HasMode, WMode, DwMode, DwMode2) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {m.scope, m.diagramType, m.symbolType, m.hasMode, m.word, m.dword, m.dword2}, err))
    return false;
  return tx.commit(err);
}

// Writes the entry in its own transaction, with the user as userName() gives it and the running
// application's version, not that of the schema.
bool Encyclopedia::log(const QString& message, Error* err) {
  EncyTransaction tx(connection_);
  if (!tx.ok(err)) return false;
  if (!connection_.exec(QStringLiteral("INSERT INTO QX_LOG (Date, UserId, Version, Message) VALUES (?, ?, ?, ?)"),
                        {now().toString(kDateFormat), userName(), QCoreApplication::applicationVersion(), message}, err))
    return false;
  return tx.commit(err);
}

}  // namespace qx::engine
