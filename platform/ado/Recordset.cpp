/*
 * Serves the rows of a statement through a cursor, either as a stream that moves forward over an
 * open RowSource or as a snapshot copied into m_rows, which can also be edited. openWith stores a
 * producer, runs it and hands the rows to adopt; Requery runs the same producer again. Edits
 * gather in m_editValues until writeEdit sends them as one INSERT or UPDATE, which moving to
 * another row also triggers. Before a write, requireUpdatable works out the table and the columns
 * that find a row. One column index serves m_columns, the edit lists and the chunk lists alike.
 */
#include "platform/ado/Recordset.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/ado/RowSource.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>


namespace qx::ado {

QX_REGISTER_CLASS(Recordset, "ADODB.Recordset", "{00000535-0000-0010-8000-00AA006D2EA4}")

namespace {

constexpr char kClass[] = "Recordset";

// Tells whether an optional argument carries a value; Null counts as left out.
bool given(const QVariant& v) { return !com::isEmpty(v) && !com::isMissing(v) && !com::isNull(v); }

// The table of a single-table SELECT ("SELECT cols FROM t [alias] [WHERE|ORDER BY ...]").
QString singleTable(const QString& sql) {
  // Group 2 is the table and group 3 what follows WHERE, ORDER or LIMIT: "SELECT id FROM
  // [dbo].[Item] i WHERE id = 3" gives [dbo].[Item] and "id = 3". The second lookahead keeps WHERE
  // from being taken for an alias. "SELECT id FROM a, b" has no match, since only an alias may
  // stand between the table and the clause.
  static const QRegularExpression select(
      QStringLiteral(R"re(^\s*select\s+(?!distinct\b)(.+?)\s+from\s+((?:"(?:[^"]|"")+"|\[[^\]]+\]|[A-Za-z_][\w$#]*)(?:\s*\.\s*(?:"(?:[^"]|"")+"|\[[^\]]+\]|[A-Za-z_][\w$#]*))?)(?:\s+(?:as\s+)?(?!where\b|order\b|limit\b)[A-Za-z_]\w*)?\s*(?:(?:where|order|limit)\b(.*))?;?\s*$)re"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = select.match(sql);
  if (!m.hasMatch()) return {};
  static const QRegularExpression grouping(QStringLiteral(R"re(\b(group\s+by|having|union|intersect|except)\b)re"),
                                           QRegularExpression::CaseInsensitiveOption);
  // A GROUP BY after a WHERE ends up in group 3. A grouped row stands for no single row of the
  // table, so there is nothing to write back to.
  if (grouping.match(m.captured(3)).hasMatch()) return {};
  QString table = m.captured(2);
  // [name] as "name", for both engines.
  static const QRegularExpression bracket(QStringLiteral(R"re(\[([^\]]+)\])re"));
  table.replace(bracket, QStringLiteral("\"\\1\""));
  table.remove(QRegularExpression(QStringLiteral("\\s+")));
  return table;
}

// The table as the engine stores its name, each part quoted: unquoted names are folded to
// lower case by PostgreSQL (SQLite ignores case).
QString engineTable(const QString& table, ProviderKind kind, QSqlDriver* driver) {
  // Splits at dots outside quotes, then treats each part alone: on PostgreSQL, Dbo."Item" becomes
  // "dbo"."Item", with only the unquoted part folded.
  QStringList parts;
  QString current;
  bool quoted = false;
  for (QChar c : table) {
    // A doubled quote inside a name toggles twice and so leaves the state as it was.
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (c == QLatin1Char('.') && !quoted) {
      parts << current;
      current.clear();
      continue;
    }
    current += c;
  }
  parts << current;
  QStringList out;
  for (QString part : parts) {
    if (part.size() >= 2 && part.front() == QLatin1Char('"') && part.back() == QLatin1Char('"')) {
      // Taken back to the bare name first, because escapeIdentifier adds the outer quotes and the
      // doubling itself.
      part = part.mid(1, part.size() - 2);
      part.replace(QLatin1String("\"\""), QLatin1String("\""));
    } else if (kind == ProviderKind::PostgreSQL) {
      part = part.toLower();
    }
    out << driver->escapeIdentifier(part, QSqlDriver::TableName);
  }
  return out.join(QLatin1Char('.'));
}

qint32 toIndex(const QVariant& v, const Recordset& rs) {
  if (v.metaType().id() == QMetaType::QString) {
    const int i = rs.indexOf(v.toString());
    if (i < 0) raiseAdo(adErrItemNotFound, "Fields", QStringLiteral("(\"%1\")").arg(v.toString()));
    return i;
  }
  // A number is passed on without a range check; setValue makes that check through checkColumn.
  return vb::CLng(v);
}

}  // namespace

// Worked out once by requireUpdatable and dropped by resetState. keyColumns holds positions in
// m_columns, not in the table.
struct Recordset::UpdateTarget {
  QString table;          // as it goes into SQL
  QList<int> keyColumns;  // columns that find a row
};

Recordset::Recordset(QObject* parent) : Object(parent), m_fields(com::makePtr<ado::Fields>(this)) {}

Recordset::~Recordset() {
  // A pending edit is dropped here, not written. releaseConnection follows even for a closed
  // recordset, which may still hold a connection and be registered with it.
  if (m_open) closeQuietly();
  releaseConnection();
}

// ---- properties ----------------------------------------------------------------------------

void Recordset::requireOpen() const {
  if (!m_open) raiseAdo(adErrObjectClosed, kClass);
}

// Deleted rows stay in m_rows with a mark so that the positions of the others do not shift; they
// are taken off the count here.
qsizetype Recordset::liveCount() const { return m_rows.size() - m_deletedRows; }

// Gives the end position, m_rows.size(), when no live row follows. Starting from -1 finds the
// first live row.
qsizetype Recordset::nextLive(qsizetype from) const {
  for (qsizetype i = from + 1; i < m_rows.size(); ++i)
    if (!m_rows[i].deleted) return i;
  return m_rows.size();
}

// The mirror of nextLive: starting from m_rows.size() finds the last live row, and -1 means there
// is none.
qsizetype Recordset::prevLive(qsizetype from) const {
  for (qsizetype i = from - 1; i >= 0; --i)
    if (!m_rows[i].deleted) return i;
  return -1;
}

bool Recordset::isBOF() const {
  requireOpen();
  // A row being added counts as the current one, so neither end is reported while it is pending.
  if (m_editMode == adEditAdd) return false;
  // True only for a stream that gave no row at all; once a row has been read, the count keeps this
  // false, even at the end.
  if (streaming()) return m_streamRead == 0 && !m_streamOnRow;
  return liveCount() == 0 || m_pos < 0;
}

bool Recordset::isEOF() const {
  // m_query is set only while the recordset is open, so a loop that tests for the end on each row
  // can skip the open check.
  if (m_query && m_editMode == adEditNone) return !m_streamOnRow;
  requireOpen();
  if (m_editMode == adEditAdd) return false;
  if (streaming()) return !m_streamOnRow;
  return liveCount() == 0 || m_pos >= m_rows.size();
}

qint32 Recordset::RecordCount() const {
  requireOpen();
  // A stream does not know how many rows are still to come.
  return streaming() ? -1 : qint32(liveCount());
}

qint32 Recordset::AbsolutePosition() const {
  requireOpen();
  if (streaming()) return adPosUnknown;
  if (isBOF()) return adPosBOF;
  if (isEOF()) return adPosEOF;
  if (m_editMode == adEditAdd) return adPosUnknown;
  qint32 n = 0;
  // Counts live rows up to the current one: on index 2 with row 1 deleted the position is 2, not
  // 3.
  for (qsizetype i = 0; i <= m_pos; ++i)
    if (!m_rows[i].deleted) ++n;
  return n;
}

void Recordset::setAbsolutePosition(qint32 position) {
  requireOpen();
  if (streaming()) raiseAdo(adErrFeatureNotAvailable, kClass);
  // Checked before a pending edit is written, so a bad position raises and leaves the edit as it
  // was.
  if (position < 1 || position > liveCount()) raiseAdo(adErrInvalidArgument, kClass);
  finishEditBeforeMove();
  // The range check guarantees that each step finds a live row: position 2 with row 0 deleted goes
  // from -1 to 1 and then to 2.
  qsizetype i = -1;
  for (qint32 n = 0; n < position;) {
    i = nextLive(i);
    ++n;
  }
  m_pos = i;
  moved();
}

void Recordset::setCursorType(qint32 value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  if (value < adOpenUnspecified || value > adOpenStatic) raiseAdo(adErrInvalidArgument, kClass);
  // An unspecified value is accepted and keeps the present type; setLockType does the same.
  if (value != adOpenUnspecified) m_cursorType = value;
}

void Recordset::setLockType(qint32 value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  // Zero lies between the two bounds but is no lock type, hence the separate test.
  if (value < adLockUnspecified || value > adLockBatchOptimistic || value == 0) raiseAdo(adErrInvalidArgument, kClass);
  if (value != adLockUnspecified) m_lockType = value;
}

void Recordset::setCursorLocation(qint32 value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  if (value != adUseServer && value != adUseClient && value != 1) raiseAdo(adErrInvalidArgument, kClass);
  m_cursorLocation = value;
}

qint32 Recordset::EditMode() const {
  requireOpen();
  return m_editMode;
}

void Recordset::setMaxRecords(qint32 value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  if (value < 0) raiseAdo(adErrInvalidArgument, kClass);
  m_maxRecords = value;
}

QVariant Recordset::Source() const {
  // Asked of the command on each read, so a text changed after setSource shows here.
  if (m_sourceCommand) return m_sourceCommand->CommandText();
  return m_sourceText;
}

void Recordset::setSource(const QVariant& value) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  if (com::isObject(value)) {
    com::Ptr<Command> cmd = com::toPtr<Command>(value);
    if (!cmd) raiseAdo(adErrInvalidArgument, kClass);
    m_sourceCommand = cmd;
    m_sourceText = cmd->CommandText();
    return;
  }
  // A text replaces an earlier command; otherwise Open would go on using the command.
  m_sourceCommand.reset();
  m_sourceText = com::isEmpty(value) || com::isNull(value) ? QString() : vb::CStr(value);
}

QVariant Recordset::ActiveConnection() const {
  if (m_conn) return com::toVariant(m_conn);
  if (!m_pendingConnectionString.isEmpty()) return m_pendingConnectionString;
  return com::nothing();
}

void Recordset::setActiveConnection(const QVariant& value) {
  if (m_sourceCommand) raiseAdo(adErrBoundToCommand, kClass);
  const bool none = com::isEmpty(value) || com::isNull(value) || com::isNothing(value) || com::isMissing(value);
  if (m_open) {
    // An open snapshot may be disconnected; it then cannot be updated any more.
    if (!none || streaming()) raiseAdo(adErrObjectOpen, kClass);
    // The rows stay readable. With m_conn gone, requireUpdatable and Requery raise an invalid
    // connection error.
    releaseConnection();
    return;
  }
  // An owned connection is closed here before another takes its place.
  releaseConnection();
  m_pendingConnectionString.clear();
  if (none) return;
  if (com::isObject(value)) {
    com::Ptr<Connection> c = com::toPtr<Connection>(value);
    if (!c) raiseAdo(adErrInvalidArgument, kClass);
    m_conn = c;
    return;
  }
  // Only stored: the connection is made in Open, and a wrong string raises there.
  m_pendingConnectionString = vb::CStr(value);
}

com::ObjectRef Recordset::Fields() const { return m_fields; }

// ---- opening and closing -----------------------------------------------------------------------

void Recordset::Open(const QVariant& Source, const QVariant& ActiveConnection, const QVariant& CursorType,
                     const QVariant& LockType, const QVariant& Options) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  // An argument left out keeps the value its property already has. The source goes first because a
  // Command as source rules out a connection argument.
  if (given(Source) || com::isObject(Source)) setSource(Source);
  if (given(CursorType)) setCursorType(vb::CLng(CursorType));
  if (given(LockType)) setLockType(vb::CLng(LockType));
  const qint32 options = given(Options) ? vb::CLng(Options) : adCmdUnknown;

  if (m_sourceCommand) {
    if (given(ActiveConnection) || com::isObject(ActiveConnection)) raiseAdo(adErrBoundToCommand, kClass);
    m_sourceCommand->openRecordset(this, m_cursorType, m_lockType);
    return;
  }
  if (given(ActiveConnection) || com::isObject(ActiveConnection)) setActiveConnection(ActiveConnection);

  com::Ptr<Connection> conn = m_conn;
  // Kept in a local until the open has succeeded: openWith calls releaseConnection when the
  // connection changes, and that clears m_ownsConnection.
  bool owns = m_ownsConnection;
  if (!conn && !m_pendingConnectionString.isEmpty()) {
    conn = Connection::open(m_pendingConnectionString);
    owns = true;
  }
  if (!conn) raiseAdo(adErrInvalidConnection, kClass);
  if (m_sourceText.trimmed().isEmpty()) raiseAdo(adErrInvalidArgument, kClass, QStringLiteral("(no source is set)"));

  static const QRegularExpression tableName(
      QStringLiteral(R"re(^\s*(?:\[[^\]]+\]|"[^"]+"|[A-Za-z_][\w$]*)(?:\.(?:\[[^\]]+\]|"[^"]+"|[A-Za-z_][\w$]*))?\s*$)re"));
  // adOptionUnspecified is -1, with every bit set, so without this step it would pass the stored
  // procedure test below.
  const qint32 type = options == adOptionUnspecified ? adCmdUnknown : options;
  try {
    if (type & adCmdStoredProc) {
      auto cmd = com::makePtr<Command>();
      cmd->setConnection(conn);
      cmd->setCommandText(m_sourceText);
      cmd->setCommandType(adCmdStoredProc);
      cmd->openRecordset(this, m_cursorType, m_lockType);
    } else {
      QString text = m_sourceText;
      // With no kind given, a text that is just a name is read as a table: "Item" becomes a SELECT
      // * over it, while "SELECT id FROM Item" does not fit the pattern because of its spaces and
      // runs as written.
      const bool table = (type & (adCmdTable | adCmdTableDirect)) ||
                         ((type & adCmdUnknown) && !(type & adCmdText) && tableName.match(text).hasMatch() &&
                          text.trimmed().compare(QLatin1String("select"), Qt::CaseInsensitive) != 0);
      if (table) text = QStringLiteral("SELECT * FROM ") + tableReference(text);
      openStatement(conn, Statement{text, {}, nullptr}, m_cursorType, m_lockType, nullptr);
    }
  } catch (...) {
    // A connection opened by this call is not yet marked as owned, so nothing else would close it.
    // One owned from before stays for another try.
    if (owns && !m_ownsConnection && conn->isOpen()) conn->Close();
    throw;
  }
  m_ownsConnection = owns;
}

void Recordset::openStatement(com::Ptr<Connection> connection, const Statement& statement, qint32 cursorType,
                              qint32 lockType, qint64* affected) {
  // The producer lives on in m_producer after this call and holds a plain pointer, so it adds no
  // reference to the connection. Requery runs it only while m_conn is set and open.
  Connection* c = connection.get();
  openWith(
      connection,
      [c, statement](qint64* aff, bool forwardOnly) -> std::unique_ptr<RowSource> {
        std::unique_ptr<RowSource> rows = c->openRows(statement, forwardOnly);
        if (aff) *aff = rows ? rows->rowsAffected() : -1;
        return rows;
      },
      statement.text, cursorType, lockType, affected);
}

void Recordset::openWith(com::Ptr<Connection> connection, Producer producer, const QString& sourceText,
                         qint32 cursorType, qint32 lockType, qint64* affected) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  if (!connection) raiseAdo(adErrInvalidConnection, kClass);
  connection->requireOpen(kClass);
  if (m_conn != connection) {
    releaseConnection();
    m_conn = connection;
  }
  if (cursorType != adOpenUnspecified) m_cursorType = cursorType;
  if (lockType != adLockUnspecified) m_lockType = lockType;
  // A client-side cursor holds its rows itself, so whatever type was asked for becomes static.
  if (m_cursorLocation == adUseClient) m_cursorType = adOpenStatic;
  if (!m_sourceCommand) m_sourceText = sourceText;
  // Stored before it is run, so that Requery can repeat the same statement.
  m_producer = std::move(producer);
  adopt(m_producer(affected, !wantsSnapshot()));
}

void Recordset::adopt(std::unique_ptr<RowSource> rows) {
  resetState();
  if (!rows || !rows->hasRows()) {
    // A statement without rows gives a closed recordset.
    ++m_generation;
    m_columns.clear();
    m_fields->reset(0, m_generation);
    return;
  }
  const QList<Column>& columns = rows->columns();
  // Compares names and types in order. When a Requery brings the same columns, the generation and
  // m_fields are left alone.
  bool same = columns.size() == m_columns.size();
  for (qsizetype i = 0; same && i < columns.size(); ++i)
    same = columns[i].name == m_columns[i].name && columns[i].type == m_columns[i].type;
  m_columns = columns;
  if (!same) {
    ++m_generation;
    m_fields->reset(int(m_columns.size()), m_generation);
  }
  m_chunkPos = QList<qint64>(m_columns.size(), 0);
  m_appendStarted = QList<bool>(m_columns.size(), false);
  m_chunksUsed = false;
  m_open = true;
  m_conn->registerRecordset(this);

  if (!wantsSnapshot()) {
    m_query = std::move(rows);
    m_streamAtStart = true;
    m_streamRead = 0;
    // The first row is fetched at once, so the recordset opens on it and isEOF can answer straight
    // away.
    fetchStream();
    return;
  }
  const int n = int(m_columns.size());
  try {
    while (rows->next()) {
      if (m_maxRecords > 0 && m_rows.size() >= m_maxRecords) break;
      Row row;
      row.values.reserve(n);
      for (int i = 0; i < n; ++i) row.values.push_back(rows->value(i));
      m_rows.push_back(std::move(row));
    }
  } catch (...) {
    // A failure halfway drops the rows already read: the recordset ends up closed, not partly
    // filled.
    resetState();
    m_open = false;
    throw;
  }
  // An empty snapshot stands at -1, and its live count of zero makes both isBOF and isEOF true.
  m_pos = m_rows.isEmpty() ? -1 : 0;
}

void Recordset::fetchStream() {
  // At the limit the source is not asked again: with m_maxRecords at 2, the third call just ends
  // the stream.
  if (m_maxRecords > 0 && m_streamRead >= m_maxRecords) {
    m_streamOnRow = false;
    return;
  }
  m_streamOnRow = m_query->next();
  if (m_streamOnRow) ++m_streamRead;
}

// Leaves m_open, m_columns and the connection to the callers. m_target goes too, because it
// belongs to the statement and columns being dropped.
void Recordset::resetState() {
  m_query.reset();
  m_streamOnRow = false;
  m_streamAtStart = true;
  m_streamRead = 0;
  m_rows.clear();
  m_deletedRows = 0;
  m_pos = -1;
  m_editMode = adEditNone;
  m_editValues.clear();
  m_editChanged.clear();
  m_target.reset();
}

void Recordset::Close() {
  requireOpen();
  // Unlike a move, closing does not write a pending edit by itself.
  if (m_editMode != adEditNone)
    raiseAdo(adErrIllegalOperation, kClass, QStringLiteral("(an edit is in progress: call Update or CancelUpdate first)"));
  closeQuietly();
}

void Recordset::closeQuietly() {
  resetState();
  m_open = false;
  m_columns.clear();
  m_fields->reset(0, ++m_generation);
  if (m_conn) m_conn->unregisterRecordset(this);
  // A connection supplied by the caller stays for the next Open. An owned one is let go; its
  // string is kept, so Open can connect again.
  if (m_ownsConnection) releaseConnection();
}

// Closes as closeQuietly does, but makes no call on the connection and leaves m_conn and
// m_ownsConnection as they are.
void Recordset::detachFromConnection() {
  resetState();
  m_open = false;
  m_columns.clear();
  m_fields->reset(0, ++m_generation);
}

void Recordset::releaseConnection() {
  if (!m_conn) return;
  // Done before Close, so that this recordset is no longer registered when the connection shuts
  // down.
  m_conn->unregisterRecordset(this);
  if (m_ownsConnection && m_conn->isOpen()) {
    try {
      m_conn->Close();
    } catch (const com::ComError&) {
      // Our own connection: nothing else uses it, and it is released right after.
    }
  }
  m_conn.reset();
  m_ownsConnection = false;
}

void Recordset::Requery(qint32) {
  requireOpen();
  finishEditBeforeMove();
  if (!m_producer || !m_conn) raiseAdo(adErrInvalidConnection, kClass);
  m_conn->requireOpen(kClass);
  // adopt registers the recordset again, so the old entry goes first.
  m_conn->unregisterRecordset(this);
  adopt(m_producer(nullptr, !wantsSnapshot()));
}

// ---- moving ---------------------------------------------------------------------------------------

void Recordset::moved() {
  // The flag spares each plain move from refilling both lists; getChunk and appendChunk set it.
  if (!m_chunksUsed) return;
  m_chunkPos.fill(0);
  m_appendStarted.fill(false);
  m_chunksUsed = false;
}

void Recordset::finishEditBeforeMove() {
  // If the write fails, the exception leaves before the cursor has moved, and the edit is still
  // pending.
  if (m_editMode == adEditInProgress || m_editMode == adEditAdd) writeEdit();
}

void Recordset::MoveFirst() {
  requireOpen();
  finishEditBeforeMove();
  if (streaming()) {
    // No MoveNext has happened yet, so the stream is still on its first row and the query need not
    // run again.
    if (m_streamAtStart) {
      if (!m_streamOnRow) raiseAdo(adErrNoCurrentRecord, kClass);
      return;
    }
    // A forward-only cursor goes back to its start by running its query again.
    Requery();
    if (!m_streamOnRow) raiseAdo(adErrNoCurrentRecord, kClass);
    return;
  }
  if (liveCount() == 0) raiseAdo(adErrNoCurrentRecord, kClass);
  m_pos = nextLive(-1);
  moved();
}

void Recordset::MoveLast() {
  requireOpen();
  if (streaming())
    throw com::ComError(provider::DB_E_CANTFETCHBACKWARDS, QStringLiteral("Rowset does not support fetching backward."),
                        m_conn ? m_conn->dataSource().providerName() : QString());
  finishEditBeforeMove();
  if (liveCount() == 0) raiseAdo(adErrNoCurrentRecord, kClass);
  // Starting one past the end also takes in the last row and skips deleted ones.
  m_pos = prevLive(m_rows.size());
  moved();
}

void Recordset::MoveNext() {
  if (m_query && m_editMode == adEditNone && m_streamOnRow) {
    // The common case first: the next row of a forward-only recordset.
    m_streamAtStart = false;
    fetchStream();
    moved();
    return;
  }
  requireOpen();
  finishEditBeforeMove();
  if (isEOF()) raiseAdo(adErrNoCurrentRecord, kClass);
  if (streaming()) {
    m_streamAtStart = false;
    fetchStream();
  } else {
    // From the last live row this gives the end position without an error; only a further MoveNext
    // raises.
    m_pos = nextLive(m_pos);
  }
  moved();
}

void Recordset::MovePrevious() {
  requireOpen();
  if (streaming())
    throw com::ComError(provider::DB_E_CANTFETCHBACKWARDS, QStringLiteral("Rowset does not support fetching backward."),
                        m_conn ? m_conn->dataSource().providerName() : QString());
  finishEditBeforeMove();
  if (isBOF()) raiseAdo(adErrNoCurrentRecord, kClass);
  // From the end position this lands on the last live row.
  m_pos = prevLive(m_pos);
  moved();
}

void Recordset::Move(qint32 NumRecords, const QVariant& Start) {
  requireOpen();
  if (given(Start) && vb::CLng(Start) != 0) raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(bookmarks)"));
  // Returns before finishEditBeforeMove, so a move by zero leaves a pending edit alone.
  if (NumRecords == 0) return;
  if (streaming()) {
    if (NumRecords < 0)
      throw com::ComError(provider::DB_E_CANTFETCHBACKWARDS,
                          QStringLiteral("Rowset does not support fetching backward."),
                          m_conn ? m_conn->dataSource().providerName() : QString());
    // Each step has MoveNext's checks: two steps from the last row reach the end and then raise,
    // while the snapshot below stops at the end.
    for (qint32 i = 0; i < NumRecords; ++i) MoveNext();
    return;
  }
  finishEditBeforeMove();
  if (NumRecords > 0 ? isEOF() : isBOF()) raiseAdo(adErrNoCurrentRecord, kClass);
  for (qint32 i = 0; i < qAbs(NumRecords); ++i) {
    m_pos = NumRecords > 0 ? nextLive(m_pos) : prevLive(m_pos);
    if (m_pos < 0 || m_pos >= m_rows.size()) break;
  }
  moved();
}

// ---- values ----------------------------------------------------------------------------------------

int Recordset::indexOf(QStringView name) const {
  // Of two columns with the same name the first is found; the other can be reached by position.
  for (int i = 0; i < m_columns.size(); ++i)
    if (QStringView(m_columns[i].name).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void Recordset::checkColumn(int index) const {
  requireOpen();
  if (index < 0 || index >= m_columns.size()) raiseAdo(adErrItemNotFound, "Fields");
}

bool Recordset::hasCurrentRow() const {
  if (!m_open) return false;
  if (m_editMode == adEditAdd) return true;
  if (streaming()) return m_streamOnRow;
  // After Delete the cursor still stands on the marked row, which does not count as current until
  // a move.
  return m_pos >= 0 && m_pos < m_rows.size() && !m_rows[m_pos].deleted;
}

void Recordset::requireCurrentRow() const {
  requireOpen();
  if (!hasCurrentRow()) raiseAdo(adErrNoCurrentRecord, kClass);
}

QVariant Recordset::currentValue(int index) const {
  // During an edit the pending values are read, not the stored row. The index is not checked here;
  // callers do that first.
  if (m_editMode != adEditNone) return m_editValues.at(index);
  requireCurrentRow();
  if (streaming())
    return m_query->value(index);
  return m_rows[m_pos].values.at(index);
}

// The cast to unsigned tests both ends of the range at once: -1 becomes a very large number,
// misses the short path and is reported by checkColumn.
QVariant Recordset::value(int index) const {
  // The common case first: reading the current row of a forward-only recordset.
  if (m_query && m_streamOnRow && m_editMode == adEditNone && uint(index) < uint(m_columns.size()))
    return m_query->value(index);
  checkColumn(index);
  return currentValue(index);
}

QVariant Recordset::value(QStringView name) const {
  requireOpen();
  const int i = indexOf(name);
  if (i < 0) raiseAdo(adErrItemNotFound, "Fields", QStringLiteral("(\"%1\")").arg(name));
  return currentValue(i);
}

QVariant Recordset::originalValue(int index) const {
  checkColumn(index);
  if (m_editMode == adEditAdd) return com::null();
  requireCurrentRow();
  if (streaming()) return currentValue(index);
  // An edit works on a copy, so the stored row keeps the values last read or written until
  // writeEdit succeeds.
  return m_rows[m_pos].values.at(index);
}

qint32 Recordset::actualSize(int index) const {
  // Text is measured in characters and binary data in bytes; the other types report their defined
  // size whatever the value.
  const QVariant v = value(index);
  if (com::isNull(v)) return 0;
  const DataType t = m_columns[index].type;
  if (isBinaryType(t)) return qint32(v.toByteArray().size());
  if (isTextType(t)) return qint32(v.toString().size());
  return m_columns[index].definedSize;
}

qint32 Recordset::attributes(int index) const {
  checkColumn(index);
  const Column& c = m_columns[index];
  qint32 a = adFldMayBeNull | adFldIsNullable;
  if (c.isLong) a |= adFldLong;
  if (!isTextType(c.type) && !isBinaryType(c.type) && c.type != adVariant) a |= adFldFixed;
  if (m_lockType != adLockReadOnly && !streaming()) {
    // The base names and key marks read below are filled in by requireUpdatable. It changes
    // members, hence the cast, and needs to succeed only once for each opening.
    if (!m_target) {
      try {
        const_cast<Recordset*>(this)->requireUpdatable();
      } catch (const com::ComError&) {
        return a;  // not updatable: the attribute stays clear
      }
    }
    if (!c.baseName.isEmpty()) a |= adFldUpdatable;
    if (c.isKey) a |= adFldKeyColumn;
  }
  return a;
}

void Recordset::put_Fields(const QVariant& Index, const QVariant& Value) { setValue(toIndex(Index, *this), Value); }

namespace {
// Marked noreturn so that the members below that have a result type need no return statement.
[[noreturn]] void notOffered() { throw com::ComError(com::ObjectDoesntSupport, {}, QStringLiteral("ADODB.Recordset")); }
}  // namespace

QVariant Recordset::Filter() const { notOffered(); }
void Recordset::setFilter(const QVariant&) { notOffered(); }
QVariant Recordset::Sort() const { notOffered(); }
void Recordset::setSort(const QVariant&) { notOffered(); }
void Recordset::Find(const QVariant&, const QVariant&, const QVariant&, const QVariant&) { notOffered(); }
QVariant Recordset::GetRows(const QVariant&, const QVariant&, const QVariant&) { notOffered(); }
QVariant Recordset::GetString(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {
  notOffered();
}
void Recordset::Seek(const QVariant&, const QVariant&) { notOffered(); }
void Recordset::Save(const QVariant&, const QVariant&) { notOffered(); }
bool Recordset::Supports(const QVariant&) { notOffered(); }

void Recordset::setValue(QStringView name, const QVariant& value) {
  requireOpen();
  const int i = indexOf(name);
  if (i < 0) raiseAdo(adErrItemNotFound, "Fields", QStringLiteral("(\"%1\")").arg(name));
  setValue(i, value);
}

void Recordset::setValue(int index, const QVariant& value) {
  checkColumn(index);
  // Comes before the baseName test because it is what fills baseName in.
  requireUpdatable();
  if (m_columns[index].baseName.isEmpty())
    raiseAdo(adErrFeatureNotAvailable, kClass,
             QStringLiteral("(the field \"%1\" cannot be updated)").arg(m_columns[index].name));
  // Converted before edit mode begins, so a value that does not fit leaves the recordset as it
  // was.
  const QVariant coerced = coerce(value, m_columns[index].type, "Field");
  if (m_editMode == adEditNone) {
    requireCurrentRow();
    // Starting from a copy of the row keeps the untouched columns readable and the original values
    // at hand for the WHERE clause.
    m_editValues = m_rows[m_pos].values;
    m_editChanged = QList<bool>(m_columns.size(), false);
    m_editMode = adEditInProgress;
  }
  m_editValues[index] = coerced;
  m_editChanged[index] = true;
  // A plain assignment ends a series of chunks, so the next appendChunk replaces this value
  // instead of adding to it.
  m_appendStarted[index] = false;
}

QVariant Recordset::getChunk(int index, qint32 length) {
  checkColumn(index);
  if (length < 0) raiseAdo(adErrInvalidArgument, "Field");
  const DataType t = m_columns[index].type;
  if (!isTextType(t) && !isBinaryType(t)) raiseAdo(adErrFeatureNotAvailable, "Field");
  const QVariant v = currentValue(index);
  if (com::isNull(v)) return com::null();
  m_chunksUsed = true;
  // A reference into the list, so each call goes on where the last one stopped: "abcdefg" read by
  // 3 gives "abc", "def", "g" and then Null. moved() sets it back to 0.
  qint64& pos = m_chunkPos[index];
  if (isBinaryType(t)) {
    const QByteArray bytes = v.toByteArray();
    if (pos >= bytes.size()) return com::null();
    const QByteArray piece = bytes.mid(pos, length);
    pos += piece.size();
    return piece;
  }
  const QString text = v.toString();
  if (pos >= text.size()) return com::null();
  const QString piece = text.mid(pos, length);
  pos += piece.size();
  return piece;
}

void Recordset::appendChunk(int index, const QVariant& data) {
  checkColumn(index);
  const DataType t = m_columns[index].type;
  if (!isTextType(t) && !isBinaryType(t)) raiseAdo(adErrFeatureNotAvailable, "Field");
  // The first chunk replaces whatever the field held and later ones are joined to it: "ab" and
  // then "cd" give "abcd". A Null chunk within a series changes nothing.
  const bool started = m_appendStarted[index];
  const QVariant before = started ? value(index) : QVariant();
  const QVariant piece = coerce(data, t, "Field");
  QVariant joined = piece;
  if (started && !com::isNull(before) && !com::isNull(piece))
    joined = isBinaryType(t) ? QVariant(before.toByteArray() + piece.toByteArray())
                             : QVariant(before.toString() + piece.toString());
  else if (started && com::isNull(piece))
    joined = before;
  setValue(index, joined);
  // Has to follow setValue, which clears this flag.
  m_appendStarted[index] = true;
  m_chunksUsed = true;
}

// ---- updating -------------------------------------------------------------------------------------

void Recordset::requireUpdatable() {
  requireOpen();
  if (m_lockType == adLockReadOnly || streaming())
    raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(the recordset is read-only)"));
  if (!m_conn || !m_conn->isOpen()) raiseAdo(adErrInvalidConnection, kClass);
  // The tests above run on every call, as the connection may have gone since; the table is looked
  // up only once.
  if (m_target) return;

  const Statement mapped = mapStatement({m_conn->providerKind(), m_conn->dialect()}, Statement{m_sourceText, {}, nullptr});
  const QString written = singleTable(mapped.text);
  if (written.isEmpty())
    raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(the recordset does not come from one table)"));
  QSqlDatabase db = m_conn->database();
  const QString table = engineTable(written, m_conn->providerKind(), db.driver());
  const QSqlRecord tableRecord = db.record(table);
  if (tableRecord.isEmpty())
    raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(the table %1 cannot be found)").arg(written));
  // The table's own name, as the engine reports the source of a column.
  QString bare = written.section(QLatin1Char('.'), -1);
  if (bare.startsWith(QLatin1Char('"')))
    bare = bare.mid(1, bare.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
  for (Column& c : m_columns) {
    c.baseName.clear();
    c.isKey = false;
    // Only plain columns of the table can be written (not expressions, nor another table's).
    if (c.sourceKnown && c.sourceTable.compare(bare, Qt::CaseInsensitive) != 0) continue;
    // The source column goes before the shown name, so "price AS p" still finds price when the
    // source is known. The name then taken is the table's own spelling.
    const int j = tableRecord.indexOf(c.sourceKnown && !c.sourceColumn.isEmpty() ? c.sourceColumn : c.name);
    if (j >= 0) c.baseName = tableRecord.fieldName(j);
  }

  auto target = std::make_unique<UpdateTarget>();
  target->table = table;
  const QSqlIndex pk = db.primaryIndex(table);
  bool havePk = pk.count() > 0;
  QList<int> pkColumns;
  // Every part of the primary key must be among the columns. With one of two parts missing, a
  // WHERE on the other could hit several rows, so the key is given up.
  for (int k = 0; havePk && k < pk.count(); ++k) {
    int found = -1;
    for (int i = 0; i < m_columns.size(); ++i)
      if (m_columns[i].baseName.compare(pk.fieldName(k), Qt::CaseInsensitive) == 0) found = i;
    if (found < 0)
      havePk = false;
    else
      pkColumns << found;
  }
  if (havePk) {
    target->keyColumns = pkColumns;
  } else {
    // Without the primary key: the other columns' original values, leaving out those that do not
    // compare reliably (long texts, binaries, dates, floating numbers) where others remain.
    QList<int> exact, usable;
    for (int i = 0; i < m_columns.size(); ++i) {
      const Column& c = m_columns[i];
      if (c.baseName.isEmpty() || c.isLong || isBinaryType(c.type)) continue;
      usable << i;
      if (!isDateType(c.type) && c.type != adDouble && c.type != adSingle && c.type != adNumeric &&
          c.type != adCurrency && c.type != adDecimal)
        exact << i;
    }
    // With an integer, a date and a long text, usable holds the first two and exact only the
    // integer, so the integer alone finds the row. Were the date the only one usable, it would
    // serve after all.
    target->keyColumns = exact.isEmpty() ? usable : exact;
  }
  if (target->keyColumns.isEmpty())
    raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(insufficient key column information for updating)"));
  for (int i : target->keyColumns) m_columns[i].isKey = true;
  // Set last, so a failure above leaves it empty and the next call works everything out again.
  m_target = std::move(target);
}

void Recordset::applyFieldValues(const QVariant& fields, const QVariant& values) {
  if (com::isArray(fields)) {
    const QVariantList names = fields.value<com::SafeArray>().values;
    if (!com::isArray(values)) raiseAdo(adErrInvalidArgument, kClass);
    const QVariantList vals = values.value<com::SafeArray>().values;
    // Compared before the first value is set, so arrays of unequal length change nothing.
    if (vals.size() != names.size()) raiseAdo(adErrInvalidArgument, kClass);
    for (qsizetype i = 0; i < names.size(); ++i) setValue(toIndex(names[i], *this), vals[i]);
    return;
  }
  setValue(toIndex(fields, *this), values);
}

void Recordset::AddNew(const QVariant& FieldList, const QVariant& Values) {
  requireUpdatable();
  finishEditBeforeMove();
  // Noted after the pending edit is written, because finishing an earlier AddNew moves the cursor
  // to the row it added.
  m_posBeforeAdd = m_pos;
  m_editMode = adEditAdd;
  m_editValues = QVariantList(m_columns.size(), com::null());
  // No column is marked as changed yet; writeEdit leaves unmarked ones out of the INSERT, so the
  // database fills in its defaults.
  m_editChanged = QList<bool>(m_columns.size(), false);
  moved();
  if (given(FieldList) || com::isArray(FieldList)) {
    applyFieldValues(FieldList, Values);
    // With fields given, the row is written at once and no call to Update is needed.
    writeEdit();
  }
}

void Recordset::Update(const QVariant& Fields, const QVariant& Values) {
  requireOpen();
  // Values passed here start an edit through setValue when none is in progress.
  if (given(Fields) || com::isArray(Fields)) applyFieldValues(Fields, Values);
  if (m_editMode == adEditNone) return;
  writeEdit();
}

// Nothing has reached the database or m_rows before writeEdit, so dropping the edit lists undoes
// the edit.
void Recordset::CancelUpdate() {
  requireOpen();
  if (m_editMode == adEditAdd) m_pos = m_posBeforeAdd;
  m_editMode = adEditNone;
  m_editValues.clear();
  m_editChanged.clear();
  moved();
}

namespace {

// "a = ? AND b IS NULL" for the key columns of a row, with the values to bind.
QString whereKeys(const QList<int>& keys, const QList<Column>& columns, const QVariantList& original,
                  QSqlDriver* driver, QVariantList* binds) {
  QStringList parts;
  for (int i : keys) {
    const QString col = driver->escapeIdentifier(columns[i].baseName, QSqlDriver::FieldName);
    // In SQL, "= NULL" is not true even for a null column, so a null key value is tested with IS
    // NULL and adds nothing to bind.
    if (com::isNull(original[i])) {
      parts << col + QStringLiteral(" IS NULL");
    } else {
      parts << col + QStringLiteral(" = ?");
      *binds << toBindValue(original[i]);
    }
  }
  return parts.join(QLatin1String(" AND "));
}

}  // namespace

void Recordset::writeEdit() {
  requireUpdatable();
  QSqlDatabase db = m_conn->database();
  QSqlDriver* driver = db.driver();
  const QString providerName = m_conn->dataSource().providerName();
  auto esc = [&](const QString& name) { return driver->escapeIdentifier(name, QSqlDriver::FieldName); };
  auto exec = [&](QSqlQuery& q, const QString& sql, const QVariantList& binds) {
    if (!q.prepare(sql)) m_conn->fail(q.lastError(), provider::DB_E_ERRORSINCOMMAND);
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) m_conn->fail(q.lastError(), provider::DB_E_ERRORSINCOMMAND);
  };
  // Zero rows mean that the row was changed or deleted since it was read; more than one means that
  // the key columns do not single it out. Called inside the atomically block so that its exception
  // passes through that block.
  auto checkOneRow = [&](const QSqlQuery& q) {
    const int n = q.numRowsAffected();
    if (n == 0)
      throw com::ComError(provider::DB_E_CANTUPDATEROW,
                          QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                         "since it was last read."),
                          providerName);
    if (n > 1)
      throw com::ComError(provider::E_FAIL_,
                          QStringLiteral("Key column information is insufficient or incorrect. Too many rows were "
                                         "affected by update."),
                          providerName);
  };

  if (m_editMode == adEditAdd) {
    QStringList cols, marks, returning;
    QVariantList binds;
    QList<int> returned;
    for (int i = 0; i < m_columns.size(); ++i) {
      if (m_columns[i].baseName.isEmpty()) continue;
      // Every writable column is asked back, including those not set, so that generated keys and
      // defaults show in the new row.
      returning << esc(m_columns[i].baseName);
      returned << i;
      if (!m_editChanged[i]) continue;
      cols << esc(m_columns[i].baseName);
      marks << QStringLiteral("?");
      binds << toBindValue(m_editValues[i]);
    }
    QString sql = QStringLiteral("INSERT INTO ") + m_target->table;
    // An empty column list is not valid in an INSERT, so a row with nothing set takes this form.
    sql += cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                          : QStringLiteral(" (") + cols.join(QLatin1String(", ")) + QStringLiteral(") VALUES (") +
                                marks.join(QLatin1String(", ")) + QLatin1Char(')');
    if (!returning.isEmpty()) sql += QStringLiteral(" RETURNING ") + returning.join(QLatin1String(", "));
    Row row;
    // Columns with no base name are not returned by the INSERT and keep the Null they got in
    // AddNew.
    row.values = m_editValues;
    m_conn->atomically([&] {
      QSqlQuery q(db);
      exec(q, sql, binds);
      if (!returning.isEmpty() && q.next())
        for (int k = 0; k < returned.size(); ++k) {
          // k counts returned columns and i is the recordset's own index: if column 1 is an
          // expression, returned holds 0 and 2, and k = 1 fills value 2.
          const int i = returned[k];
          row.values[i] = q.isNull(k) ? com::null() : fromDatabase(q.value(k), m_columns[i].type);
        }
    });
    // Added only after the INSERT has succeeded, and at the end, whatever order or condition the
    // query has.
    m_rows.push_back(std::move(row));
    m_pos = m_rows.size() - 1;
  } else {
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < m_columns.size(); ++i) {
      if (!m_editChanged.value(i)) continue;
      sets << esc(m_columns[i].baseName) + QStringLiteral(" = ?");
      binds << toBindValue(m_editValues[i]);
    }
    if (!sets.isEmpty()) {
      // The row is found by its values before the edit: changing a key from 5 to 6 sets 6 where
      // the key is 5.
      const QVariantList& original = m_rows[m_pos].values;
      // Adds the key values behind the new ones in binds, matching the order of the marks: SET
      // comes before WHERE.
      const QString where = whereKeys(m_target->keyColumns, m_columns, original, driver, &binds);
      const QString sql = QStringLiteral("UPDATE ") + m_target->table + QStringLiteral(" SET ") +
                          sets.join(QLatin1String(", ")) + QStringLiteral(" WHERE ") + where;
      m_conn->atomically([&] {
        QSqlQuery q(db);
        exec(q, sql, binds);
        checkOneRow(q);
      });
      // Reached only when exactly one row was updated. After a failure the edit stays pending, to
      // be corrected or cancelled.
      m_rows[m_pos].values = m_editValues;
    }
  }
  m_editMode = adEditNone;
  m_editValues.clear();
  m_editChanged.clear();
  moved();
}

void Recordset::Delete(qint32 AffectRecords) {
  requireUpdatable();
  if (AffectRecords != adAffectCurrent) raiseAdo(adErrFeatureNotAvailable, kClass);
  // The new row is not in the database yet, so deleting it means giving up the edit.
  if (m_editMode == adEditAdd) {
    CancelUpdate();
    return;
  }
  // Changes pending on the current row are dropped, not written, before the row is deleted.
  m_editMode = adEditNone;
  m_editValues.clear();
  m_editChanged.clear();
  requireCurrentRow();
  QSqlDatabase db = m_conn->database();
  QVariantList binds;
  // Uses the stored values, so a row changed by someone else in a key column is not found and
  // raises below.
  const QString where = whereKeys(m_target->keyColumns, m_columns, m_rows[m_pos].values, db.driver(), &binds);
  const QString sql = QStringLiteral("DELETE FROM ") + m_target->table + QStringLiteral(" WHERE ") + where;
  const QString providerName = m_conn->dataSource().providerName();
  m_conn->atomically([&] {
    QSqlQuery q(db);
    if (!q.prepare(sql)) m_conn->fail(q.lastError(), provider::DB_E_ERRORSINCOMMAND);
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) m_conn->fail(q.lastError(), provider::DB_E_ERRORSINCOMMAND);
    const int n = q.numRowsAffected();
    if (n == 0)
      throw com::ComError(provider::DB_E_CANTUPDATEROW,
                          QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                         "since it was last read."),
                          providerName);
    if (n > 1)
      throw com::ComError(provider::E_FAIL_,
                          QStringLiteral("Key column information is insufficient or incorrect. Too many rows were "
                                         "affected by update."),
                          providerName);
  });
  if (!m_rows[m_pos].deleted) ++m_deletedRows;
  // Only marked, and m_pos stays: MoveNext and MovePrevious go on from here to the nearest live
  // row.
  m_rows[m_pos].deleted = true;
  moved();
}

}  // namespace qx::ado
