/*
 * Fills the class collection from the engine on first read and keeps the explicit relations that
 * definition types register along the way. Lookups by number, by key and by application-wide
 * helper go through MetaClasses(), so any of them can trigger the fill and meet its errors.
 * InitMetaModel has to run before relations can register, because AddExplicitRelation ignores
 * items while its collection is null. RefreshUpdateStatus reads the field directly and so never
 * starts a fill.
 */
#include "main/metamodel/MetaModel.h"

#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXCollection.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/com/ComError.h"

#include <QTemporaryDir>

namespace qx::main {

MetaModel& requireApplicationMetaModel() { return objectAs<MetaModel>(requireApplicationEncyclopedia().metaModel()); }

MetaItem& requireApplicationMetaItem(qint32 c, qint32 t) {
  const QVariant metaClass = requireApplicationMetaModel().MetaClasses()->Item(c);
  return objectAs<MetaItem>(qx::com::ObjectRef(objectAs<MetaClass>(metaClass).itemAt(t)));
}

MetaModel::MetaModel() = default;

MetaModel::~MetaModel() {
  m_colMetaClasses.reset();
  m_colExplicitRelations.reset();
}

void MetaModel::SetParentEncyclopedia(const qx::com::ObjectRef& ency) { m_parent = ency.object(); }

void MetaModel::InitMetaModel() {
  m_colMetaClasses = qx::com::makePtr<QXCollection>();
  m_colExplicitRelations = qx::com::makePtr<QXCollection>();
  m_blnClassesLoaded = false;
}

qx::com::Ptr<QXCollection> MetaModel::MetaClasses() {
  if (m_blnClassesLoaded) return m_colMetaClasses;
  // A fill that stopped half-way left entries behind: start again from an empty collection,
  // so that the class at position n stays class n.
  m_colMetaClasses = qx::com::makePtr<QXCollection>();
  // The engine call gets its argument by reference through this list; the highest class number is
  // read back from args[0] afterwards.
  QVariantList args{0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxClass", args));
  const qint32 maxClass = args[0].toInt();
  for (qint32 c = 1; c <= maxClass; ++c) {
    auto cls = qx::com::makePtr<MetaClass>();
    // Parent and number are set before InitMetaClass, and the name used as key below is read only
    // after it.
    cls->SetParentMetaModel(this);
    cls->setClass(c);
    cls->InitMetaClass();
    m_colMetaClasses->add(qx::com::ObjectRef(cls), cls->ClassName());
  }
  // Set last, so an error thrown in the loop leaves it false and the next read fills again.
  m_blnClassesLoaded = true;
  return m_colMetaClasses;
}

MetaClass& MetaModel::classByKey(const QVariant& key) { return wrapperOf<MetaClass>(MetaClasses()->Item(key)); }

qx::com::Ptr<MetaClass> MetaModel::metaClass(qint32 n) {
  const qx::com::Ptr<QXCollection> classes = MetaClasses();
  // With 5 classes, n = 0 or n = 6 gives null here, not an error from the collection.
  if (!classes || n < 1 || n > classes->Count()) return nullptr;
  return qx::com::toPtr<MetaClass>(classes->Item(n));
}

qx::com::ObjectRef MetaModel::explicitRelations() {
  try {
    // Filling the definition types registers every explicit-relation type.
    if (qx::com::Ptr<MetaClass> definitions = metaClass(3)) definitions->GetSupportedMetaItems();
    // Read only after the fill, since RestartExplicitRelations may have swapped in another
    // collection meanwhile.
    return qx::com::ObjectRef(m_colExplicitRelations);
  } catch (const qx::com::ComError&) {
    // Not reported: the read answers Nothing.
    return {};
  }
}

void MetaModel::AddExplicitRelation(const qx::com::ObjectRef& item) {
  try {
    if (!m_colExplicitRelations || item.isNothing()) return;
    m_colExplicitRelations->add(item, metaItemOf(qx::com::toVariant(item)).TypeName());
  } catch (const qx::com::ComError&) {
    // Registration is best effort: a type whose name cannot be read is left out.
  }
}

void MetaModel::RestartExplicitRelations() {
  // A new object, not a cleared one: whoever already holds the old collection keeps its entries.
  // Before InitMetaModel the pointer stays null.
  if (m_colExplicitRelations) m_colExplicitRelations = qx::com::makePtr<QXCollection>();
}

void MetaModel::RefreshUpdateStatus() {
  if (!m_colMetaClasses) return;
  for (const QVariant& entry : m_colMetaClasses->NewEnum())
    if (qx::com::Ptr<MetaClass> cls = qx::com::toPtr<MetaClass>(entry)) cls->RefreshItemsUpdateStatus();
}

}  // namespace qx::main
