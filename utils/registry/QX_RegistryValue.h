#pragma once
// QX_RegistryValue: one registry value as QX_Registry hands it out (not creatable by clients):
// the key that holds it, its name, its data as text ("Not Found" marks the end of an
// enumeration) and its registry type (1 string, 4 32-bit number, others as Windows numbers
// them).
#include "utils/registry/QX_RegistryKey.h"

#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QX_RegistryValue : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Key READ Key)
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(QString Value READ Value)
  Q_PROPERTY(qint32 KeyType READ KeyType)

 public:
  explicit QX_RegistryValue(QObject* parent = nullptr);
  ~QX_RegistryValue() override;

  qx::com::ObjectRef Key() const { return qx::com::ObjectRef(m_objKey); }
  QString Name() const { return m_strName; }
  QString Value() const { return m_strValue; }
  qint32 KeyType() const { return m_lngKeyType; }

  // Sets all four fields. r_objKey must hold a QX_RegistryKey or Nothing (else 13).
  Q_INVOKABLE void Init(QVariant& r_objKey, const QString& v_strName, qint32 v_lngType, const QString& v_strValue);
  void init(const qx::com::Ptr<QX_RegistryKey>& key, const QString& name, qint32 type, const QString& value);

  // The holding key for C++ callers (null for Nothing).
  const qx::com::Ptr<QX_RegistryKey>& key() const { return m_objKey; }

 private:
  qx::com::Ptr<QX_RegistryKey> m_objKey;
  QString m_strName;
  QString m_strValue;
  qint32 m_lngKeyType = 0;
};

}  // namespace qx::utils
