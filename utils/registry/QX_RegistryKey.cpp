/*
 * Fills a key object in a single step after construction; before that it holds root 0 and empty
 * texts.
 */
#include "utils/registry/QX_RegistryKey.h"

namespace qx::utils {

QX_RegistryKey::QX_RegistryKey(QObject* parent) : Object(parent) {}

QX_RegistryKey::~QX_RegistryKey() = default;

void QX_RegistryKey::init(qint32 hKey, const QString& section, const QString& name) {
  m_lngHKey = hKey;
  m_strSection = section;
  m_strName = name;
}

}  // namespace qx::utils
