#pragma once
// MetaClass: one class of the metamodel (1 diagram types, 2 symbol types, 3 definition types,
// higher numbers without a name). MetaItems holds a MetaItem per type number, at the position
// of its number; SupportedMetaItems the types the engine reports as supported (for class 2 the
// symbol types the supported diagram types allow, each once, as those diagram types made them);
// SupportedMetaItemsSorted the same by TypeName, letter case ignored. All three are filled on
// the first read of any of them; a fill that stops with an error starts again from empty
// collections. Only the MetaModel creates classes.
// The fill reads every type from the engines but keeps what it read as a plain record per
// type: a type's MetaItem is made from its record when first asked for (the supported types,
// the explicit relations and the types reached by number are made at once; the MetaItems
// collection makes the rest when it is first read), so that a writer of the supported types
// does not pay for an object per type of the class.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace qx::ado {
class Stream;
}

namespace qx::main {

class MetaItem;
class MetaModel;

// What a MetaItem reads of its type from the engines when it is made (MetaItem::ReadTypeFlags).
struct MetaTypeFlags {
  QString mode;
  QString diagramFile, menuFile;
  bool instantiable = false, addressable = false, explicitRelation = false;
};

class MetaClass : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaItems READ metaItems)
  Q_PROPERTY(qx::com::ObjectRef SupportedMetaItems READ supportedMetaItems)
  Q_PROPERTY(qint32 Class READ Class)
  Q_PROPERTY(QString ClassName READ ClassName)
  Q_PROPERTY(qx::com::ObjectRef MetaModel READ metaModel)
  Q_PROPERTY(qx::com::ObjectRef SupportedMetaItemsSorted READ supportedMetaItemsSorted)

 public:
  MetaClass();
  ~MetaClass() override;

  // ---- public members
  qx::com::ObjectRef metaItems() { return qx::com::ObjectRef(MetaItems()); }
  qx::com::ObjectRef supportedMetaItems() { return qx::com::ObjectRef(GetSupportedMetaItems()); }
  qint32 Class() const { return m_lngClass; }
  // Strings 438, 439 and 440 for classes 1 to 3, "" for any other.
  QString ClassName() const;
  // The parent MetaModel; Nothing once it has gone.
  qx::com::ObjectRef metaModel() const;
  qx::com::ObjectRef supportedMetaItemsSorted() { return qx::com::ObjectRef(BuildSortedMetaItems()); }

  // ---- for the program's own code
  void SetParentMetaModel(MetaModel* model);
  void setClass(qint32 value) { m_lngClass = value; }
  void InitMetaClass();
  // Fill the class when it is not filled; raise the engine errors of the fill.
  qx::com::Ptr<QXCollection> MetaItems();
  qx::com::Ptr<QXCollection> GetSupportedMetaItems();
  qx::com::Ptr<QXCollection> BuildSortedMetaItems();
  // The item of type number t, or null.
  qx::com::Ptr<MetaItem> metaItem(qint32 t);
  // The item at position t of MetaItems (its type number t), null when that entry is no
  // MetaItem; the collection's error for a position it does not hold.
  qx::com::Ptr<MetaItem> itemAt(qint32 t);
  // The item of that key (MetaItems.Item: a number or a name); the collection's errors for a
  // key it does not hold.
  MetaItem& itemByKey(const QVariant& key);
  // Writes the class element (each type's MetaItem element, the LibNet form when asked, and
  // its edit-flags MetaPages element) to the class's temporary file and returns the path.
  // Errors reach the caller.
  QString WriteMetaClassXML(bool v_blnLibNet, bool v_blnSupportedOnly);
  // The same class element in an open UTF-8 text stream, for writers that copy it on at once.
  qx::com::Ptr<qx::ado::Stream> metaClassXmlStream(bool v_blnLibNet, bool v_blnSupportedOnly);
  // The same class element written on at the end of an open text stream; after an error the
  // stream holds part of it.
  void writeMetaClassXml(qx::ado::Stream& out, bool v_blnLibNet, bool v_blnSupportedOnly);
  // Refreshes the update-status flags of a filled class; any error ends it quietly.
  void RefreshItemsUpdateStatus();
  bool itemsLoaded() const { return m_blnItemsLoaded; }

  // ---- for tests
  // Items made by hand stand as the filled MetaItems (none of them supported).
  void setMetaItems(qx::com::Ptr<QXCollection> items);

 private:
  // One type of the class as the fill read it; its item is made when first asked for.
  struct TypeRecord {
    qint32 type = 0;
    // The key of the type's entry in MetaItems (its TypeName; none for the symbol types).
    QString key;
    bool canBeNewed = false, canBeEdited = false, canBeDeleted = false;
    MetaTypeFlags flags;
    qx::com::Ptr<MetaItem> item;
  };

  // Reads every type into m_types and fills the supported types; raises the engine errors.
  void fill();
  // The item of a record, made on the first call.
  qx::com::Ptr<MetaItem> itemOf(TypeRecord& record);
  void fillSupportedSymbolTypes();
  void fillSupportedTypes();

  std::vector<TypeRecord> m_types;
  // MetaItems, made from m_types when first read (or set by hand); null until then.
  qx::com::Ptr<QXCollection> m_colMetaItems;
  qx::com::Ptr<QXCollection> m_colSupportedMetaItems;
  qx::com::Ptr<QXCollection> m_colSupportedMetaItemsSorted;
  bool m_blnItemsLoaded = false;
  qint32 m_lngClass = 0;
  qx::com::WeakPtr<MetaModel> m_parent;
};

}  // namespace qx::main
