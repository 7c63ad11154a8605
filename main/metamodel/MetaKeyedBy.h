#pragma once
// MetaKeyedBy: one keying rule of a property (a key name, where it comes from and whether it
// may be qualified). The owning MetaProperty makes it and fills it once, from the engine's
// keyed-by chain (InitMetaKeyedBy) or from values it derives itself (SetKeyedByValues); the
// rule refers back to the property without a count.
#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class MetaProperty;

class MetaKeyedBy : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaProperty READ metaProperty)
  Q_PROPERTY(QString KeyedName READ KeyedName)
  Q_PROPERTY(QString FromName READ FromName)
  Q_PROPERTY(bool Qualifiable READ Qualifiable)

 public:
  MetaKeyedBy();
  ~MetaKeyedBy() override;

  // The owning property; Nothing when none was set or it has gone.
  qx::com::ObjectRef metaProperty() const;
  QString KeyedName() const { return m_strKeyedName; }
  QString FromName() const { return m_strFromName; }
  bool Qualifiable() const { return m_lngQualifiable != 0; }

  // ---- for the program's own code
  void SetParentMetaProperty(MetaProperty* owner);
  // Reads the chain record `handle` and answers the handle of the next one (0 after the
  // last). Raises the engine error of QXGetMetaDataKeyedBy.
  void InitMetaKeyedBy(qint32 handle, qint32& next);
  void SetKeyedByValues(const QString& keyedName, const QString& fromName, qint32 qualifiable);

 private:
  qx::com::WeakPtr<MetaProperty> m_parent;
  QString m_strKeyedName, m_strFromName;
  qint32 m_lngQualifiable = 0;
};

}  // namespace qx::main
