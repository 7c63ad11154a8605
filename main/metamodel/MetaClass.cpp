/*
 * Loads the types of one metamodel class from the engine on first use and serves them as MetaItem
 * objects, singly or in collections. fill() reads each type into a record in m_types, and itemOf
 * turns a record into an item once and keeps it there, so lookups and collections share the same
 * object. Once m_colMetaItems exists, lookups by number go to it instead, which also lets items
 * set by hand work without records. Class 2 takes its supported types from the diagram types of
 * class 1, so filling it can fill class 1 of the same model first.
 */
#include "main/metamodel/MetaClass.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/imf/IQXImf.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace qx::main {

namespace {

constexpr qint32 kSupportedTypeNameSize = 129;
// Class names: strings 438, 439 and 440 for the classes 1 to 3.
constexpr qint32 kFirstClassNameString = 438;

}  // namespace

MetaClass::MetaClass() = default;

MetaClass::~MetaClass() {
  m_colSupportedMetaItemsSorted.reset();
  m_colSupportedMetaItems.reset();
  m_colMetaItems.reset();
  m_types.clear();
}

QString MetaClass::ClassName() const {
  // Class 2, for example, gives string 438 + 2 - 1 = 439.
  if (m_lngClass >= 1 && m_lngClass <= 3) return LocalString(kFirstClassNameString + m_lngClass - 1);
  return QString();
}

qx::com::ObjectRef MetaClass::metaModel() const { return qx::com::ObjectRef(m_parent.lock()); }

// The model is held weakly, so a class does not keep it alive. Filling class 2 fails without it,
// while class 3 only leaves out the restart of the explicit relations.
void MetaClass::SetParentMetaModel(MetaModel* model) { m_parent = model; }

// Puts the class back to unfilled, so the next read asks the engine again; class number and parent
// stay. The supported collection is replaced, not emptied, so a caller still holding the old one
// keeps its contents.
void MetaClass::InitMetaClass() {
  m_types.clear();
  m_colMetaItems.reset();
  m_colSupportedMetaItems = qx::com::makePtr<QXCollection>();
  m_colSupportedMetaItemsSorted.reset();
  m_blnItemsLoaded = false;
}

// Marks the class as loaded though it has no records, which keeps later reads from filling over
// the given items.
void MetaClass::setMetaItems(qx::com::Ptr<QXCollection> items) {
  m_types.clear();
  m_colMetaItems = std::move(items);
  m_colSupportedMetaItems = qx::com::makePtr<QXCollection>();
  m_colSupportedMetaItemsSorted.reset();
  m_blnItemsLoaded = true;
}

qx::com::Ptr<MetaItem> MetaClass::itemOf(TypeRecord& record) {
  if (record.item) return record.item;
  auto item = qx::com::makePtr<MetaItem>();
  item->SetParentMetaClass(this);
  item->setClass(m_lngClass);
  item->setTypeNumber(record.type);
  item->setCanBeNewed(record.canBeNewed);
  item->setCanBeEdited(record.canBeEdited);
  item->setCanBeDeleted(record.canBeDeleted);
  item->applyTypeFlags(record.flags);
  // Stored only when fully set up, so an error above leaves the record without an item and the
  // next call makes a new one.
  record.item = item;
  return item;
}

void MetaClass::fill() {
  // Start every fill from empty collections: a fill that stopped half-way must not leave
  // entries that shift the positions (position t is type t).
  m_types.clear();
  m_colMetaItems.reset();
  m_colSupportedMetaItems = qx::com::makePtr<QXCollection>();
  m_colSupportedMetaItemsSorted.reset();
  // The definition types register the explicit relations among them as they are made.
  if (m_lngClass == 3)
    if (const qx::com::Ptr<MetaModel> model = m_parent.lock()) model->RestartExplicitRelations();

  QVariantList args{m_lngClass, 0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxType", args));
  const qint32 maxType = args[1].toInt();
  // A negative maximum is raised to 0 first, since the cast would turn -1 into a huge size.
  m_types.reserve(size_t(std::max(maxType, 0)));
  qx::com::Ptr<IQXImf> imf;  // one engine object for all the types
  for (qint32 t = 1; t <= maxType; ++t) {
    // Appending in number order puts type t at index t - 1, which the lookups by number rely on.
    TypeRecord& record = m_types.emplace_back();
    record.type = t;
    // The last three entries are outputs, preset to 0 so that a call that writes nothing leaves
    // the flags false.
    QVariantList status{m_lngClass, t, 0, 0, 0};
    ImfCall("QXGetMetaDataUpdateStatus", status);  // the result code is not looked at
    record.canBeNewed = status[2].toInt() != 0;
    record.canBeEdited = status[3].toInt() != 0;
    record.canBeDeleted = status[4].toInt() != 0;
    // An explicit relation's item is made, and registers itself, as the engine names it one.
    MetaItem::readTypeFlags(m_lngClass, t, record.flags, imf, [this, &record] {
      itemOf(record)->SetIsExplicitRelation(true);
    });
    // An item made by the callback got its flags before reading had finished, so the complete set
    // is applied again.
    if (record.item) record.item->applyTypeFlags(record.flags);
    // Symbol types get no key, so MetaItems finds them by position, not by name.
    if (m_lngClass != 2) record.key = MetaItem::typeNameOf(m_lngClass, t);
  }
  if (m_lngClass == 2)
    fillSupportedSymbolTypes();
  else
    fillSupportedTypes();
  // Set last: an error anywhere above leaves the class unfilled, and the next read starts over.
  m_blnItemsLoaded = true;
}

qx::com::Ptr<QXCollection> MetaClass::MetaItems() {
  if (!m_blnItemsLoaded) fill();
  if (!m_colMetaItems) {
    auto items = qx::com::makePtr<QXCollection>();
    for (TypeRecord& record : m_types) items->add(qx::com::ObjectRef(itemOf(record)), record.key);
    // Assigned after the loop, so a failure while adding does not leave a partial collection
    // behind. From here on lookups by number use it.
    m_colMetaItems = items;
  }
  return m_colMetaItems;
}

// The symbol types that the supported diagram types allow, each once, in first-seen order, as
// the diagram types made them (no MetaClass, update flags never set).
void MetaClass::fillSupportedSymbolTypes() {
  const qx::com::Ptr<MetaModel> model = m_parent.lock();
  if (!model) throw qx::com::ComError(qx::com::ObjectVariableNotSet);
  const qx::com::Ptr<MetaClass> diagrams = model->metaClass(1);
  if (!diagrams) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
  // May fill the diagram class, whose engine errors then end this fill too.
  const qx::com::Ptr<QXCollection> diagramTypes = diagrams->GetSupportedMetaItems();
  m_colSupportedMetaItems = qx::com::makePtr<QXCollection>();
  m_colSupportedMetaItemsSorted.reset();
  // Duplicates are recognised by number because each diagram type brings its own item objects; the
  // first one met is kept.
  QSet<std::pair<qint32, qint32>> seen;  // class and type number
  for (const QVariant& dgm : diagramTypes->NewEnum()) {
    const qx::com::Ptr<MetaItem> diagramType = qx::com::toPtr<MetaItem>(dgm);
    if (!diagramType) continue;
    for (const QVariant& sym : diagramType->SupportedMetaItems()->NewEnum()) {
      const qx::com::Ptr<MetaItem> symbolType = qx::com::toPtr<MetaItem>(sym);
      if (!symbolType) continue;
      const std::pair<qint32, qint32> number{symbolType->Class(), symbolType->TypeNumber()};
      if (seen.contains(number)) continue;
      seen.insert(number);
      // Class 2, type 7 gets the key "$2_7".
      const QString key = QLatin1Char('$') + QString::number(symbolType->Class()) + QLatin1Char('_') +
                          QString::number(symbolType->TypeNumber());
      m_colSupportedMetaItems->add(qx::com::ObjectRef(symbolType), key);
    }
  }
}

// The engine lists supported types by a zero-based ordinal and gives only a name, so a second call
// turns each name into its type number. Entries keep the engine's order, and an ordinal with an
// empty name is skipped.
void MetaClass::fillSupportedTypes() {
  QVariantList count{m_lngClass, 0};
  CheckImfResult(ImfCall("QXGetCountSupportedTypes", count));
  const qint32 n = count[1].toInt();
  for (qint32 o = 0; o < n; ++o) {
    QVariantList nameArgs{m_lngClass, o, QString(), kSupportedTypeNameSize};
    CheckImfResult(ImfCall("QXGetSupportedTypeName", nameArgs));
    const QString name = nameArgs[2].toString();
    if (name.isEmpty()) continue;
    QVariantList idArgs{m_lngClass, name, 0, 0};
    CheckImfResult(ImfCall("QXGetTypeId2", idArgs));
    const qint32 t = idArgs[3].toInt();
    // Checked before indexing: with 40 types only 1 to 40 are valid, and 0 would wrap round to a
    // huge index.
    if (t < 1 || size_t(t) > m_types.size())
      throw qx::com::ComError(qx::com::SubscriptOutOfRange, {}, QStringLiteral("Collection"));
    const qx::com::Ptr<MetaItem> item = itemOf(m_types[size_t(t) - 1]);
    m_colSupportedMetaItems->add(qx::com::ObjectRef(item), item->TypeName());
  }
}

qx::com::Ptr<QXCollection> MetaClass::GetSupportedMetaItems() {
  if (!m_blnItemsLoaded) fill();
  return m_colSupportedMetaItems;
}

// Pairs each item with its type name in a sort record, has the utilities object sort these, then
// unpacks the items in the new order. The result is kept until the class is filled again or reset.
qx::com::Ptr<QXCollection> MetaClass::BuildSortedMetaItems() {
  if (!m_blnItemsLoaded) fill();
  if (m_colSupportedMetaItemsSorted) return m_colSupportedMetaItemsSorted;
  auto sorted = qx::com::makePtr<QXCollection>();
  const QVariantList entries = m_colSupportedMetaItems->NewEnum();
  // A class without supported types has nothing to sort: the empty collection is the answer.
  if (!entries.isEmpty()) {
    QVariantList records;
    records.reserve(entries.size());
    for (const QVariant& entry : entries) {
      const qx::com::Ptr<qx::com::Object> record = qx::com::createObject(QStringLiteral("QXUtils.clsSortData"));
      qx::com::put(record, "Key", metaItemOf(entry).TypeName());
      qx::com::putRef(record, "Data", entry);
      records << qx::com::toVariant(record);
    }
    QVariant array = QVariant::fromValue(qx::com::SafeArray(records, 0));
    // The array goes by reference and is sorted in place, so the order is read back from `array`,
    // not from `records`.
    qx::com::call(QXUtilitiesObject(), "QuickSort", {qx::com::byRef(array), 0, 0});
    for (const QVariant& record : array.value<qx::com::SafeArray>().values)
      sorted->Add(qx::com::get(record, "Data"));
  }
  m_colSupportedMetaItemsSorted = sorted;
  return m_colSupportedMetaItemsSorted;
}

MetaItem& MetaClass::itemByKey(const QVariant& key) {
  // A position is answered from the records without making the whole collection.
  const int id = key.metaType().id();
  // Matches qint32, qint16 and qint64 keys; names and other number types go through the
  // collection.
  if (id == QMetaType::Int || id == QMetaType::Short || id == QMetaType::LongLong) {
    if (!m_blnItemsLoaded) fill();
    const qint64 t = key.toLongLong();
    // A number out of range falls through, so the collection is made and raises its own error.
    if (!m_colMetaItems && t >= 1 && quint64(t) <= m_types.size()) return *itemOf(m_types[size_t(t) - 1]);
  }
  return wrapperOf<MetaItem>(MetaItems()->Item(key));
}

// Raises for a bad number without building the collection, where metaItem answers null.
qx::com::Ptr<MetaItem> MetaClass::itemAt(qint32 t) {
  if (!m_blnItemsLoaded) fill();
  if (!m_colMetaItems) {
    if (t < 1 || size_t(t) > m_types.size())
      throw qx::com::ComError(qx::com::SubscriptOutOfRange, {}, QStringLiteral("Collection"));
    return itemOf(m_types[size_t(t) - 1]);
  }
  // Items set by hand, or the collection already made.
  return qx::com::toPtr<MetaItem>(m_colMetaItems->Item(t));
}

qx::com::Ptr<MetaItem> MetaClass::metaItem(qint32 t) {
  if (!m_blnItemsLoaded) fill();
  if (!m_colMetaItems) return t >= 1 && size_t(t) <= m_types.size() ? itemOf(m_types[size_t(t) - 1]) : nullptr;
  // Tested first because Item would raise for a position outside the collection.
  if (t < 1 || t > m_colMetaItems->Count()) return nullptr;
  return qx::com::toPtr<MetaItem>(m_colMetaItems->Item(t));
}

void MetaClass::RefreshItemsUpdateStatus() {
  // An unfilled class needs no refresh, since the fill reads these flags itself.
  if (!m_blnItemsLoaded) return;
  try {
    // Only items set by hand leave a collection without records. A class with neither also enters
    // here and returns, so the loop further down does not meet a null collection.
    if (!m_types.empty() || !m_colMetaItems) {
      for (TypeRecord& record : m_types) {
        QVariantList status{m_lngClass, record.type, 0, 0, 0};
        ImfCall("QXGetMetaDataUpdateStatus", status);
        record.canBeNewed = status[2].toInt() != 0;
        record.canBeEdited = status[3].toInt() != 0;
        record.canBeDeleted = status[4].toInt() != 0;
        // An item not yet made takes the new flags from its record later. Entries of MetaItems are
        // these same objects, so they change too; the supported items of class 2 belong to the
        // diagram types and are not touched.
        if (record.item) {
          record.item->setCanBeNewed(record.canBeNewed);
          record.item->setCanBeEdited(record.canBeEdited);
          record.item->setCanBeDeleted(record.canBeDeleted);
        }
      }
      return;
    }
    // Items set by hand.
    for (const QVariant& entry : m_colMetaItems->NewEnum()) {
      const qx::com::Ptr<MetaItem> item = qx::com::toPtr<MetaItem>(entry);
      if (!item) continue;
      // Uses the item's own class and number, as an item set by hand need not match this class or
      // its position.
      QVariantList status{item->Class(), item->TypeNumber(), 0, 0, 0};
      ImfCall("QXGetMetaDataUpdateStatus", status);
      item->setCanBeNewed(status[2].toInt() != 0);
      item->setCanBeEdited(status[3].toInt() != 0);
      item->setCanBeDeleted(status[4].toInt() != 0);
    }
  } catch (const qx::com::ComError&) {
    // Any failure ends the refresh; the flags read so far stay.
  }
}

}  // namespace qx::main
