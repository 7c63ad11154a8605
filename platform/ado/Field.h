#pragma once
// Recordset.Fields and its Field objects: the columns of the current row.
//
// Fields: Count, Item(Index) (the default member; a 0-based position or a column name without
// case; 3265 when there is none), For Each.
// Field: Name, Value (the default member; setting it edits the current row, see Recordset.h),
// Type, DefinedSize, ActualSize, Attributes, OriginalValue, UnderlyingValue, Precision,
// NumericScale, GetChunk(Length), AppendChunk(Data).
// GetChunk reads a text or binary value piece by piece from where the last piece ended (bytes
// for binaries, characters for texts) and gives Null once everything was read; moving to
// another row starts again. AppendChunk's first piece after a move (or after Value was set)
// replaces the value, the next ones add to it. ActualSize counts bytes for binaries and
// characters for texts (what GetChunk counts), 0 for Null.
// A Field outlives nothing: once its recordset is closed or gone, its members raise 3704 or
// 3420.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qx::ado {

class Recordset;

class Field : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(QVariant Value READ Value WRITE setValue)
  Q_PROPERTY(qint32 Type READ Type)
  Q_PROPERTY(qint32 DefinedSize READ DefinedSize)
  Q_PROPERTY(qint32 ActualSize READ ActualSize)
  Q_PROPERTY(qint32 Attributes READ Attributes)
  Q_PROPERTY(QVariant OriginalValue READ OriginalValue)
  Q_PROPERTY(QVariant UnderlyingValue READ UnderlyingValue)
  Q_PROPERTY(qint32 Precision READ Precision)
  Q_PROPERTY(qint32 NumericScale READ NumericScale)

 public:
  Field(Recordset* recordset, int index, quint64 generation);

  QString Name() const;
  QVariant Value() const;
  void setValue(const QVariant& value);
  qint32 Type() const;
  qint32 DefinedSize() const;
  qint32 ActualSize() const;
  qint32 Attributes() const;
  QVariant OriginalValue() const;
  QVariant UnderlyingValue() const { return OriginalValue(); }
  qint32 Precision() const;
  qint32 NumericScale() const;

  Q_INVOKABLE QVariant GetChunk(qint32 Length);
  Q_INVOKABLE void AppendChunk(const QVariant& Data);

  int index() const { return m_index; }

 private:
  Recordset& rs() const;
  com::WeakPtr<Recordset> m_rs;
  int m_index;
  quint64 m_generation;
};

class Fields : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  explicit Fields(Recordset* recordset);

  qint32 Count() const;
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& Index) const;
  // rs.Fields("Name") = value: sets the field's value.
  Q_INVOKABLE void put_Item(const QVariant& Index, const QVariant& Value);
  Q_INVOKABLE void Refresh() {}
  QVariantList enumerate() const override;

  // Rebuilds the Field objects for the recordset's current columns.
  void reset(int count, quint64 generation);
  com::Ptr<Field> field(int index) const { return m_fields.value(index); }

 private:
  com::WeakPtr<Recordset> m_rs;
  QList<com::Ptr<Field>> m_fields;
};

}  // namespace qx::ado
