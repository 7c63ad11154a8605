#pragma once
// QX_RegistryKey: one registry key as QX_Registry hands it out (not creatable by clients):
// its own name ("Not Found" marks the end of an enumeration), the root handle it was reached
// from and the path of its parent below that root.
#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

class QX_RegistryKey : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(qint32 HKey READ HKey)
  Q_PROPERTY(QString Section READ Section)

 public:
  explicit QX_RegistryKey(QObject* parent = nullptr);
  ~QX_RegistryKey() override;

  QString Name() const { return m_strName; }
  qint32 HKey() const { return m_lngHKey; }
  QString Section() const { return m_strSection; }

  // The library's initialiser: sets all three fields.
  void init(qint32 hKey, const QString& section, const QString& name);

 private:
  QString m_strName;
  qint32 m_lngHKey = 0;
  QString m_strSection;
};

}  // namespace qx::utils
