/*
 * Fills a value object either from a late-bound variant, whose content is checked first, or
 * directly from a typed key pointer. Both ways end in the same four assignments.
 */
#include "utils/registry/QX_RegistryValue.h"

#include "platform/com/ComError.h"

namespace qx::utils {

QX_RegistryValue::QX_RegistryValue(QObject* parent) : Object(parent) {}

QX_RegistryValue::~QX_RegistryValue() = default;

void QX_RegistryValue::Init(QVariant& r_objKey, const QString& v_strName, qint32 v_lngType, const QString& v_strValue) {
  const qx::com::ObjectRef ref = qx::com::toObjectRef(r_objKey);
  // An empty reference passes if the variant is typed as an object or is invalid, and the key is
  // then null; a number or text raises 13 before a field changes.
  const bool isKey = ref.isNothing() ? (qx::com::isObject(r_objKey) || !r_objKey.isValid())
                                     : ref.as<QX_RegistryKey>() != nullptr;
  if (!isKey) throw qx::com::ComError(qx::com::TypeMismatch, {}, QStringLiteral("QX_RegistryValue.Init"));
  init(ref.ptr<QX_RegistryKey>(), v_strName, v_lngType, v_strValue);
}

void QX_RegistryValue::init(const qx::com::Ptr<QX_RegistryKey>& key, const QString& name, qint32 type,
                            const QString& value) {
  m_objKey = key;
  m_strName = name;
  m_lngKeyType = type;
  m_strValue = value;
}

}  // namespace qx::utils
