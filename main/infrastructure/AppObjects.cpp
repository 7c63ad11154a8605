/*
 * Each function looks up one shared library object by its ProgID through globalInstance and
 * returns a counted reference to it. Nothing is stored here: creation and reuse are left to the
 * class registry, so callers can ask again for each use.
 */
#include "main/infrastructure/AppObjects.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

qx::com::Ptr<qx::com::Object> ResourceObject() { return qx::com::globalInstance(QStringLiteral("QXXRes.Resource")); }

qx::com::Ptr<qx::com::Object> QXUtilitiesObject() {
  return qx::com::globalInstance(QStringLiteral("QXUtils.QXUtilities"));
}

qx::com::Ptr<qx::com::Object> QXDUtilsVBObject() {
  return qx::com::globalInstance(QStringLiteral("QXUtils.QXDUtilsVB"));
}

qx::com::Ptr<qx::com::Object> FileUtilsObject() {
  return qx::com::globalInstance(QStringLiteral("QXUtils.QX_File_Utils"));
}

qx::com::Ptr<qx::com::Object> ADOUtilitiesObject() {
  return qx::com::globalInstance(QStringLiteral("QXUtils.QX_ADO_Utilities"));
}

qx::com::Ptr<qx::com::Object> XMLHelperObject() {
  return qx::com::globalInstance(QStringLiteral("QXUtils.QX_XMLHelper"));
}

}  // namespace qx::main
