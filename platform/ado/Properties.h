#pragma once
// The dynamic Properties collection of a Connection: named values that callers read and set
// ("OLE DB Services", "Persist Security Info", "DBMS Name", ...). Item takes a 0-based
// position or a name (without case); an unknown name raises 3265.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qx::ado {

class Property : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(QVariant Value READ Value WRITE setValue)
  Q_PROPERTY(qint32 Type READ Type)
  Q_PROPERTY(qint32 Attributes READ Attributes)

 public:
  Property(const QString& name, const QVariant& value, bool readOnly);

  QString Name() const { return m_name; }
  QVariant Value() const { return m_value; }
  void setValue(const QVariant& value);
  qint32 Type() const;
  qint32 Attributes() const { return m_readOnly ? 0x200 : 0x400; }  // adPropRead / adPropWrite

 private:
  QString m_name;
  QVariant m_value;
  bool m_readOnly;
};

class Properties : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  qint32 Count() const { return qint32(m_items.size()); }
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& Index) const;
  Q_INVOKABLE void Refresh() {}
  QVariantList enumerate() const override;

  // Adds a property, or sets the value of the one of that name.
  void set(const QString& name, const QVariant& value, bool readOnly = false);
  // The value of a property, or an invalid variant.
  QVariant value(const QString& name) const;

 private:
  com::Ptr<Property> find(const QString& name) const;
  QList<com::Ptr<Property>> m_items;
};

}  // namespace qx::ado
