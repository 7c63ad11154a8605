/*
 * Fills one keying rule, either from the answers an engine call leaves in its argument list or
 * from values handed in.
 */
#include "main/metamodel/MetaKeyedBy.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaProperty.h"

namespace qx::main {

namespace {
// Passed to the engine along with each of the two names.
constexpr qint32 kNameSize = 81;
}  // namespace

MetaKeyedBy::MetaKeyedBy() = default;
MetaKeyedBy::~MetaKeyedBy() = default;

qx::com::ObjectRef MetaKeyedBy::metaProperty() const { return qx::com::ObjectRef(m_parent.lock()); }

void MetaKeyedBy::SetParentMetaProperty(MetaProperty* owner) { m_parent = owner; }

void MetaKeyedBy::InitMetaKeyedBy(qint32 handle, qint32& next) {
  QVariantList args{handle, QString(), kNameSize, QString(), kNameSize, 0, 0};
  const qint32 rc = ImfCall("QXGetMetaDataKeyedBy", args);
  m_strKeyedName = args[1].toString();
  m_strFromName = args[3].toString();
  m_lngQualifiable = args[5].toInt();
  // The fields are stored before this check can raise; after a failure they hold what the call
  // left, and next stays unchanged.
  CheckImfResult(rc);
  next = args[6].toInt();
}

void MetaKeyedBy::SetKeyedByValues(const QString& keyedName, const QString& fromName, qint32 qualifiable) {
  m_strKeyedName = keyedName;
  m_strFromName = fromName;
  m_lngQualifiable = qualifiable;
}

}  // namespace qx::main
