/*
 * Opens a database session through Qt Sql's SQLite or PostgreSQL driver and runs statements,
 * procedures and transactions on it. Open resolves the connection string into m_source and adds a
 * Qt connection under the name in m_dbName; the other methods look the handle up again by that
 * name. Statements given to run and openRows pass the timeout, the mapping to the dialect and an
 * optional precondition before they are executed, and driver errors end in fail. Registered
 * recordsets are tracked so that closing can detach them before the database goes. m_transaction
 * and m_atomicDepth together decide whether an atomic block is a real transaction or a savepoint.
 */
#include "platform/ado/Connection.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataLink.h"
#include "platform/ado/Errors.h"
#include "platform/ado/Procedure.h"
#include "platform/ado/Properties.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowSource.h"
#include "platform/ado/SqlTypes.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace qx::ado {

QX_REGISTER_CLASS(Connection, "ADODB.Connection", "{00000514-0000-0010-8000-00AA006D2EA4}")

namespace {

constexpr char kClass[] = "Connection";

// The counter makes each name new ("qxado-1", "qxado-2"), because QSqlDatabase::addDatabase
// replaces a connection that already has the given name.
QString newConnectionName() {
  static int counter = 0;
  return QStringLiteral("qxado-%1").arg(++counter);
}

// An optional argument counts as passed unless it is Empty, Missing or Null. An empty string does
// count, which is why Open tests the connection string for emptiness as well.
bool given(const QVariant& v) { return !com::isEmpty(v) && !com::isMissing(v) && !com::isNull(v); }

// Options of the PostgreSQL client library; values are checked so that none can add an option.
QString pgOptions(const DataSource& ds) {
  QStringList opts;
  // A timeout of 1 is sent as 2, while zero or less leaves the option out, so that the client
  // library's own default applies.
  if (ds.connectTimeout > 0) opts << QStringLiteral("connect_timeout=%1").arg(qMax(2, ds.connectTimeout));
  if (ds.encrypt) opts << QStringLiteral("sslmode=require");
  // A quote, ";" or "=" could end the value or start another option, since Qt splits the options
  // at ";". A name that does not match, the empty one included, is left out rather than escaped.
  static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9 _.\\-]{1,63}$"));
  if (safeName.match(ds.applicationName).hasMatch())
    opts << QStringLiteral("application_name='%1'").arg(ds.applicationName);
  return opts.join(QLatin1Char(';'));
}

// Strings are judged by a fixed list of words, so "Yes" and " -1 " are true while "on" and "2" are
// false. Values of other types go through vb::CBool.
bool isTruthy(const QVariant& v) {
  if (!v.isValid()) return false;
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
           s == QLatin1String("-1");
  }
  try {
    return vb::CBool(v);
  } catch (const com::ComError&) {
    return false;  // a value that is no truth value does not switch the setting on
  }
}

}  // namespace

// The properties exist before Open because Open reads "Application Name" from them when the
// connection string names none.
Connection::Connection(QObject* parent)
    : Object(parent), m_errors(com::makePtr<ado::Errors>()), m_properties(com::makePtr<ado::Properties>()) {
  m_properties->set(QStringLiteral("OLE DB Services"), -1);
  m_properties->set(QStringLiteral("Persist Security Info"), false);
  m_properties->set(QStringLiteral("Application Name"), QString());
}

// Unlike Close, this does not refuse an open transaction but rolls it back. Recordsets are
// detached first, while the database connection still exists.
Connection::~Connection() {
  if (m_open) {
    closeRecordsets();
    // A transaction left open when the last reference goes is undone, as a closed session would.
    if (m_transaction) database().rollback();
    closeDatabase();
  }
  qDeleteAll(m_procedures);
}

// While closed, the text comes back as it was set, password included. Once open, the password is
// taken out unless "Persist Security Info" is true in the properties or in the string. Items read
// from a data-link file do not appear, because Open merges them into a local copy.
QString Connection::ConnectionString() const {
  if (!m_open) return m_connectionString;
  ConnectString cs;
  const bool persist = isTruthy(m_properties->value(QStringLiteral("Persist Security Info"))) ||
                       (ConnectString::tryParse(m_connectionString, &cs) &&
                        isTruthy(cs.value(u"Persist Security Info")));
  return persist ? m_connectionString : withoutPassword(m_connectionString);
}

void Connection::setConnectionString(const QString& value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  m_connectionString = value;
}

void Connection::setConnectionTimeout(qint32 seconds) {
  if (seconds < 0) raiseAdo(adErrInvalidArgument, kClass);
  m_connectionTimeout = seconds;
}

// Zero is allowed: PostgreSQL then applies no limit, and Open gives SQLite a wait of 3600 seconds.
// Negative values are refused, which keeps them free to mean "no override" and "nothing applied
// yet" in applyStatementTimeout. A change reaches PostgreSQL with the next statement, but SQLite's
// busy timeout is fixed in Open.
void Connection::setCommandTimeout(qint32 seconds) {
  if (seconds < 0) raiseAdo(adErrInvalidArgument, kClass);
  m_commandTimeout = seconds;
}

void Connection::setCursorLocation(qint32 value) {
  if (value != adUseServer && value != adUseClient && value != 1) raiseAdo(adErrInvalidArgument, kClass);
  m_cursorLocation = value;
}

void Connection::setMode(qint32 value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  m_mode = value;
}

// While open, the answer comes from the resolved source; while closed, it is read from the
// connection string. A string that is malformed or names no provider gives "SQLite".
QString Connection::Provider() const {
  if (m_open) return m_source.provider.isEmpty() ? QStringLiteral("SQLite") : m_source.provider;
  ConnectString cs;
  if (ConnectString::tryParse(m_connectionString, &cs) && cs.contains(u"Provider")) return cs.value(u"Provider");
  return QStringLiteral("SQLite");
}

// The provider is stored as an item of the connection string, so the string is parsed and written
// anew: "Data Source=a;Provider=X" set to Y becomes "Data Source=a;Provider=Y". A malformed string
// raises here instead of being overwritten.
void Connection::setProvider(const QString& value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  ConnectString cs = ConnectString::parse(m_connectionString);
  cs.set(QStringLiteral("Provider"), value);
  m_connectionString = cs.toString();
}

QString Connection::DefaultDatabase() const {
  if (!m_open) return {};
  return m_source.kind == ProviderKind::SQLite ? QStringLiteral("main") : database().databaseName();
}

com::ObjectRef Connection::Errors() const { return m_errors; }
com::ObjectRef Connection::Properties() const { return m_properties; }

// The false argument keeps the lookup from opening a closed connection. Callers take a short-lived
// handle instead of a stored one, because removeDatabase needs all copies gone.
QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_dbName, false); }

// Acts on SQLite in WAL mode and returns false otherwise. There, synchronous = NORMAL leaves out
// the sync at each commit: a power loss may undo the latest commits but does not corrupt the
// database.
bool Connection::relaxCommitSync() {
  requireOpen(kClass);
  if (m_source.kind != ProviderKind::SQLite) return false;
  QSqlQuery mode(database());
  if (!mode.exec(QStringLiteral("PRAGMA journal_mode")) || !mode.next() ||
      mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
    return false;
  mode.finish();
  QSqlQuery relax(database());
  return relax.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

// The error depends on who asks: the connection's own methods report a closed object, while
// another class that passes its name reports an invalid connection.
void Connection::requireOpen(const char* objectClass) const {
  if (m_open) return;
  raiseAdo(qstrcmp(objectClass, kClass) == 0 ? adErrObjectClosed : adErrInvalidConnection, objectClass);
}

// Never returns. The error is added to Errors before the throw, so a caller that catches it can
// still read the details there. A native code that is not a plain number, such as "42P01", is
// recorded with the number 0.
void Connection::fail(const QSqlError& error, int defaultNumber) {
  const com::ComError e = providerError(error, m_source.providerName(), defaultNumber);
  m_errors->add(e, error.nativeErrorCode(), error.nativeErrorCode().toInt());
  throw e;
}

// Resolves the string, checks what can be checked without a connection, opens the driver, then
// sets up the session. If a step fails, m_open ends up false and no Qt connection is left
// registered.
void Connection::Open(const QVariant& ConnectionString, const QVariant& UserID, const QVariant& Password,
                      const QVariant&) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  // An empty string argument counts as none: the ConnectionString property is used.
  if (given(ConnectionString) && !vb::CStr(ConnectionString).isEmpty()) m_connectionString = vb::CStr(ConnectionString);
  m_errors->Clear();

  ConnectString cs = ConnectString::parse(m_connectionString);
  const QString link = cs.value(u"File Name");
  if (!link.isEmpty()) {
    // The data-link file's string, with the keys given beside "File Name" winning.
    ConnectString merged = ConnectString::parse(DataLink::read(link).connectionString);
    // With "Server=a;Database=b" in the file and "File Name=x.udl;Server=c" given, the result is
    // Server=c and Database=b. "File Name" itself is not carried over.
    for (const ConnectString::Item& item : cs.items())
      if (!ConnectString::sameKey(item.key, u"File Name")) merged.set(item.key, item.value);
    cs = merged;
  }
  m_source = DataSource::resolve(cs, given(UserID) ? vb::CStr(UserID) : QString(),
                                 given(Password) ? vb::CStr(Password) : QString());
  // A timeout written in the connection string wins over the ConnectionTimeout property.
  if (!cs.containsAny({u"Connect Timeout", u"Connection Timeout", u"Timeout"}))
    m_source.connectTimeout = m_connectionTimeout;
  if (m_source.applicationName.isEmpty())
    m_source.applicationName = m_properties->value(QStringLiteral("Application Name")).toString();

  const QString driver = m_source.kind == ProviderKind::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
  if (!QSqlDatabase::isDriverAvailable(driver))
    raiseAdo(adErrProviderNotFound, kClass, QStringLiteral("(the Qt Sql driver %1 is not installed)").arg(driver));

  const QString providerName = m_source.providerName();
  if (m_source.kind == ProviderKind::SQLite) {
    if (m_source.file.isEmpty())
      throw com::ComError(provider::E_FAIL_, QStringLiteral("No database file is named (Data Source)."), providerName);
    // SQLite would create a missing file on opening, so a mistyped path would yield a new empty
    // database. The check is skipped for an in-memory database and when creation is asked for.
    if (m_source.file != QLatin1String(":memory:") && !m_source.create && !QFileInfo::exists(m_source.file))
      throw com::ComError(provider::E_FAIL_,
                          QStringLiteral("The database file \"%1\" does not exist.").arg(m_source.file), providerName);
  }

  m_dbName = newConnectionName();
  // The error is carried out of the block below because closeDatabase removes the connection, and
  // Qt requires db and probe to be destroyed before that.
  QSqlError openError;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_dbName);
    if (m_source.kind == ProviderKind::SQLite) {
      db.setDatabaseName(m_source.file);
      // Qt takes milliseconds, so 30 becomes 30000. Zero is replaced by 3600 seconds because
      // SQLite reads a busy timeout of 0 as not waiting at all.
      QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(m_commandTimeout ? m_commandTimeout : 3600) * 1000);
      if (m_source.readOnly) opts += QStringLiteral(";QSQLITE_OPEN_READONLY");
      db.setConnectOptions(opts);
    } else {
      if (!m_source.host.isEmpty()) db.setHostName(m_source.host);
      if (m_source.port > 0) db.setPort(m_source.port);
      if (!m_source.database.isEmpty()) db.setDatabaseName(m_source.database);
      if (!m_source.user.isEmpty()) db.setUserName(m_source.user);
      if (!m_source.password.isEmpty()) db.setPassword(m_source.password);
      db.setConnectOptions(pgOptions(m_source));
    }
    if (!db.open()) {
      openError = db.lastError();
    } else if (m_source.kind == ProviderKind::SQLite) {
      // A database file may come from anyone: SQL may not write its schema or shadow tables
      // (defensive mode), and its schema's views and triggers may call no function with side
      // effects (an untrusted schema).
      const QVariant handle = db.driver()->handle();
      // The cast below is valid only when the variant really holds a sqlite3 pointer, so its type
      // name is compared first.
      if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData())) {
          sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
          sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        }
      }
      // A file that is not a database shows here rather than at the first statement.
      QSqlQuery probe(db);
      if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) openError = probe.lastError();
    }
  }
  if (openError.isValid()) {
    // Must come before fail, which throws: with m_open still false, neither Close nor the
    // destructor would remove the connection.
    closeDatabase();
    fail(openError, provider::E_FAIL_);
  }
  // Set before the session setup below, because run refuses to work on a closed connection.
  m_open = true;
  m_transaction = false;
  // No accepted timeout equals -1, so the first statement of a new PostgreSQL session sends its
  // timeout even if the previous session used the same one.
  m_appliedTimeout = -1;

  // The schema is written as a quoted identifier with inner quotes doubled, since a name cannot be
  // bound as a value. If the statement fails, the half-open session is taken down again before the
  // error goes on.
  if (m_source.dialect == Dialect::Oracle && !m_source.schema.isEmpty()) {
    try {
      QSqlQuery q(database());
      QString quoted = m_source.schema;
      quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
      run(q, Statement{QStringLiteral("alter session set current_schema = \"%1\"").arg(quoted), {}, nullptr}, true);
    } catch (...) {
      closeDatabase();
      m_open = false;
      throw;
    }
  }

  QSqlQuery version(database());
  const bool sqlite = m_source.kind == ProviderKind::SQLite;
  // A failure here does not fail Open; the version property is just not set.
  if (version.exec(sqlite ? QStringLiteral("SELECT sqlite_version()") : QStringLiteral("SHOW server_version")) &&
      version.next())
    m_properties->set(QStringLiteral("DBMS Version"), version.value(0).toString(), true);
  m_properties->set(QStringLiteral("DBMS Name"), providerName, true);
}

// An open transaction makes Close raise and leaves the connection as it was, so the caller must
// commit or roll back first.
void Connection::Close() {
  if (!m_open) raiseAdo(adErrObjectClosed, kClass);
  if (m_transaction) raiseAdo(adErrInTransaction, kClass);
  closeRecordsets();
  closeDatabase();
  m_open = false;
  // Procedure descriptions belong to the database just closed; the next Open may lead to another
  // one.
  qDeleteAll(m_procedures);
  m_procedures.clear();
}

void Connection::closeRecordsets() {
  // Works on a copy with the member already emptied, so that a recordset that unregisters itself
  // while being detached does not change the list under the loop. The QPointers turn null if a
  // recordset is destroyed meanwhile.
  const QList<QPointer<Recordset>> list = m_recordsets;
  m_recordsets.clear();
  for (const QPointer<Recordset>& rs : list)
    if (rs) rs->detachFromConnection();
}

// Does nothing once the name is cleared, so a second call is harmless. The inner block ends the
// handle's life before removeDatabase, which otherwise warns that the connection is still in use.
void Connection::closeDatabase() {
  if (m_dbName.isEmpty()) return;
  {
    QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(m_dbName);
  m_dbName.clear();
}

// The list holds weak pointers and keeps no recordset alive. Entries whose recordset is gone are
// dropped here, and registering one twice has no effect.
void Connection::registerRecordset(Recordset* rs) {
  m_recordsets.removeAll(nullptr);
  if (!m_recordsets.contains(rs)) m_recordsets.push_back(rs);
}

void Connection::unregisterRecordset(Recordset* rs) { m_recordsets.removeAll(rs); }

namespace {

// Prepares (when there are values), binds and runs a statement that is already mapped.
bool execMapped(QSqlQuery& query, const Statement& s) {
  if (s.values.isEmpty()) return query.exec(s.text);
  if (!query.prepare(s.text)) return false;
  // Values are bound by position, so their order has to follow the order of the markers in the
  // text.
  for (const QVariant& v : s.values) query.addBindValue(toBindValue(v));
  return query.exec();
}

}  // namespace

// Sends the limit to PostgreSQL only when it differs from the one last applied. With no override
// and a CommandTimeout of 30, the first statement sends 30000 milliseconds and later ones send
// nothing until the value changes; 0 switches the limit off.
void Connection::applyStatementTimeout() {
  if (m_source.kind == ProviderKind::SQLite) return;
  const qint32 seconds = m_timeoutOverride >= 0 ? m_timeoutOverride : m_commandTimeout;
  if (seconds == m_appliedTimeout) return;
  QSqlQuery q(database());
  // A number of the layer's own, never outside text. A failure (an aborted transaction) is
  // left to the statement that follows, which fails the same way.
  if (q.exec(QStringLiteral("SET statement_timeout = %1").arg(qint64(seconds) * 1000))) m_appliedTimeout = seconds;
}

// False means that the precondition gave no row and the statement was not run; database errors are
// raised instead. The result stays in the caller's query.
bool Connection::run(QSqlQuery& query, const Statement& statement, bool forwardOnly) {
  requireOpen(kClass);
  applyStatementTimeout();
  const Statement mapped = mapStatement({m_source.kind, m_source.dialect}, statement);
  if (mapped.precondition) {
    QSqlQuery pre(database());
    pre.setForwardOnly(true);
    if (!execMapped(pre, *mapped.precondition)) fail(pre.lastError(), provider::DB_E_ERRORSINCOMMAND);
    if (!pre.next()) return false;
  }
  query.setForwardOnly(forwardOnly);
  if (!execMapped(query, mapped)) fail(query.lastError(), provider::DB_E_ERRORSINCOMMAND);
  return true;
}

// Goes through the same steps as run but hands back a row source. Null means that the precondition
// gave no row. SQLite statements go to runSqlite, while on PostgreSQL the query is moved into the
// row source, which has to outlive this call.
std::unique_ptr<RowSource> Connection::openRows(const Statement& statement, bool forwardOnly) {
  requireOpen(kClass);
  applyStatementTimeout();
  const Statement mapped = mapStatement({m_source.kind, m_source.dialect}, statement);
  if (mapped.precondition) {
    QSqlQuery pre(database());
    pre.setForwardOnly(true);
    if (!execMapped(pre, *mapped.precondition)) fail(pre.lastError(), provider::DB_E_ERRORSINCOMMAND);
    if (!pre.next()) return nullptr;
  }
  if (m_source.kind == ProviderKind::SQLite) return runSqlite(*this, mapped);
  auto query = std::make_unique<QSqlQuery>(database());
  // A query read in one go tells each column's table (a forward-only one cannot look it up).
  query->setForwardOnly(forwardOnly);
  if (!execMapped(*query, mapped)) fail(query->lastError(), provider::DB_E_ERRORSINCOMMAND);
  return rowsOfQuery(*this, std::move(query));
}

// Sends the text as it stands, without mapStatement, so it must already be in the server's own
// dialect. A precondition in the statement is not looked at.
void Connection::runNative(QSqlQuery& query, const Statement& statement) {
  requireOpen(kClass);
  applyStatementTimeout();
  query.setForwardOnly(true);
  if (!execMapped(query, statement)) fail(query.lastError(), provider::DB_E_ERRORSINCOMMAND);
}

com::Ptr<Connection> Connection::open(const QString& connectionString) {
  auto c = com::makePtr<Connection>();
  c->Open(connectionString);
  return c;
}

// Runs text, a table name or a stored procedure, as the options say. Errors is cleared first, so
// afterwards it holds nothing from earlier calls.
com::Ptr<Recordset> Connection::execute(const QString& sql, const QVariantList& values, qint64* recordsAffected,
                                        qint32 options) {
  requireOpen(kClass);
  m_errors->Clear();
  // Tested before any masking because adOptionUnspecified is -1, whose bits are all set and would
  // select every command type at once. A combined value is split: 129 is adCmdText (1) with
  // adExecuteNoRecords (128). If no type bit is set, the text is run as plain SQL.
  const bool unspecified = options == adOptionUnspecified;
  const qint32 type = unspecified ? adCmdText
                                  : options & (adCmdText | adCmdTable | adCmdStoredProc | adCmdUnknown |
                                               adCmdTableDirect);
  const bool noRecords = !unspecified && (options & adExecuteNoRecords);
  com::Ptr<Recordset> rs;
  if (type & adCmdStoredProc) {
    auto cmd = com::makePtr<Command>();
    cmd->setConnection(this);
    cmd->setCommandText(sql);
    cmd->setCommandType(adCmdStoredProc);
    rs = cmd->execute(values, recordsAffected);
  } else {
    QString text = sql;
    if (type & (adCmdTable | adCmdTableDirect)) text = QStringLiteral("SELECT * FROM ") + tableReference(sql);
    rs = com::makePtr<Recordset>();
    rs->openStatement(this, Statement{text, values, nullptr}, adOpenForwardOnly, adLockReadOnly, recordsAffected);
  }
  // The statement has already run and the affected count is filled in; only the recordset is
  // closed and withheld.
  if (noRecords) {
    rs->closeQuietly();
    return {};
  }
  return rs;
}

QVariant Connection::OpenSchema(const QVariant&, const QVariant&, const QVariant&) {
  throw com::ComError(com::ObjectDoesntSupport, {}, QStringLiteral("ADODB.Connection"));
}

com::ObjectRef Connection::Execute(const QString& CommandText) {
  QVariant affected;
  return Execute(CommandText, affected, com::missing());
}

com::ObjectRef Connection::Execute(const QString& CommandText, QVariant& RecordsAffected) {
  return Execute(CommandText, RecordsAffected, com::missing());
}

// RecordsAffected is written after the statement has succeeded, so it keeps its old value when
// execute raises.
com::ObjectRef Connection::Execute(const QString& CommandText, QVariant& RecordsAffected, const QVariant& Options) {
  const qint32 options = given(Options) ? vb::CLng(Options) : adOptionUnspecified;
  qint64 affected = 0;
  com::Ptr<Recordset> rs = execute(CommandText, {}, &affected, options);
  RecordsAffected = qint32(affected);
  return rs ? com::ObjectRef(rs) : com::ObjectRef();
}

// Returns the nesting level, which is 1 because a second transaction on the same connection is
// refused.
qint32 Connection::BeginTrans() {
  requireOpen(kClass);
  if (m_transaction)
    throw com::ComError(provider::XACT_E_XTIONEXISTS, QStringLiteral("Only one transaction can be active on this session."),
                        m_source.providerName());
  QSqlDatabase db = database();
  if (!db.transaction()) fail(db.lastError(), provider::E_FAIL_);
  m_transaction = true;
  return 1;
}

void Connection::CommitTrans() {
  requireOpen(kClass);
  if (!m_transaction)
    throw com::ComError(provider::XACT_E_NOTRANSACTION, QStringLiteral("No transaction is active."),
                        m_source.providerName());
  QSqlDatabase db = database();
  if (!db.commit()) {
    // Read before the rollback, which may replace the driver's last error. The flag is cleared
    // before fail throws, as otherwise Close would go on refusing because of a transaction that
    // has ended.
    const QSqlError e = db.lastError();
    // A commit that failed has ended the transaction on the server; make sure nothing of it stays.
    db.rollback();
    m_transaction = false;
    fail(e, provider::E_FAIL_);
  }
  m_transaction = false;
}

void Connection::RollbackTrans() {
  requireOpen(kClass);
  if (!m_transaction)
    throw com::ComError(provider::XACT_E_NOTRANSACTION, QStringLiteral("No transaction is active."),
                        m_source.providerName());
  QSqlDatabase db = database();
  // Cleared before the attempt, so that a failed rollback still leaves a connection that can be
  // closed.
  m_transaction = false;
  if (!db.rollback()) fail(db.lastError(), provider::E_FAIL_);
}

// Starts a block that can nest and can also stand inside BeginTrans. Without a user transaction
// the first level is a real transaction and the second is savepoint qxado_2; inside BeginTrans the
// first level is already savepoint qxado_1. The depth grows only on success, so a call that raised
// must not be matched by endAtomic.
void Connection::beginAtomic() {
  requireOpen(kClass);
  QSqlDatabase db = database();
  if (m_transaction || m_atomicDepth > 0) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SAVEPOINT qxado_%1").arg(m_atomicDepth + 1))) fail(q.lastError(), provider::E_FAIL_);
  } else if (!db.transaction()) {
    fail(db.lastError(), provider::E_FAIL_);
  }
  ++m_atomicDepth;
}

// Ends the innermost block; each successful beginAtomic needs one call, with m_transaction the
// same as it was then. The depth before the decrement is the number in the savepoint's name.
void Connection::endAtomic(bool commit) {
  const int depth = m_atomicDepth--;
  QSqlDatabase db = database();
  if (m_transaction || depth > 1) {
    QSqlQuery q(db);
    // Rolling back to a savepoint undoes the work but keeps the savepoint, so the release below is
    // needed in both cases. Errors are raised only when committing; an undo stays silent, so it
    // does not hide the error that led to it.
    if (!commit) q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qxado_%1").arg(depth));
    if (!q.exec(QStringLiteral("RELEASE SAVEPOINT qxado_%1").arg(depth)) && commit) fail(q.lastError(), provider::E_FAIL_);
    return;
  }
  if (commit) {
    if (!db.commit()) {
      const QSqlError e = db.lastError();
      db.rollback();
      fail(e, provider::E_FAIL_);
    }
  } else {
    db.rollback();
  }
}

// Descriptions are cached by lower-case name until Close, so a procedure changed in the database
// meanwhile is seen only after reopening. They are held by pointer, so the returned reference
// stays valid when the cache grows, but not beyond Close. If describing raises, nothing is cached
// and the next call tries again.
const ProcedureInfo& Connection::procedure(const QString& name) {
  requireOpen(kClass);
  const QString key = name.toLower();
  if (ProcedureInfo* p = m_procedures.value(key)) return *p;
  auto* info = new ProcedureInfo(m_source.kind == ProviderKind::SQLite ? suppliedProcedure(*this, name)
                                                                      : describeProcedure(*this, name));
  m_procedures.insert(key, info);
  return *info;
}

}  // namespace qx::ado
