/*
 * Answers questions about one metamodel type, identified by a class number (1 diagram, 2 symbol, 3
 * definition) and a type number, by querying the engine. Both numbers must be set before
 * ReadTypeFlags, which fetches the type's flags and installs them while dropping the cached
 * collections and relation ends. Getters then fill their collections on first use, and most
 * publish a result only once it is complete, so a failed load is tried again. Hierarchy lookups
 * turn engine type numbers into sibling items through a weak link to the owning class. Free
 * functions order dialog pages and find the symbols that represent a definition.
 */
#include "main/metamodel/MetaItem.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/imf/IQXImf.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaExplicitRel.h"
#include "main/metamodel/MetaGroup.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaPage.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRepresents.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

#include <QSet>

#include <cmath>
#include <utility>

namespace qx::main {

namespace {

// These four sizes are passed to the engine next to an output text, telling it how many characters
// it may write there.
constexpr qint32 kTypeNameSize = 129;
constexpr qint32 kModeTextSize = 32768;
constexpr qint32 kImageFileNameSize = 500;
constexpr qint32 kSymbolNameSize = 256;

// One factory serves the whole process. It is returned by reference so that setImfFactory can swap
// it in place, and it starts empty, which newImf takes as the sign to use CreateIQXImf.
MetaItem::ImfFactory& imfFactory() {
  static MetaItem::ImfFactory factory;
  return factory;
}

qx::com::Ptr<IQXImf> newImf() {
  if (imfFactory()) return imfFactory()();
  return CreateIQXImf();
}

}  // namespace

// The cast gives null both for a null reference and for an object of another class, so both end in
// the same error. The returned reference holds no count: the caller's variant or its collection
// must keep the item alive.
MetaItem& metaItemOf(const QVariant& item) {
  auto* type = qobject_cast<MetaItem*>(qx::com::toObjectRef(item).get());
  if (!type) qx::com::raiseError(qx::com::TypeMismatch);
  return *type;
}

qx::com::Ptr<IQXImf> MetaItem::newImfObject() { return newImf(); }

// The previous factory is handed back so that a caller can put it back later.
MetaItem::ImfFactory MetaItem::setImfFactory(ImfFactory factory) { return std::exchange(imfFactory(), std::move(factory)); }

MetaItem::MetaItem() = default;

// These are released in the body, while the remaining members still exist. Members not named here,
// such as m_represents, follow afterwards in reverse order of declaration.
MetaItem::~MetaItem() {
  m_colMetaProperties.reset();
  m_colSupportedMetaItems.reset();
  m_colSupportedEmbeddedMetaItems.reset();
  m_colMetaPages.reset();
  m_colMetaGroups.reset();
  m_colSubTypes.reset();
  m_colAllSubTypes.reset();
  m_fromDefProperty.reset();
  m_toDefProperty.reset();
  m_fromTagProperty.reset();
  m_toTagProperty.reset();
}

void MetaItem::SetParentMetaClass(MetaClass* owner) { m_parent = owner; }

// The link is weak, so the answer is Nothing both for an item that was given no class and for one
// whose class has been destroyed.
qx::com::ObjectRef MetaItem::metaClass() const { return qx::com::ObjectRef(m_parent.lock()); }

QString MetaItem::ClassName() const { return MajorTypeName(m_lngClass); }

// ---- initialisation ---------------------------------------------------------------------

void MetaItem::ReadTypeFlags() {
  qx::com::Ptr<IQXImf> imf;
  ReadTypeFlags(imf);
}

// The callback runs in the middle of the engine reads, before applyTypeFlags. An explicit relation
// is therefore registered while its mode and addressable flag still hold their earlier values.
void MetaItem::ReadTypeFlags(qx::com::Ptr<IQXImf>& imf) {
  MetaTypeFlags flags;
  readTypeFlags(m_lngClass, m_lngTypeNumber, flags, imf, [this] { SetIsExplicitRelation(true); });
  applyTypeFlags(flags);
}

// Static and free of item state, so flags can be read for a type without having an item for it.
// Results go only into `flags` and, when an engine object had to be made, into `imf`.
void MetaItem::readTypeFlags(qint32 c, qint32 t, MetaTypeFlags& flags, qx::com::Ptr<IQXImf>& imf,
                             const std::function<void()>& explicitRelationFound) {
  // An empty variable with the maximum beside it: the engine writes at most that many
  // characters, and no 32768-blank buffer has to be built for every type.
  QVariantList mode{c, t, -1, QString(), kModeTextSize, 0};
  ServicesCall("GetModeText", mode);  // neither the result nor the mode number is used
  flags.mode = mode[3].toString().trimmed();

  // Cleared first because only definition types are asked below; other classes keep false whatever
  // the caller's structure held before.
  flags.instantiable = false;
  flags.addressable = false;
  flags.explicitRelation = false;
  if (c == 3) {
    flags.instantiable = qxdesign().DefTypeIsInstantiable(t) != 0;
    flags.addressable = qxdesign().DefTypeIsAddressable(t) != 0;
    flags.explicitRelation = qxdesign().bIsDefinitionExplicitRelation(t) != 0;
    // The callback may be an empty std::function, and calling an empty one throws, hence the test.
    if (flags.explicitRelation && explicitRelationFound) explicitRelationFound();
  }

  flags.diagramFile.clear();
  flags.menuFile.clear();
  if (c == 2 || c == 3) {
    // Made only when a symbol or definition type needs it and left in the caller's pointer, so a
    // run over many types creates one object and a run over diagram types creates none.
    if (!imf) imf = newImf();
    imf->QXGetImageFileNames(c, t, flags.diagramFile, kImageFileNameSize, flags.menuFile,
                             kImageFileNameSize);  // the result code is not looked at
  }
}

void MetaItem::applyTypeFlags(const MetaTypeFlags& flags) {
  // The collections are made when first asked for: a metamodel class reads every one of its
  // types at once, and most types are never asked for theirs.
  m_colMetaProperties.reset();
  m_colSupportedMetaItems.reset();
  m_colSupportedEmbeddedMetaItems.reset();
  m_colMetaPages.reset();
  m_colMetaGroups.reset();
  // The loaded flags must fall together with the pointers: a flag left true would make its getter
  // return the null pointer just reset.
  m_blnPropertiesLoaded = m_blnSupportedLoaded = m_blnEmbeddedLoaded = false;
  m_blnPagesLoaded = m_blnGroupsLoaded = false;
  m_sMode = flags.mode;
  m_blnInstantiable = flags.instantiable;
  m_blnAddressable = flags.addressable;
  m_colSubTypes.reset();
  m_colAllSubTypes.reset();
  m_parentType = nullptr;
  // Without this, subTypeOf would go on answering from the cleared weak pointer and report no
  // parent.
  m_blnParentLookedUp = false;
  m_fromDefProperty.reset();
  m_toDefProperty.reset();
  m_fromTagProperty.reset();
  m_toTagProperty.reset();
  m_blnIsExplicitRelation = flags.explicitRelation;
  // For other classes the two file names keep their present values, which are empty on a new item.
  if (m_lngClass == 2 || m_lngClass == 3) {
    m_strDepictionDiagramFileName = flags.diagramFile;
    m_strDepictionMenuFileName = flags.menuFile;
  }
}

// The flag is set before registration is tried, so it stays true even when registering fails.
// Passing false only clears the flag; it does not take the type out of the metamodel's list.
void MetaItem::SetIsExplicitRelation(bool value) {
  m_blnIsExplicitRelation = value;
  if (!value) return;
  try {
    requireApplicationMetaModel().AddExplicitRelation(qx::com::ObjectRef(this));
  } catch (const qx::com::ComError&) {
    // Without an application, encyclopedia or metamodel the type stays unregistered.
  }
}

// ---- engine values asked on every call ---------------------------------------------------

QString MetaItem::TypeName() const { return typeNameOf(m_lngClass, m_lngTypeNumber); }

// Slot 2 is the output: the engine replaces the empty text with the name, and the result is
// checked before the slot is read.
QString MetaItem::typeNameOf(qint32 c, qint32 t) {
  QVariantList args{c, t, QString(), kTypeNameSize};
  CheckImfResult(ImfCall("QXGetMinorTypeName2", args));
  return args[2].toString();
}

bool MetaItem::IsReadOnly() const {
  QVariantList args{m_lngClass, m_lngTypeNumber, 0};
  CheckImfResult(ImfCall("QXIsClassTypeReadOnly", args));
  return args[2].toInt() != 0;
}

bool MetaItem::IsVisible() const {
  QVariantList args{m_lngClass, m_lngTypeNumber, 0};
  CheckImfResult(ImfCall("QXIsClassTypeVisible", args));
  return args[2].toInt() != 0;
}

// ---- collections -------------------------------------------------------------------------

qx::com::Ptr<QXCollection> MetaItem::MetaProperties() {
  LoadMetaProperties();
  return m_colMetaProperties;
}

// Goes through the virtual MetaProperties, so a subclass that supplies its own properties is
// respected here and in propertyByKey.
QList<qx::com::Ptr<MetaProperty>> MetaItem::propertyList() {
  QList<qx::com::Ptr<MetaProperty>> out;
  for (const QVariant& entry : MetaProperties()->enumerate())
    out << qx::com::Ptr<MetaProperty>(&wrapperOf<MetaProperty>(entry));
  return out;
}

MetaProperty& MetaItem::propertyByKey(const QVariant& key) { return wrapperOf<MetaProperty>(MetaProperties()->Item(key)); }

void MetaItem::LoadMetaProperties() {
  if (m_blnPropertiesLoaded) return;
  // A load that stopped half-way starts again from an empty collection.
  m_colMetaProperties = qx::com::makePtr<QXCollection>();
  QVariantList args{m_lngClass, m_lngTypeNumber, 0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxPropertyCnt", args));
  const qint32 count = args[2].toInt();
  // Property numbers start at 1, so a count of 3 asks for 1, 2 and 3, and a count of 0 leaves a
  // valid empty collection.
  for (qint32 n = 1; n <= count; ++n) {
    auto property = qx::com::makePtr<MetaProperty>();
    // Parent, class, type number and property number are all in place before InitMetaProperty
    // runs, and the name used as the key is read only after it.
    property->SetParentMetaItem(this);
    property->setClass(m_lngClass);
    property->setTypeNumber(m_lngTypeNumber);
    property->setPropertyNumber(n);
    property->InitMetaProperty();
    m_colMetaProperties->add(qx::com::ObjectRef(property), property->name());
  }
  // Set last, so that an error from any property leaves the flag down and the next call loads
  // everything again.
  m_blnPropertiesLoaded = true;
}

// Because no class is attached, metaClass answers Nothing for such an item and ownItem raises on
// it. Class and type number come before ReadTypeFlags, which passes both to the engine.
qx::com::Ptr<MetaItem> MetaItem::newSymbolItem(qint32 symbolType, qx::com::Ptr<IQXImf>& imf) {
  auto item = qx::com::makePtr<MetaItem>();
  item->SetParentMetaClass(nullptr);
  item->setClass(2);
  item->setTypeNumber(symbolType);
  item->ReadTypeFlags(imf);
  return item;
}

qx::com::Ptr<QXCollection> MetaItem::SupportedMetaItems() {
  if (m_blnSupportedLoaded) return m_colSupportedMetaItems;
  if (m_lngClass == 1) {
    m_colSupportedMetaItems = qx::com::makePtr<QXCollection>();
    QVariantList list{m_lngTypeNumber, 0};
    // A nonzero result here is not raised: the type is simply treated as supporting no symbols,
    // and that empty answer is kept.
    if (ImfCall("QXGetMetaDataSymbolsList", list) == 0) {
      qint32 handle = list[1].toInt();
      qx::com::Ptr<IQXImf> imf;
      // Walks a chain of handles. Each call takes the current handle and returns a symbol type in
      // slot 1 and the following handle in slot 4. If the list starts at handle 7 and its call
      // returns 0 in slot 4, the collection gets one item.
      while (handle != 0) {
        QVariantList next{handle, 0, QString(), kSymbolNameSize, 0};
        CheckImfResult(ImfCall("QXGetMetaDataNextSymbol", next));
        handle = next[4].toInt();
        const qx::com::Ptr<MetaItem> item = newSymbolItem(next[1].toInt(), imf);
        m_colSupportedMetaItems->add(qx::com::ObjectRef(item), item->TypeName());
      }
    }
  }
  // Reached with a null pointer for classes other than 1, so callers get an empty collection
  // instead of null.
  if (!m_colSupportedMetaItems) m_colSupportedMetaItems = qx::com::makePtr<QXCollection>();
  m_blnSupportedLoaded = true;
  return m_colSupportedMetaItems;
}

qx::com::Ptr<QXCollection> MetaItem::SupportedEmbeddedMetaItems() {
  if (m_blnEmbeddedLoaded) return m_colSupportedEmbeddedMetaItems;
  if (m_lngClass == 1) {
    m_colSupportedEmbeddedMetaItems = qx::com::makePtr<QXCollection>();
    // The first call passes 1 to start the enumeration and later calls pass 0 to continue it. The
    // arguments carry no index, so progress depends on this flag being cleared after the first
    // call.
    qint32 first = 1;
    qx::com::Ptr<IQXImf> imf;
    for (;;) {
      QVariantList args{m_lngTypeNumber, first, 0};
      ServicesCall("GetEmbeddedSymbolType", args);
      first = 0;
      const qint32 symbolType = args[2].toInt();
      if (symbolType == 0) break;
      const qx::com::Ptr<MetaItem> item = newSymbolItem(symbolType, imf);
      m_colSupportedEmbeddedMetaItems->add(qx::com::ObjectRef(item), item->TypeName());
    }
  }
  if (!m_colSupportedEmbeddedMetaItems) m_colSupportedEmbeddedMetaItems = qx::com::makePtr<QXCollection>();
  m_blnEmbeddedLoaded = true;
  return m_colSupportedEmbeddedMetaItems;
}

// Runs two enumerations, with pass 1 and then pass 0, each restarted by its own `first`. Zero ends
// a pass and negative answers are skipped, so answers of 5, -1, 8, 0 add 5 and 8. Nothing removes
// duplicates: a type reported in both passes appears twice.
qx::com::ObjectRef MetaItem::assignedSymbolTypes() {
  auto list = qx::com::makePtr<qx::com::Collection>();
  if (m_lngClass == 1) {
    for (const qint16 pass : {qint16(1), qint16(0)}) {
      qint16 first = 1;
      for (;;) {
        const qint16 symbolType = qxdesign().GetNextAssignedSymbolType(m_lngTypeNumber, pass, first);
        first = 0;
        if (symbolType == 0) break;
        if (symbolType > 0) list->Add(QVariant::fromValue(symbolType));
      }
    }
  }
  return qx::com::ObjectRef(list);
}

// The engine gives only a number, which is resolved to an item in class 3 of the application's
// metamodel. Zero or a negative number means there is no definition, and the answer is Nothing.
qx::com::ObjectRef MetaItem::definedByMetaItem() {
  if (m_lngClass != 2) return {};
  QVariantList args{m_lngTypeNumber, 0};
  CheckImfResult(ImfCall("QXGetMetaDataSymbolDefinitionType", args));
  const qint32 definitionType = args[1].toInt();
  if (definitionType <= 0) return {};
  const QVariant definitions = requireApplicationMetaModel().MetaClasses()->Item(3);
  if (qx::com::isNothing(definitions)) return {};
  return qx::com::ObjectRef(objectAs<MetaClass>(definitions).itemAt(definitionType));
}

// ---- type hierarchy ----------------------------------------------------------------------

qx::com::Ptr<MetaItem> MetaItem::ownItem(qint32 t) const {
  // Locking keeps the class alive during the lookup. A missing class and a missing type raise
  // different errors; subTypeOf2 and SubTypes catch both.
  const qx::com::Ptr<MetaClass> owner = m_parent.lock();
  if (!owner) throw qx::com::ComError(qx::com::ObjectVariableNotSet);
  const qx::com::Ptr<MetaItem> item = owner->itemAt(t);
  if (!item) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
  return item;
}

qx::com::ObjectRef MetaItem::subTypeOf() {
  if (m_lngClass != 3) return {};
  if (!m_blnParentLookedUp) {
    // Marked before the attempt, so a failed lookup is remembered as well and is not repeated
    // until applyTypeFlags clears the mark.
    m_blnParentLookedUp = true;
    try {
      // Most types have no parent (0): looked up by range, so that no error is raised for them.
      const qint32 parent = qxdesign().DefSubTypeOf(m_lngTypeNumber, 0);
      const qx::com::Ptr<MetaClass> owner = m_parent.lock();
      m_parentType = owner ? owner->metaItem(parent).get() : nullptr;
    } catch (const qx::com::ComError&) {
      // No owning class, no parent, or one out of range: there is no parent type.
      m_parentType = nullptr;
    }
  }
  // The parent is held weakly, so this turns into Nothing if the parent item has since been
  // destroyed.
  return qx::com::ObjectRef(m_parentType.lock());
}

// Asks for parents by index from 0 until a number of 0 or less, and builds a new collection on
// each call. With answers 4, 9, 0 the result holds two items; if 9 cannot be resolved, it holds
// only the item for 4.
qx::com::ObjectRef MetaItem::subTypeOf2() {
  auto parents = qx::com::makePtr<QXCollection>();
  if (m_lngClass != 3) return qx::com::ObjectRef(parents);
  try {
    for (qint32 index = 0;; ++index) {
      const qint32 parent = qxdesign().DefSubTypeOf(m_lngTypeNumber, index);
      if (parent <= 0) break;
      parents->add(qx::com::ObjectRef(ownItem(parent)));
    }
  } catch (const qx::com::ComError&) {
    // What was collected before the failure is the answer.
  }
  return qx::com::ObjectRef(parents);
}

qx::com::ObjectRef MetaItem::SubTypes(bool blnAllDescendants) {
  bool walking = false;
  try {
    // The direct subtypes are built even when all descendants are wanted, so a failure here also
    // makes that request answer Nothing.
    if (!m_colSubTypes) {
      auto direct = qx::com::makePtr<QXCollection>();
      for (qint32 index = 0;; ++index) {
        const qint32 t = qxdesign().GetDictSubType(m_lngClass, m_lngTypeNumber, index);
        if (t == 0) break;
        // A negative number is passed over and the walk goes on, whereas subTypeOf2 stops at one.
        if (t < 0) continue;
        const qx::com::Ptr<MetaItem> item = ownItem(t);
        direct->add(qx::com::ObjectRef(item), item->TypeName());
      }
      // Stored only after the whole walk succeeded, so a partial list is never kept as the answer.
      m_colSubTypes = direct;
    }
    if (blnAllDescendants && !m_colAllSubTypes) {
      auto all = qx::com::makePtr<QXCollection>();
      // The engine's descendant walk must be opened before the first read and disposed of
      // afterwards. `walking` is true just between the two, which tells the handler whether there
      // is an open walk to end.
      qxdesign().InitGetDictAllSubTypes(m_lngClass, m_lngTypeNumber);
      walking = true;
      for (qint32 index = 0;; ++index) {
        const qint32 t = qxdesign().GetDictAllSubTypes(m_lngClass, m_lngTypeNumber, index);
        if (t == 0) break;
        if (t < 0) continue;
        const qx::com::Ptr<MetaItem> item = ownItem(t);
        all->add(qx::com::ObjectRef(item), item->TypeName());
      }
      // Cleared before the normal disposal, so an error raised by that call does not lead the
      // handler to dispose a second time.
      walking = false;
      qxdesign().DisposeGetDictAllSubTypes();
      m_colAllSubTypes = all;
    }
  } catch (const qx::com::ComError&) {
    // Never raised: the enumeration is ended and the answer is Nothing.
    if (walking) qxdesign().DisposeGetDictAllSubTypes();
    return {};
  }
  return qx::com::ObjectRef(blnAllDescendants ? m_colAllSubTypes : m_colSubTypes);
}

// ---- relation ends -----------------------------------------------------------------------

namespace {

// A null property, or one whose flag is false, leaves the field as it was and does not clear it.
// When several properties qualify, the last one offered is kept.
void keepIf(qx::com::Ptr<MetaProperty>& field, MetaProperty* property, bool (MetaProperty::*flag)() const) {
  if (property && (property->*flag)()) field = property;
}

}  // namespace

void MetaItem::SetFromDefProperty(MetaProperty* property) { keepIf(m_fromDefProperty, property, &MetaProperty::IsFromDefProperty); }
void MetaItem::SetToDefProperty(MetaProperty* property) { keepIf(m_toDefProperty, property, &MetaProperty::IsToDefProperty); }
void MetaItem::SetFromTagProperty(MetaProperty* property) { keepIf(m_fromTagProperty, property, &MetaProperty::IsFromTagProperty); }
void MetaItem::SetToTagProperty(MetaProperty* property) { keepIf(m_toTagProperty, property, &MetaProperty::IsToTagProperty); }

// Loading comes first in all four relation-end getters, because applyTypeFlags empties these
// fields and the properties have to exist before one can be kept as an end.
qx::com::ObjectRef MetaItem::fromDefProperty() {
  LoadMetaProperties();
  return qx::com::ObjectRef(m_fromDefProperty);
}

qx::com::ObjectRef MetaItem::toDefProperty() {
  LoadMetaProperties();
  return qx::com::ObjectRef(m_toDefProperty);
}

qx::com::ObjectRef MetaItem::fromTagProperty() {
  LoadMetaProperties();
  return qx::com::ObjectRef(m_fromTagProperty);
}

qx::com::ObjectRef MetaItem::toTagProperty() {
  LoadMetaProperties();
  return qx::com::ObjectRef(m_toTagProperty);
}

// ---- property dialog -------------------------------------------------------------------

qx::com::Ptr<QXCollection> MetaItem::MetaPages() {
  if (m_blnPagesLoaded) return m_colMetaPages;
  QVariantList max{m_lngClass, m_lngTypeNumber, 0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxPages", max));
  const qint32 count = max[2].toInt();
  // Pages are gathered in a plain list first, since each needs the start of the page after it and
  // the final order is known only once all names are.
  QList<qx::com::Ptr<MetaPage>> pages;
  for (qint32 n = 1; n <= count; ++n) {
    auto page = qx::com::makePtr<MetaPage>();
    page->SetParentMetaItem(this);
    page->InitMetaPage(m_lngClass, m_lngTypeNumber, n);
    pages << page;
  }
  QStringList names;
  for (qsizetype n = 0; n < pages.size(); ++n) {
    names << pages[n]->PageName();
    // Uses the following page's start itself, not one less, and -1 for the last page. Starts of 1,
    // 6 and 11 give ends of 6, 11 and -1. This has to be done in engine order, before the pages
    // are rearranged.
    pages[n]->setEndIndex(n + 1 < pages.size() ? pages[n + 1]->StartIndex() : -1);
  }
  const qint32 size = ChapterOrderMaxLength(names);
  // The text is filled with nulls up to the announced size, so TrimAtNull can cut off whatever
  // part the engine did not use.
  QVariantList order{m_lngClass, m_lngTypeNumber, QString(size, QChar(0)), size};
  CheckImfResult(ImfCall("QXGetChaptersNewOrderValue", order));
  auto ordered = qx::com::makePtr<QXCollection>();
  for (qint32 position : ChapterOrder(names, TrimAtNull(order[2].toString())))
    ordered->add(qx::com::ObjectRef(pages[position]));
  // Up to here only local lists were filled, so an engine error leaves the item without pages and
  // the next call starts afresh.
  m_colMetaPages = ordered;
  m_blnPagesLoaded = true;
  return m_colMetaPages;
}

qx::com::Ptr<QXCollection> MetaItem::MetaGroups() {
  if (m_blnGroupsLoaded) return m_colMetaGroups;
  QVariantList max{m_lngClass, m_lngTypeNumber, 0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxGroups", max));
  // Built locally and stored at the end, as for the pages, but the groups stay in engine order and
  // have no key.
  auto groups = qx::com::makePtr<QXCollection>();
  for (qint32 n = 1; n <= max[2].toInt(); ++n) {
    auto group = qx::com::makePtr<MetaGroup>();
    group->SetParentMetaItem(this);
    group->InitMetaGroup(m_lngClass, m_lngTypeNumber, n);
    groups->add(qx::com::ObjectRef(group));
  }
  m_colMetaGroups = groups;
  m_blnGroupsLoaded = true;
  return m_colMetaGroups;
}

// ---- chapter order -----------------------------------------------------------------------

qint32 ChapterOrderMaxLength(const QStringList& pageNames) {
  // For the names "General" (7) and "Texts" (5) the total is 12, so the result is 12 * 2 + 4 * 2 =
  // 32.
  qint32 total = 0;
  for (const QString& name : pageNames) total += qint32(name.size());
  return total * 2 + 4 * qint32(pageNames.size());
}

// With pages A, B, C, D and the list "C, A", position 2 is taken first and then 0, leaving 1 and
// 3, so the result is 1, 3, 2, 0. Each position is either taken or left, so every page appears
// exactly once.
QList<qint32> ChapterOrder(const QStringList& pageNames, const QString& chapterList) {
  QList<qint32> remaining;
  for (qint32 i = 0; i < pageNames.size(); ++i) remaining << i;
  if (chapterList.isEmpty()) return remaining;
  QList<qint32> named;
  for (const QString& entry : chapterList.split(QStringLiteral(", "))) {
    const QString name = UnquoteName(entry);
    for (qint32 k = 0; k < remaining.size(); ++k) {
      if (pageNames[remaining[k]] == name) {
        // Taking the position out lets a repeated name match the next page of that name. It also
        // shifts the later entries, so the inner loop must stop here.
        named << remaining.takeAt(k);
        break;
      }
    }
  }
  return remaining + named;
}

// ---- relations, representation and symbol rules -----------------------------------------

qx::com::Ptr<MetaRepresents> MetaItem::Represents() {
  // Stored only after its initialisation succeeded, so a failed first read is tried again. A
  // representation set beforehand is returned without asking the engine.
  if (!m_represents && m_lngClass == 2) {
    auto represents = qx::com::makePtr<MetaRepresents>();
    represents->InitMetaRepresents(this, TypeNumber());
    m_represents = represents;
  }
  return m_represents;
}

// The engine is asked once, and only for symbol types; for other classes the stored 0 makes the
// answer false.
bool MetaItem::IsLineSym() {
  if (!m_blnIsLineSymKnown && Class() == 2) {
    m_iIsLineSym = qxdesign().bEntTypeIsLine(TypeNumber());
    m_blnIsLineSymKnown = true;
  }
  return m_iIsLineSym != 0;
}

bool MetaItem::DepictsLikeType(qint16 iSymType) {
  if (Class() != 2) return false;
  return qxdesign().bTypeIsDepictedAs(TypeNumber(), iSymType) != 0;
}

qint16 MetaItem::DepictLikeTypeNumber(bool bFirst) {
  if (Class() != 2) return 0;
  // The two variants of the question are cached apart: slot 1 for bFirst, slot 0 otherwise. A
  // separate known flag is needed because 0 can be a real answer.
  const int slot = bFirst ? 1 : 0;
  if (!m_blnDepictLikeKnown[slot]) {
    QString text;
    const qint16 rc = newImf()->QXGetMetaItemInformation4(2, TypeNumber(), 0, bFirst ? 14 : 2, text, 12);
    CheckImfResult(rc);
    const double value = qx::vb::Val(text);
    m_iDepictLike[slot] = qx::vb::CInt(value);  // error 6 outside the 16-bit range
    // Set after both the result check and the conversion, so an engine error or an overflow is
    // raised again on the next call instead of being cached as 0.
    m_blnDepictLikeKnown[slot] = true;
  }
  return m_iDepictLike[slot];
}

qint32 MetaItem::PosRestrictType(qint32 lIndex) {
  // Starts at 0, which is what the caller gets if the engine writes nothing.
  qint16 restriction = 0;
  qxdesign().GetMetaDataPosRestrictType(TypeNumber(), lIndex, &restriction);  // its result is not used
  return restriction;
}

// An engine failure counts as false here and is not raised, unlike in DepictLikeTypeNumber. Only
// the exact text "T" counts as true.
bool MetaItem::posRestrictEdge(qint16 attribute) {
  QString text;
  const qint16 rc = newImf()->QXGetMetaItemInformation4(Class(), TypeNumber(), 0, attribute, text, 2);
  return rc == 0 && text == QStringLiteral("T");
}

// The engine's result code alone decides this answer, while SizeRestrictResizeAllowed uses the
// value alone. A caller needs both to tell "not allowed" from "not specified".
bool MetaItem::SizeRestrictSpecified() {
  qint16 resizeAllowed = 0;
  return qxdesign().GetMetaDataSizeRestrictResizeAllowed(TypeNumber(), &resizeAllowed) == 0;
}

bool MetaItem::SizeRestrictResizeAllowed() {
  qint16 resizeAllowed = 0;
  qxdesign().GetMetaDataSizeRestrictResizeAllowed(TypeNumber(), &resizeAllowed);  // answered whatever it returns
  return resizeAllowed != 0;
}

QString MetaItem::HostRefProp() {
  constexpr qint32 kSize = 255;
  QByteArray buffer(kSize, ' ');
  qxdesign().GetMetaDataPortHostRefProp(TypeNumber(), buffer.data(), kSize);
  // The text ends at the first null. If there is none, the whole buffer is returned, including any
  // blanks left from filling it.
  const qsizetype nul = buffer.indexOf('\0');
  return QString::fromLatin1(nul < 0 ? buffer : buffer.left(nul));
}

qint16 MetaItem::ValidConnections(qint16 iIndex, qint32& lType1, qint32& lType2, qint32& lType3, qint32& lWhen) {
  // The type number is cut to 16 bits and widened again before the call, so 40000 would be passed
  // as -25536. The four reference arguments go in with the caller's values and are written back
  // whatever the answer is.
  QVariantList args{static_cast<qint32>(static_cast<qint16>(TypeNumber())), static_cast<qint32>(iIndex), lType1,
                    lType2, lType3, lWhen};
  const qint32 answer = ServicesCall("ValidConnections", args);
  lType1 = args[2].toInt();
  lType2 = args[3].toInt();
  lType3 = args[4].toInt();
  lWhen = args[5].toInt();
  return static_cast<qint16>(answer);
}

namespace {

QString booleanText(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// The names (escaped after joining, so the commas stay) and the numbers of a collection of types.
std::pair<QString, QString> joinedTypes(const qx::com::ObjectRef& types) {
  QStringList names, numbers;
  const QXCollection& collection = objectAs<QXCollection>(types);
  const qint32 n = collection.Count();
  // Item positions start at 1. Both lists grow together, so the nth name belongs to the nth
  // number; an empty collection gives two empty texts.
  for (qint32 i = 1; i <= n; ++i) {
    const MetaItem& type = metaItemOf(collection.Item(i));
    names << type.TypeName();
    numbers << QString::number(type.TypeNumber());
  }
  return {EscapeXml(names.join(QLatin1Char(','))), numbers.join(QLatin1Char(','))};
}

}  // namespace

QString MetaItem::GetInstantiableXMLAttr() const {
  if (Class() != 3) return QString();
  return QStringLiteral(" Instantiable=\"%1\" ").arg(booleanText(Instantiable()));
}

QString MetaItem::GetAddressableXMLAttr() const {
  if (Class() != 3) return QString();
  return QStringLiteral(" Addressable=\"%1\" ").arg(booleanText(Addressable()));
}

// The single-parent pair is written only when there is a parent, while the plural pair is written
// for each definition type, with empty values when no parent was found.
QString MetaItem::GetSubTypeOfXMLAttrs() {
  if (Class() != 3) return QString();
  QString text;
  const qx::com::ObjectRef parent = subTypeOf();
  if (!parent.isNothing()) {
    const MetaItem& p = metaItemOf(qx::com::toVariant(parent));
    // Both values are inserted by one arg call, so a "%2" inside a type name stays as text and is
    // not replaced by the number.
    text += QStringLiteral("SubTypeOfName=\"%1\" SubTypeOfType=\"%2\" ")
                .arg(EscapeXml(p.TypeName()), QString::number(p.TypeNumber()));
  }
  const auto [names, numbers] = joinedTypes(subTypeOf2());
  return text + QStringLiteral("SubTypeOfNames=\"%1\" SubTypeOfTypes=\"%2\" ").arg(names, numbers);
}

QString MetaItem::GetSuperTypeOfXMLAttrs() {
  if (Class() != 3) return QString();
  const auto [names, numbers] = joinedTypes(SubTypes(false));
  return QStringLiteral("SuperTypeOfNames=\"%1\" SuperTypeOfTypes=\"%2\" ").arg(names, numbers);
}

// ---- explicit relations ------------------------------------------------------------------

qx::com::ObjectRef MetaItem::explicitRelConnectionTuples() {
  if (Class() != 2) return {};
  if (!m_colConnTuples) {
    m_colConnTuples = qx::com::makePtr<qx::com::Collection>();
    // -1 is both the starting value and the end mark, so if the first call finds nothing and
    // leaves the iterator alone, the loop does not run.
    qint32 iterator = -1, from = 0, to = 0;
    qxdesign().FirstSymbolRepresentsExplicitRelationConnTuple(TypeNumber(), &iterator, &from, &to);
    while (iterator > -1) {
      auto tuple = qx::com::makePtr<MetaExplicitRelConnTuple>();
      tuple->FromType = static_cast<qint16>(from);
      tuple->ToType = static_cast<qint16>(to);
      m_colConnTuples->Add(qx::com::toVariant(tuple));
      // The current position is copied because the call receives it by value and writes the next
      // one into the same variable.
      const qint32 current = iterator;
      qxdesign().NextSymbolRepresentsExplicitRelationConnTuple(TypeNumber(), current, &iterator, &from, &to);
    }
  }
  return qx::com::ObjectRef(m_colConnTuples);
}

bool MetaItem::ExplicitRelDef_HasConnects() {
  if (Class() != 3) return false;
  return qxdesign().DefinitionExplicitRelationHasConnects(TypeNumber()) != 0;
}

qx::com::ObjectRef MetaItem::explicitRelGetDetails() {
  const qint32 c = Class();
  if (c != 2 && c != 3) return {};
  if (!m_colExplicitDetails) {
    m_colExplicitDetails = qx::com::makePtr<qx::com::Collection>();
    constexpr qint32 kSize = 255;
    const auto cut = [](const QByteArray& buffer) {
      const qsizetype nul = buffer.indexOf('\0');
      return QString::fromLatin1(nul < 0 ? buffer : buffer.left(nul));
    };
    for (qint32 index = 0;; ++index) {
      // New zeroed buffers on each round keep a short or unwritten text from showing the tail of
      // the previous record.
      QByteArray fromDef(kSize, '\0'), toDef(kSize, '\0'), fromTag(kSize, '\0'), toTag(kSize, '\0');
      qint16 definitionType = 0;
      const qint32 rc = c == 2 ? qxdesign().GetMetaDataSymbolRepresentsExplicitDetail(
                                     TypeNumber(), index, &definitionType, fromDef.data(), toDef.data(),
                                     fromTag.data(), toTag.data())
                               : qxdesign().GetMetaDataDefinitionRepresentsExplicitDetail(
                                     TypeNumber(), index, fromDef.data(), toDef.data(), fromTag.data(), toTag.data());
      // A nonzero result is taken as the end of the records, not raised, so a type without any
      // yields an empty collection.
      if (rc != 0) break;
      auto detail = qx::com::makePtr<MetaExplicitRelDetail>();
      // Only the symbol call reports a definition type; for a definition the record carries the
      // type's own number.
      detail->iDefType = c == 2 ? definitionType : static_cast<qint16>(TypeNumber());
      detail->strFromDefProp = cut(fromDef);
      detail->strToDefProp = cut(toDef);
      detail->strFromTagProp = cut(fromTag);
      detail->strToTagProp = cut(toTag);
      m_colExplicitDetails->Add(qx::com::toVariant(detail));
    }
  }
  return qx::com::ObjectRef(m_colExplicitDetails);
}

// ---- represented by ----------------------------------------------------------------------

qx::com::ObjectRef MetaItem::RepresentedBy(qint32 v_lngDiagramType) {
  return qx::com::ObjectRef(CollectRepresentedBy(v_lngDiagramType, this));
}

qx::com::Ptr<QXCollection> CollectRepresentedBy(qint32 diagramType, qx::com::Object* item) {
  auto result = qx::com::makePtr<QXCollection>();
  QSet<QString> keys;
  try {
    qint32 itemClass = 0;
    // Works out the class of a type directly, and that of a property through its item and that
    // item's class. A null pointer or another kind of object leaves 0 and gives the empty result.
    if (auto* type = qobject_cast<MetaItem*>(item)) {
      itemClass = type->Class();
    } else if (auto* property = qobject_cast<MetaProperty*>(item)) {
      itemClass = objectAs<MetaClass>(objectAs<MetaItem>(property->metaItem()).metaClass()).Class();
    }
    if (itemClass != 3) return result;
    const QVariant diagrams = requireApplicationMetaModel().MetaClasses()->Item(1);
    const qx::com::Ptr<MetaItem> diagramItem =
        objectAs<MetaClass>(diagrams).itemAt(diagramType);
    if (!diagramItem) return result;
    // The diagram type keeps its symbol items and each symbol keeps its representation, so the
    // first search pays for building them and later ones reuse them. The items returned are these
    // same symbol items, which have no MetaClass.
    const qx::com::Ptr<QXCollection> supported = diagramItem->SupportedMetaItems();
    for (qint32 i = 1; i <= supported->Count(); ++i) {
      const qx::com::Ptr<MetaItem> symbol = qx::com::toPtr<MetaItem>(supported->Item(i));
      if (!symbol) continue;
      const qx::com::Ptr<MetaRepresents> represents = symbol->Represents();
      if (!represents) continue;
      const qx::com::Ptr<QXCollection> objects = represents->MetaObjects();
      for (qint32 j = 1; j <= objects->Count(); ++j) {
        // Compares object identity, not type numbers, so `item` must be the very instance the
        // representation lists; an equal item made separately does not match.
        if (qx::com::toObjectRef(objects->Item(j)).get() != item) continue;
        const QString key = QString::number(symbol->TypeNumber()) + QLatin1Char('$');
        // Symbol type 12 gets the key "12$". The set prevents adding a key twice when a symbol
        // type occurs more than once in the supported list.
        if (!keys.contains(key)) result->add(qx::com::ObjectRef(symbol), key);
        keys.insert(key);
        // One match is enough to include the symbol, so its remaining objects are not looked at.
        break;
      }
    }
  } catch (const std::exception&) {
    // What was collected so far.
  }
  return result;
}

}  // namespace qx::main
