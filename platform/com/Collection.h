#pragma once
// VB's Collection: 1-based, insertion order, optional unique string keys compared ignoring
// case. Errors as VB raises them: 457 for a key already used, 5 for a key that is not there
// (and for an index of the wrong kind or Before with After), 9 for an index out of range,
// 13 for a key that is not a string.
// Late-bound members: Add(Item, [Key], [Before], [After]), Item(Index) (the default member),
// Remove(Index), Count; For Each gives the items.
#include "platform/com/Object.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qx::com {

class Collection : public Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)

 public:
  explicit Collection(QObject* parent = nullptr);
  ~Collection() override;

  // Before / After: a 1-based position or a key; at most one of them. Empty or Missing
  // arguments count as not given.
  Q_INVOKABLE void Add(const QVariant& Item, const QVariant& Key = QVariant(), const QVariant& Before = QVariant(),
                       const QVariant& After = QVariant());
  // Index: a number (position, rounded as VB rounds) or a string (key).
  Q_INVOKABLE QVariant Item(const QVariant& Index) const;
  Q_INVOKABLE void Remove(const QVariant& Index);
  int Count() const { return int(m_items.size()); }

  // C++ conveniences: whether a key is present; the items in order.
  bool containsKey(const QString& key) const;
  // The item of a key, not copied (null when there is none): one look-up where containsKey and
  // Item would make two.
  const QVariant* find(const QString& key) const;
  QVariantList items() const;
  // The item at a 0-based position, not copied: valid while the collection is left alone.
  const QVariant& at(qsizetype index) const { return m_items.at(index)->value; }
  // Puts the items in the order `order` gives (each 0-based position once) and drops every
  // key, as a collection built anew from the items without keys would be.
  void reorder(const QList<qsizetype>& order);
  QVariantList enumerate() const override { return items(); }
  // Moves at every change of the items or their order, to a number no collection had before:
  // a caller that keeps something per position knows by it that the positions still hold.
  quint64 generation() const { return m_generation; }

 private:
  // A key as given, equal to another and hashed as its case-folded text is; a key of plain
  // ASCII is compared and hashed without making a folded copy.
  struct Key {
    QString text;
    static bool same(const QString& a, const QString& b);
    static size_t hash(const QString& key, size_t seed);
    friend bool operator==(const Key& a, const Key& b) { return same(a.text, b.text); }
    friend size_t qHash(const Key& k, size_t seed) { return hash(k.text, seed); }
  };
  struct Entry {
    QVariant value;
    Key key;  // empty when the item has no key
    bool hasKey = false;
  };
  // 0-based position for an index or key; raises as VB does.
  qsizetype position(const QVariant& index) const;
  // The entry of a key; raises 5 when there is none.
  Entry* entry(const QString& key) const;

  QList<Entry*> m_items;
  QHash<Key, Entry*> m_keys;
  quint64 m_generation = 0;
  void changed();
};

}  // namespace qx::com
