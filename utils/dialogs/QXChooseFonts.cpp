/*
 * Takes in a whole CHOOSEFONTS record at once and registers the class for creation by name.
 */
#include "utils/dialogs/QXChooseFonts.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace qx::utils {

void QXChooseFonts::setStruct(const QVariant& record) {
  // Checked before the assignment, so a refused value leaves the old record intact.
  if (record.metaType() != QMetaType::fromType<CHOOSEFONTS>()) throw qx::com::ComError(qx::com::TypeMismatch);
  m_record = record.value<CHOOSEFONTS>();
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXChooseFonts, "QXUtils.QXChooseFonts", "{0086BF70-6E90-416C-AE77-6C097EEC30E5}")
