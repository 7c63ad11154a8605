/*
 * Loads a dialog group in two steps: InitMetaGroup gets its texts, layout and control index range
 * from the engine, and MetaProperties later turns each index into a property of the owning item.
 * SetParentMetaItem must come before that first build. The owner is held weakly, so it must still
 * be alive then; a list already built is returned without it.
 */
#include "main/metamodel/MetaGroup.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"

#include "platform/com/ComError.h"

namespace qx::main {

namespace {

constexpr qint32 kTextSize = 255;
// The engine marks some property numbers in their high bits; the number is the low 15.
constexpr qint32 kPropertyNumberMask = 32767;

}  // namespace

MetaGroup::MetaGroup() = default;

MetaGroup::~MetaGroup() { m_colMetaProperties.reset(); }

void MetaGroup::SetParentMetaItem(MetaItem* owner) { m_parent = owner; }

qx::com::ObjectRef MetaGroup::metaItem() const { return qx::com::ObjectRef(m_parent.lock()); }

void MetaGroup::InitMetaGroup(qint32 itemClass, qint32 type, qint32 groupNumber) {
  setClass(itemClass);
  setTypeNumber(type);
  setGroupNumber(groupNumber);
  QVariantList args{itemClass, type, groupNumber, QString(), kTextSize, QString(), kTextSize, 0, 0, 0, 0, 0};
  const qint32 rc = ImfCall("QXGetMetaDataGroup", args);
  m_strGroupName = args[3].toString();
  m_strGroupLabel = args[5].toString();
  m_lngFirstIndex = args[7].toInt();
  m_lngLastIndex = args[8].toInt();
  m_lngCols = args[9].toInt();
  m_lngDlgAlign = args[10].toInt();
  m_lngLayoutBits = args[11].toInt();
  // Raises before the collection is made, so a group whose first initialisation fails keeps a null
  // one, which MetaProperties returns as it stands.
  CheckImfResult(rc);
  m_colMetaProperties = qx::com::makePtr<QXCollection>();
  m_blnPropertiesLoaded = false;
}

qx::com::Ptr<QXCollection> MetaGroup::MetaProperties() {
  if (!m_colMetaProperties || m_blnPropertiesLoaded) return m_colMetaProperties;
  const qx::com::Ptr<MetaItem> owner = m_parent.lock();
  if (!owner) throw qx::com::ComError(qx::com::ObjectVariableNotSet);
  // Built afresh on every attempt, so a failed one leaves no entries behind.
  auto properties = qx::com::makePtr<QXCollection>();
  const qx::com::Ptr<QXCollection> own = owner->MetaProperties();
  // Both ends count: 3 to 5 asks for three controls. A last index below the first gives an empty
  // list that still counts as loaded.
  for (qint32 index = m_lngFirstIndex; index <= m_lngLastIndex; ++index) {
    qint32 propertyNumber = 0, groupNumber = 0;
    if (qxdesign().GetXControlIndexToPropNum(m_lngClass, m_lngTypeNumber, index, &propertyNumber, &groupNumber) != 0)
      break;
    // For example, 32780 (32768 + 12) becomes 12.
    properties->Add(own->Item(propertyNumber & kPropertyNumberMask));
  }
  m_colMetaProperties = properties;
  m_blnPropertiesLoaded = true;
  return m_colMetaProperties;
}

}  // namespace qx::main
