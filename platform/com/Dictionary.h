#pragma once
// Scripting.Dictionary: keys of any kind but arrays (strings, numbers by value, dates,
// objects by identity, Empty, Null), insertion order, binary or text (case-insensitive)
// comparison of string keys. Registered under the ProgID "Scripting.Dictionary".
// Errors as the scripting runtime raises them: 457 for a key already there (Add, renaming
// to a used key), 32811 "Element not found" for Remove or renaming of a missing key, 5 for
// changing CompareMode of a dictionary that holds items, 13 for an array as a key.
// Reading Item of a missing key adds the key with an Empty item, as the original does;
// use value() from C++ to look without adding.
// Late-bound members: Add, Exists, Item (default member; get and put), Key (put: rename),
// Keys, Items (0-based arrays), Remove, RemoveAll, Count, CompareMode; For Each gives the keys.
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qx::com {

class Dictionary : public Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)
  Q_PROPERTY(int CompareMode READ CompareMode WRITE setCompareMode)

 public:
  enum CompareMethod { BinaryCompare = 0, TextCompare = 1, DatabaseCompare = 2 };
  Q_ENUM(CompareMethod)

  explicit Dictionary(QObject* parent = nullptr);
  ~Dictionary() override;

  Q_INVOKABLE void Add(const QVariant& Key, const QVariant& Item);
  Q_INVOKABLE bool Exists(const QVariant& Key) const;
  Q_INVOKABLE QVariant Item(const QVariant& Key);
  Q_INVOKABLE void put_Item(const QVariant& Key, const QVariant& Item);
  Q_INVOKABLE void put_Key(const QVariant& Key, const QVariant& NewKey);
  Q_INVOKABLE qx::com::SafeArray Keys() const;
  Q_INVOKABLE qx::com::SafeArray Items() const;
  Q_INVOKABLE void Remove(const QVariant& Key);
  Q_INVOKABLE void RemoveAll();

  int Count() const { return int(m_order.size()); }
  int CompareMode() const { return m_compare; }
  void setCompareMode(int mode);

  // C++ conveniences: the item of a key (fallback when missing, nothing added); keys and
  // items in order.
  QVariant value(const QVariant& key, const QVariant& fallback = QVariant()) const;
  QVariantList keys() const;
  QVariantList items() const;
  QVariantList enumerate() const override { return keys(); }
  // Room for `count` entries in all, made at once rather than grown as they are added.
  void reserve(qsizetype count);

  // The normalised form of a key (public for hashing only).
  struct KeyId {
    enum Kind : quint8 { Empty, Null, Number, String, Date, Reference } kind = Empty;
    double number = 0;
    QString text;
    const void* ref = nullptr;
    bool operator==(const KeyId&) const = default;
  };

 private:
  struct Entry {
    QVariant key;
    QVariant item;
    KeyId id;
  };
  KeyId idOf(const QVariant& key) const;
  Entry* find(const QVariant& key) const;
  Entry* insert(const QVariant& key, const QVariant& item);

  int m_compare = BinaryCompare;
  QList<Entry*> m_order;
  QHash<KeyId, Entry*> m_index;
};

size_t qHash(const Dictionary::KeyId& k, size_t seed = 0) noexcept;

}  // namespace qx::com
