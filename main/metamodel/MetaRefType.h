#pragma once
// MetaRefType: one type a reference property may point to, by number and name. The owning
// MetaProperty makes and fills it once.
#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class MetaRefType : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 RefType READ RefType)
  Q_PROPERTY(QString RefTypeName READ RefTypeName)

 public:
  qint32 RefType() const { return m_lngRefType; }
  QString RefTypeName() const { return m_strRefTypeName; }

  // ---- for the program's own code
  void setRefType(qint32 value) { m_lngRefType = value; }
  void setRefTypeName(const QString& value) { m_strRefTypeName = value; }

 private:
  qint32 m_lngRefType = 0;
  QString m_strRefTypeName;
};

}  // namespace qx::main
