/*
 * Replaces the whole record only when the variant holds exactly a PRINTDLGS; any other type raises
 * an error and leaves the old record unchanged.
 */
#include "utils/dialogs/QXPrintDlgs.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace qx::utils {

void QXPrintDlgs::setStruct(const QVariant& record) {
  if (record.metaType() != QMetaType::fromType<PRINTDLGS>()) throw qx::com::ComError(qx::com::TypeMismatch);
  m_record = record.value<PRINTDLGS>();
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXPrintDlgs, "QXUtils.QXPrintDlgs", "{F45DB197-F157-48CC-B023-5EB43FDF4978}")
