#pragma once
// QXObjects: the result list of a query over the repository (all or filtered definitions and
// diagrams, the symbols of a diagram, the items related to an item). A list starts empty and
// reads from the IMF engine only when a client asks: one item per find call (Item,
// IsMoreThan) or every item from one engine list (ReadAll). Its items are the live wrappers of
// the Encyclopedia's and the owning Diagram's identity caches, each under the key
// "<R|W><ddId>" (the wrapper's GetKeySuffix letter and its id); Count is the number read so
// far. A list can be sorted (its items then carry no keys) and items can be removed from it,
// which touches only the list.
//
// Diagram and Symbol wrappers belong to a higher area: they are made through the class
// registry ("QXModeler.Diagram", "QXModeler.Symbol") and handled through that area's seam
// (DiagramWrappers.h); a sort reads the member a client's display name stands for by name.
#include "platform/com/Collection.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

namespace qx::main {

class Encyclopedia;

class QXObjects : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(qint32 Count READ Count)
  Q_PROPERTY(bool Complete READ Complete)

 public:
  // List kinds: the item classes 1 to 3, and 4 for the items related to one item.
  enum Kind : qint32 { KindDiagrams = 1, KindSymbols = 2, KindDefinitions = 3, KindRelated = 4 };

  QXObjects();
  ~QXObjects() override;

  // ---- public members
  qx::com::ObjectRef encyclopedia() const;
  // The items read so far, in order; reads nothing.
  Q_INVOKABLE QVariantList NewEnum() const;
  virtual qint32 Count() const;
  bool Complete() const { return m_complete; }
  // True when an item exists at position index + 1 (reading it when needed).
  Q_INVOKABLE bool IsMoreThan(qint32 index);
  Q_INVOKABLE virtual void ReadAll();
  // vIndex: a position (a number) or a key (anything else). Null for a key not read, a
  // position below 1, or a position beyond the end of a complete list; reaching the end
  // while reading raises 8197.
  Q_INVOKABLE virtual qx::com::ObjectRef Item(const QVariant& vIndex);
  // AorD: "" or "A..." ascending, "D..." descending; the caller's variable becomes the upper
  // case first letter.
  Q_INVOKABLE void SortItemsBy(const QString& SortBy, QString& AorD);
  Q_INVOKABLE void SortItemsByEx(const QString& SortBy, bool blnAscending, bool blnIgnoreCase);
  // Sorts the rows of a two-dimensional array (first index the column, second the row)
  // ascending by column v_lngItem, by VB's comparison of Variants; rows move whole.
  Q_INVOKABLE void SortArray(QVariant& r_vntArray, qint32 v_lngItem, bool v_blnIgnoreCase);
  // An Integer or Long is a position (below 1 ignored), a Definition, Diagram or Symbol its
  // key; anything else does nothing.
  Q_INVOKABLE void Remove(const QVariant& vntIndexKey);

  // ---- for the program's own code
  void SetEncyclopedia(Encyclopedia* ency);
  // Kind, owner id (kind 4), owner diagram (kind 2), type filter or relation type, name
  // filter; starts an empty, unread list.
  void Init(qint32 kind, qint32 ownerId, qx::com::Ptr<qx::com::Object> owner, qint32 type, const QString& nameFilter);
  static void SortRows(qx::com::SafeArray& array, qint32 column, bool ignoreCase);

  QVariantList enumerate() const override { return NewEnum(); }

 private:
  qx::com::ObjectRef readNext(Encyclopedia* ency, bool remembered);
  void ReadAllDefinitions();
  qx::com::Ptr<qx::com::Object> resolveListed(Encyclopedia* ency, qint32 itemClass, qint32 id, qint32& handle,
                                              bool remembered);
  void SortCollection(const QString& SortBy, bool ascending, bool ignoreCase);
  QString GetSortKey(QObject* wrapper, const QString& SortBy) const;
  // knownId: the identity the item was opened by (0: read it from the item).
  void addItem(QObject* wrapper, bool skipKnownKey, qint32 knownId = 0);

  qint32 m_kind = KindDefinitions;
  qint32 m_ownerId = 0;
  qx::com::Ptr<qx::com::Object> m_owner;
  qint32 m_type = 0;
  QString m_nameFilter;
  qint32 m_cursor = 0;
  bool m_complete = false;
  bool m_silent = false;
  qx::com::WeakPtr<Encyclopedia> m_ency;
  qx::com::Ptr<qx::com::Collection> m_items;
};

}  // namespace qx::main
