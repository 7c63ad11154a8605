/*
 * Keeps a list of read-only error records and offers them through Qt's meta-object system. The C++
 * side fills the list with add(), which appends without removing what is there, so errors of an
 * earlier operation remain until Clear() is called. Enumeration and Item() both hand out the
 * stored objects in list order.
 */
#pragma once
// Connection.Errors: the provider's errors of the last operation that failed on a connection
// (Error: Number, Description, Source, SQLState, NativeError). Item takes a 0-based position.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qx::com {
class ComError;
}

namespace qx::ado {

// Values are copied at construction and there are no setters, so a record does not change
// afterwards or depend on the ComError it came from.
class Error : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Description")
  Q_PROPERTY(qint32 Number READ Number)
  Q_PROPERTY(QString Description READ Description)
  Q_PROPERTY(QString Source READ Source)
  Q_PROPERTY(QString SQLState READ SQLState)
  Q_PROPERTY(qint32 NativeError READ NativeError)
  Q_PROPERTY(QString HelpFile READ HelpFile)
  Q_PROPERTY(qint32 HelpContext READ HelpContext)

 public:
  Error(const com::ComError& error, const QString& sqlState, qint32 nativeError);

  qint32 Number() const { return m_number; }
  QString Description() const { return m_description; }
  QString Source() const { return m_source; }
  QString SQLState() const { return m_sqlState; }
  qint32 NativeError() const { return m_native; }
  // Help information is not carried over from the error, so these two members answer with an empty
  // text and 0.
  QString HelpFile() const { return {}; }
  qint32 HelpContext() const { return 0; }

 private:
  qint32 m_number;
  QString m_description, m_source, m_sqlState;
  qint32 m_native;
};

class Errors : public com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  qint32 Count() const { return qint32(m_items.size()); }
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& Index) const;
  Q_INVOKABLE void Clear() { m_items.clear(); }
  // Does nothing, because Count and Item read the list directly.
  Q_INVOKABLE void Refresh() {}
  QVariantList enumerate() const override;

  void add(const com::ComError& error, const QString& sqlState = {}, qint32 nativeError = 0);

 private:
  QList<com::Ptr<Error>> m_items;
};

}  // namespace qx::ado
