#pragma once
// Column types and values between the engines and automation: the ADO data type of a result
// column, the automation value of what the engine returned, the coercion of a caller's value to
// a column's or parameter's type (through platform/vb, the one coercion road), and the value
// handed to Qt Sql for binding.
//
// Automation values by type: integers int (qint16 for adSmallInt, qlonglong for adBigInt and
// for integers beyond 32 bits), floating and decimal numbers double (float for adSingle),
// adBoolean bool, dates QDateTime in local time, texts QString, binaries QByteArray, SQL NULL
// the Null variant. Dates are stored as "yyyy-MM-dd HH:mm:ss[.zzz]" (wall-clock time, as VB
// dates have no zone); SQLite keeps them as that text in columns declared DATE, TIME or
// DATETIME. Dates read from that text carry the local UTC offset of their hour
// (Qt::OffsetFromUTC, or Qt::UTC where that offset is 0): the same wall-clock time, equal to
// the local date-time, without a time-zone lookup per value.
#include "platform/ado/AdoEnums.h"
#include "platform/ado/DataSource.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class QSqlField;

namespace qx::ado {

struct Column {
  QString name;
  DataType type = adVariant;
  qint32 definedSize = 0;
  int precision = 255;
  int scale = 255;
  bool isLong = false;
  // Where the engine says the column comes from: a table and its column ("" for an
  // expression); sourceKnown is false when the engine does not say.
  bool sourceKnown = false;
  QString sourceTable;
  QString sourceColumn;
  // Set for columns of an updatable recordset: the column's name in the base table.
  QString baseName;
  bool isKey = false;
};

// Describes a result column. For SQLite, declType is the column's declared type (empty for an
// expression); for PostgreSQL the field's type id is the type's OID.
Column describeColumn(ProviderKind kind, const QSqlField& field, const QByteArray& declType = {});
// Describes a SQLite result column from its declared type, or, for an expression, from the
// storage class of its first value (SQLITE_INTEGER, SQLITE_FLOAT, ...).
Column describeSqliteColumn(const QString& name, const QByteArray& declType, int storageClass);
// The ADO type of a PostgreSQL type OID (procedure parameters).
DataType typeOfPgOid(int oid);

// The automation value of a non-NULL value read from the engine.
QVariant fromDatabase(QVariant raw, DataType type);
// A caller's value converted to type (Empty and Null give Null); raises 3421 with source
// "ADODB.<className>" when it cannot be converted.
QVariant coerce(const QVariant& value, DataType type, const char* className);
// The value to bind: Null becomes SQL NULL, dates their text form.
QVariant toBindValue(const QVariant& value);

// "yyyy-MM-dd HH:mm:ss" with ".zzz" when there are milliseconds.
QString dateText(const QDateTime& dt);
// Reads the text forms of dates ("yyyy-MM-dd", with " " or "T" and a time); invalid when none.
QDateTime parseDateText(const QString& text);

// Long types (adLongVar..., binary) are read in chunks; texts and binaries.
bool isTextType(DataType t);
bool isBinaryType(DataType t);
bool isDateType(DataType t);

}  // namespace qx::ado
