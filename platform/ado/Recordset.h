#pragma once
// ADODB.Recordset: the rows of a query, a table or a stored procedure, with a current row.
//
// Late-bound members: Open([Source], [ActiveConnection], [CursorType], [LockType], [Options]),
// Close, State, BOF, EOF, RecordCount, AbsolutePosition, MoveFirst, MoveLast, MoveNext,
// MovePrevious, Move(NumRecords), Fields (the default member: rs("Name") is the field),
// AddNew([FieldList], [Values]), Update([Fields], [Values]), CancelUpdate, Delete,
// Requery, EditMode, CursorType, LockType, CursorLocation, MaxRecords, Source,
// ActiveConnection (a Connection, or a connection string that opens a connection of the
// recordset's own, closed with it).
//
// Cursors. A forward-only, read-only recordset (the default, and what Execute gives) reads row
// by row from the engine: RecordCount is -1, MovePrevious, MoveLast and negative moves raise
// the provider's 0x80040E24, and MoveFirst away from the first row runs the query again. Any
// other cursor or lock type reads all rows at once (a static snapshot; keyset and dynamic
// cursors behave the same): RecordCount is known and every move is allowed. A client-side
// cursor location gives a static cursor.
// Positions follow ADO: an empty recordset is at BOF and EOF; MoveFirst/MoveLast on it raise
// 3021; moving past EOF or before BOF raises 3021; reading a field at BOF, EOF or on a deleted
// row raises 3021.
//
// Updating (any lock type but read-only; otherwise 3251). The recordset must come from one
// table: a table name, or "SELECT <columns> FROM <table> [alias] [WHERE ...] [ORDER BY ...]"
// (no join, union, grouping or DISTINCT); only columns of that table can be set. Setting a
// Value starts an edit; Update writes it (immediately, one row; moving away from an edited row
// updates it first), CancelUpdate drops it. AddNew starts a new row that Update inserts at the
// end of the snapshot, with the values the engine gave it (defaults, generated keys). Delete
// removes the current row at once. Rows are found by the table's primary key, or, without one
// in the recordset, by the original values of the other columns (long texts, binaries, dates
// and floating numbers left out where other columns remain). Each change runs in a transaction
// or savepoint of its own and must touch exactly one row: none raises 0x80040E38, several roll
// the change back and raise 0x80004005.
#include "platform/com/Object.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/SqlDialect.h"
#include "platform/ado/SqlTypes.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <memory>

// EOF is a C macro; the published member must still be called EOF.
#pragma push_macro("EOF")
#undef EOF

namespace qx::ado {

class Command;
class Connection;
class Fields;
class RowSource;

class Recordset : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Fields")
  Q_PROPERTY(bool BOF READ isBOF)
  Q_PROPERTY(bool EOF READ isEOF)
  Q_PROPERTY(qint32 State READ State)
  Q_PROPERTY(qint32 RecordCount READ RecordCount)
  Q_PROPERTY(qint32 AbsolutePosition READ AbsolutePosition WRITE setAbsolutePosition)
  Q_PROPERTY(qint32 CursorType READ CursorType WRITE setCursorType)
  Q_PROPERTY(qint32 LockType READ LockType WRITE setLockType)
  Q_PROPERTY(qint32 CursorLocation READ CursorLocation WRITE setCursorLocation)
  Q_PROPERTY(qint32 EditMode READ EditMode)
  Q_PROPERTY(qint32 MaxRecords READ MaxRecords WRITE setMaxRecords)
  Q_PROPERTY(QVariant Source READ Source WRITE setSource)
  Q_PROPERTY(QVariant ActiveConnection READ ActiveConnection WRITE setActiveConnection)
  Q_PROPERTY(qx::com::ObjectRef Fields READ Fields)
  Q_PROPERTY(QVariant Filter READ Filter WRITE setFilter)
  Q_PROPERTY(QVariant Sort READ Sort WRITE setSort)

 public:
  explicit Recordset(QObject* parent = nullptr);
  ~Recordset() override;

  bool isBOF() const;
  bool isEOF() const;
  qint32 State() const { return m_open ? adStateOpen : adStateClosed; }
  qint32 RecordCount() const;
  qint32 AbsolutePosition() const;
  void setAbsolutePosition(qint32 position);
  qint32 CursorType() const { return m_cursorType; }
  void setCursorType(qint32 value);
  qint32 LockType() const { return m_lockType; }
  void setLockType(qint32 value);
  qint32 CursorLocation() const { return m_cursorLocation; }
  void setCursorLocation(qint32 value);
  qint32 EditMode() const;
  qint32 MaxRecords() const { return m_maxRecords; }
  void setMaxRecords(qint32 value);
  QVariant Source() const;
  void setSource(const QVariant& value);
  QVariant ActiveConnection() const;
  void setActiveConnection(const QVariant& value);
  com::ObjectRef Fields() const;

  Q_INVOKABLE void Open(const QVariant& Source = QVariant(), const QVariant& ActiveConnection = QVariant(),
                        const QVariant& CursorType = QVariant(), const QVariant& LockType = QVariant(),
                        const QVariant& Options = QVariant());
  Q_INVOKABLE void Close();
  Q_INVOKABLE void MoveFirst();
  Q_INVOKABLE void MoveLast();
  Q_INVOKABLE void MoveNext();
  Q_INVOKABLE void MovePrevious();
  Q_INVOKABLE void Move(qint32 NumRecords, const QVariant& Start = QVariant());
  Q_INVOKABLE void AddNew(const QVariant& FieldList = QVariant(), const QVariant& Values = QVariant());
  Q_INVOKABLE void Update(const QVariant& Fields = QVariant(), const QVariant& Values = QVariant());
  Q_INVOKABLE void CancelUpdate();
  Q_INVOKABLE void Delete(qint32 AffectRecords = adAffectCurrent);
  Q_INVOKABLE void Requery(qint32 Options = -1);
  // rs("Name") = value: sets the field's value through the default member.
  Q_INVOKABLE void put_Fields(const QVariant& Index, const QVariant& Value);
  // Not offered by this layer (Filter, Sort, Find, GetRows, GetString, Seek, Save, Supports):
  // each raises 438.
  QVariant Filter() const;
  void setFilter(const QVariant& value);
  QVariant Sort() const;
  void setSort(const QVariant& value);
  Q_INVOKABLE void Find(const QVariant& Criteria = QVariant(), const QVariant& SkipRecords = QVariant(),
                        const QVariant& SearchDirection = QVariant(), const QVariant& Start = QVariant());
  Q_INVOKABLE QVariant GetRows(const QVariant& Rows = QVariant(), const QVariant& Start = QVariant(),
                               const QVariant& Fields = QVariant());
  Q_INVOKABLE QVariant GetString(const QVariant& StringFormat = QVariant(), const QVariant& NumRows = QVariant(),
                                 const QVariant& ColumnDelimeter = QVariant(), const QVariant& RowDelimeter = QVariant(),
                                 const QVariant& NullExpr = QVariant());
  Q_INVOKABLE void Seek(const QVariant& KeyValues = QVariant(), const QVariant& SeekOption = QVariant());
  Q_INVOKABLE void Save(const QVariant& Destination = QVariant(), const QVariant& PersistFormat = QVariant());
  Q_INVOKABLE bool Supports(const QVariant& CursorOptions = QVariant());

  // ---- C++ ------------------------------------------------------------------------------
  bool isOpen() const { return m_open; }
  int fieldCount() const { return int(m_columns.size()); }
  const Column& column(int index) const { return m_columns.at(index); }
  // Position of a column by name (without case), or -1.
  int indexOf(QStringView name) const;
  // The value of a column of the current row (3021 when there is none; 3265 for an unknown
  // name or position).
  QVariant value(int index) const;
  QVariant value(QStringView name) const;
  // Sets a column of the current row (starts an edit, see above).
  void setValue(int index, const QVariant& value);
  void setValue(QStringView name, const QVariant& value);

  // ---- for the layer's objects -----------------------------------------------------------
  // Produces the rows of the recordset: runs the statement or procedure and hands its rows over
  // (null when nothing was run); *affected gets the rows the statement changed.
  // forwardOnly: the rows are read once, in order (a snapshot asks for false).
  using Producer = std::function<std::unique_ptr<RowSource>(qint64* affected, bool forwardOnly)>;
  void openWith(com::Ptr<Connection> connection, Producer producer, const QString& sourceText, qint32 cursorType,
                qint32 lockType, qint64* affected);
  void openStatement(com::Ptr<Connection> connection, const Statement& statement, qint32 cursorType,
                     qint32 lockType, qint64* affected);
  // Closes without raising (pending edits are dropped).
  void closeQuietly();
  // Called by the connection when it closes.
  void detachFromConnection();
  quint64 generation() const { return m_generation; }
  QVariant originalValue(int index) const;
  qint32 actualSize(int index) const;
  qint32 attributes(int index) const;
  QVariant getChunk(int index, qint32 length);
  void appendChunk(int index, const QVariant& data);
  // Raises 3704 unless open.
  void requireOpen() const;

 private:
  struct Row {
    QVariantList values;
    bool deleted = false;
  };
  struct UpdateTarget;

  void adopt(std::unique_ptr<RowSource> rows);
  bool streaming() const { return m_query != nullptr; }
  bool wantsSnapshot() const { return m_cursorType != adOpenForwardOnly || m_lockType != adLockReadOnly; }
  bool hasCurrentRow() const;
  void requireCurrentRow() const;
  void requireUpdatable();
  void checkColumn(int index) const;
  QVariant currentValue(int index) const;
  qsizetype liveCount() const;
  qsizetype nextLive(qsizetype from) const;
  qsizetype prevLive(qsizetype from) const;
  void moved();
  void finishEditBeforeMove();
  void fetchStream();
  void applyFieldValues(const QVariant& fields, const QVariant& values);
  void writeEdit();
  void resetState();
  void releaseConnection();

  // Opening.
  com::Ptr<Connection> m_conn;
  bool m_ownsConnection = false;
  QString m_pendingConnectionString;
  com::Ptr<Command> m_sourceCommand;
  QString m_sourceText;
  Producer m_producer;
  bool m_open = false;
  quint64 m_generation = 0;
  qint32 m_cursorType = adOpenForwardOnly;
  qint32 m_lockType = adLockReadOnly;
  qint32 m_cursorLocation = adUseServer;
  qint32 m_maxRecords = 0;

  QList<Column> m_columns;
  com::Ptr<ado::Fields> m_fields;

  // Forward-only reading.
  std::unique_ptr<RowSource> m_query;
  bool m_streamOnRow = false;
  bool m_streamAtStart = true;
  qint64 m_streamRead = 0;

  // Snapshot.
  QList<Row> m_rows;
  qsizetype m_deletedRows = 0;  // rows of m_rows marked deleted (the live count without a walk)
  qsizetype m_pos = -1;

  // Editing.
  qint32 m_editMode = adEditNone;
  QVariantList m_editValues;
  QList<bool> m_editChanged;
  qsizetype m_posBeforeAdd = -1;
  std::unique_ptr<UpdateTarget> m_target;

  // Chunks, per column of the current row.
  QList<qint64> m_chunkPos;
  QList<bool> m_appendStarted;
  bool m_chunksUsed = false;  // whether the lists above need resetting on a move
};

}  // namespace qx::ado

#pragma pop_macro("EOF")
