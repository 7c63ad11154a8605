/*
 * Replaces the whole record only when the variant holds exactly an OPENFILENAME; any other type
 * raises an error and leaves the old record unchanged.
 */
#include "utils/dialogs/QXOpenFileName.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace qx::utils {

void QXOpenFileName::setStruct(const QVariant& record) {
  if (record.metaType() != QMetaType::fromType<OPENFILENAME>()) throw qx::com::ComError(qx::com::TypeMismatch);
  m_record = record.value<OPENFILENAME>();
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXOpenFileName, "QXUtils.QXOpenFileName", "{23B003F1-D29E-4260-B32A-C2AEE727976F}")
