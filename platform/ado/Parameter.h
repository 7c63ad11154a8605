#pragma once
// Command parameters.
//
// Parameter: Name, Value (the default member), Type, Direction, Size, Precision, NumericScale,
// Attributes, AppendChunk. A value is converted to the parameter's Type when the command runs
// (3421 when it cannot be); a parameter without a Type passes its value as it is.
// Parameters: Count, Item(Index) (the default member; a 0-based position or a name without
// case, a leading "@" not counting), Append, Delete, Refresh (the procedure's own parameters,
// see Command.h). A stored-procedure command whose collection is still empty fills it from the
// procedure the first time it is asked for an item or its count.
#include "platform/com/Object.h"
#include "platform/ado/AdoEnums.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qx::ado {

class Command;

class Parameter : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(QVariant Value READ Value WRITE setValue)
  Q_PROPERTY(qint32 Type READ Type WRITE setType)
  Q_PROPERTY(qint32 Direction READ Direction WRITE setDirection)
  Q_PROPERTY(qint32 Size READ Size WRITE setSize)
  Q_PROPERTY(qint32 Precision READ Precision WRITE setPrecision)
  Q_PROPERTY(qint32 NumericScale READ NumericScale WRITE setNumericScale)
  Q_PROPERTY(qint32 Attributes READ Attributes WRITE setAttributes)

 public:
  explicit Parameter(QObject* parent = nullptr);

  QString Name() const { return m_name; }
  void setName(const QString& v) { m_name = v; }
  QVariant Value() const { return m_value; }
  void setValue(const QVariant& v) { m_value = v; }
  qint32 Type() const { return m_type; }
  void setType(qint32 v) { m_type = v; }
  qint32 Direction() const { return m_direction; }
  void setDirection(qint32 v);
  qint32 Size() const { return m_size; }
  void setSize(qint32 v);
  qint32 Precision() const { return m_precision; }
  void setPrecision(qint32 v) { m_precision = v; }
  qint32 NumericScale() const { return m_scale; }
  void setNumericScale(qint32 v) { m_scale = v; }
  qint32 Attributes() const { return m_attributes; }
  void setAttributes(qint32 v) { m_attributes = v; }

  Q_INVOKABLE void AppendChunk(const QVariant& Val);

  // The value converted to the parameter's type, for binding.
  QVariant boundValue() const;

 private:
  QString m_name;
  QVariant m_value;
  qint32 m_type = adEmpty;
  qint32 m_direction = adParamInput;
  qint32 m_size = 0;
  qint32 m_precision = 0;
  qint32 m_scale = 0;
  qint32 m_attributes = 0x40;  // adParamNullable
};

class Parameters : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  explicit Parameters(Command* command);

  qint32 Count() const;
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& Index) const;
  Q_INVOKABLE void Append(const QVariant& Object);
  Q_INVOKABLE void Delete(const QVariant& Index);
  Q_INVOKABLE void Refresh();
  QVariantList enumerate() const override;

  const QList<com::Ptr<Parameter>>& list() const { return m_items; }
  void replace(QList<com::Ptr<Parameter>> items) { m_items = std::move(items); }
  void append(com::Ptr<Parameter> p) { m_items.push_back(std::move(p)); }

 private:
  void fillIfEmpty() const;
  qsizetype position(const QVariant& index) const;

  com::WeakPtr<Command> m_command;
  QList<com::Ptr<Parameter>> m_items;
};

}  // namespace qx::ado
