#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"

namespace qx::main {

QXCollection::QXCollection() : m_items(qx::com::makePtr<qx::com::Collection>()) {}

QXCollection::~QXCollection() = default;

QVariant QXCollection::Item(const QVariant& index) const { return m_items->Item(index); }

qint32 QXCollection::Count() const { return m_items->Count(); }

QVariantList QXCollection::NewEnum() const { return m_items->items(); }

QVariant QXCollection::Add(const QVariant& item, const QString& key) {
  if (key.isEmpty()) {
    m_items->Add(item);
    return item;
  }
  try {
    m_items->Add(item, key);
  } catch (const qx::com::ComError&) {
    // A key already present must not lose the item: it stays reachable by position and by
    // enumeration.
    m_items->Add(item);
  }
  return item;
}

void QXCollection::Remove(const QVariant& index) { m_items->Remove(index); }

}  // namespace qx::main
