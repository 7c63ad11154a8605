/*
 * Keeps items in insertion order beside a set of their keys. Adding and removing change both, so a
 * key stays taken just as long as its item is listed.
 */
#include "platform/engine/components/BrowserSelection.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace qx::engine {

QX_REGISTER_CLASS(BrowserSelection, "", "{4CE0EAE9-BCA9-4264-99AB-9E780ACE8DCF}")

BrowserSelection::BrowserSelection() = default;
BrowserSelection::~BrowserSelection() = default;

void BrowserSelection::Add(const QString& Name, qint32 Id, qint32 Class, qint32 Type, const QString& Key) {
  // Keys are compared as stored: they are made of a name and numbers, never typed by users.
  if (m_keys.contains(Key)) qx::com::raiseError(457);
  m_keys.insert(Key);
  m_items.append(qx::com::Ptr<BrowserSelectionItem>(new BrowserSelectionItem(Name, Id, Class, Type, Key)));
}

QVariant BrowserSelection::Item(qint32 Index) const {
  // Positions start at 1: with three items, 3 reads list element 2, while 0 and 4 raise 9.
  if (Index < 1 || Index > Count()) qx::com::raiseError(9);
  return qx::com::toVariant(m_items.at(Index - 1));
}

void BrowserSelection::Remove(qint32 Index) {
  if (Index < 1 || Index > Count()) qx::com::raiseError(9);
  // Needs the item still in the list, since its key is read from there; afterwards that key can be
  // added again.
  m_keys.remove(m_items.at(Index - 1)->key());
  m_items.removeAt(Index - 1);
}

QVariantList BrowserSelection::enumerate() const {
  // A separate list, so a later Add or Remove leaves it unchanged.
  QVariantList out;
  out.reserve(m_items.size());
  for (const auto& item : m_items) out << qx::com::toVariant(item);
  return out;
}

}  // namespace qx::engine
