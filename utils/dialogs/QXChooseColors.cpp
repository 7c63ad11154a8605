/*
 * Takes in a whole CHOOSECOLORS record at once and registers the class for creation by name.
 */
#include "utils/dialogs/QXChooseColors.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace qx::utils {

void QXChooseColors::setStruct(const QVariant& record) {
  // Checked before the assignment, so a refused value leaves the old record intact.
  if (record.metaType() != QMetaType::fromType<CHOOSECOLORS>()) throw qx::com::ComError(qx::com::TypeMismatch);
  m_record = record.value<CHOOSECOLORS>();
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXChooseColors, "QXUtils.QXChooseColors", "{ACBC30D6-5CE1-45CF-9ED0-75D9C5B218B1}")
