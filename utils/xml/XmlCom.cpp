/*
 * Lets Qt's meta-type system carry XML documents and nodes inside variants, and turns errors of
 * the XML layer into COM errors.
 */
#include "utils/xml/XmlCom.h"

namespace qx::utils {

void registerXmlMetaTypes() {
  // The initialiser of a function-local static runs once, even when threads race to the first
  // call.
  static const bool registered = [] {
    qRegisterMetaType<qx::xml::Document>("qx::xml::Document");
    qRegisterMetaType<qx::xml::Node>("qx::xml::Node");
    QMetaType::registerConverter<qx::xml::Document, qx::xml::Node>(
        [](const qx::xml::Document& document) { return qx::xml::Node(document); });
    return true;
  }();
  (void)registered;
}

qx::com::ComError comErrorFromXml(const qx::xml::Error& error, const QString& source) {
  if (error.code() == qx::xml::Error::EmptyObject)
    return qx::com::ComError(qx::com::ObjectVariableNotSet, {}, source);
  return qx::com::ComError(qx::com::E_FAIL, error.message(), source);
}

}  // namespace qx::utils
