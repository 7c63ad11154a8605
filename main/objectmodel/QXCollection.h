#pragma once
// QXCollection: the read-only collection the object model hands to clients (the metamodel's
// collections above all). Clients read Item, Count and NewEnum; the program's own code fills
// it with Add and empties it with Remove. The entries live in a VB Collection: positions from
// 1, keys unique and compared ignoring case, its errors (9 out of range, 5 for a key that is
// not there) reaching the caller unchanged.
#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

class QXCollection : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)
  Q_PROPERTY(QVariantList NewEnum READ NewEnum)

 public:
  QXCollection();
  ~QXCollection() override;

  // ---- for clients
  // index: a position (number) or a key (text).
  Q_INVOKABLE QVariant Item(const QVariant& index) const;
  qint32 Count() const;
  // The entries in order (what For Each visits).
  QVariantList NewEnum() const;

  // ---- for the program's own code
  // Appends item under key; an empty key, or a key already present, appends it without one
  // (the key then keeps reaching the first entry). Returns item.
  Q_INVOKABLE QVariant Add(const QVariant& item, const QString& key = QString());
  // Removes the entry at a position or under a key.
  Q_INVOKABLE void Remove(const QVariant& index);
  // C++ convenience: Add for a wrapper.
  void add(const qx::com::ObjectRef& item, const QString& key = QString()) { Add(qx::com::toVariant(item), key); }

  QVariantList enumerate() const override { return NewEnum(); }

 private:
  qx::com::Ptr<qx::com::Collection> m_items;
};

}  // namespace qx::main
