#pragma once
// Definition: the automation wrapper of one definition of the open encyclopedia. It keeps the
// item's id, the IMF engine handle it is open under, its class number, whether it was opened
// read-only, its cache key and an uncounted reference to the Encyclopedia; every property
// and method is carried out by the IMF engine (gImfEngine), the engine library qxdesign or the
// edit-state library qxedit. Public, not creatable: only the Encyclopedia and the program's
// collections make wrappers.
//
// Open = encyclopedia set and handle not 0. Members that need the engine raise base + 8194
// (string 49) on a closed or detached wrapper; ddId, Handle, QXClass and GetKeySuffix always
// answer. When the wrapper ends it closes its definition through the engine (errors are
// logged, never thrown) and leaves the Encyclopedia's cache.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

class Encyclopedia;

inline constexpr const char* kDefinitionClassId = "{22D74841-728F-11D3-A70F-00C0F010774D}";

// Field ids (DEFFLD).
enum DefinitionField : qint32 {
  DEFNFLD_QXISUNDEFINED = 0,
  DEFNFLD_QXMAJORTYPENUMBER = 1,
  DEFNFLD_QXIDENTITY4 = 2,
  DEFNFLD_QXAUDITID = 3,
  DEFNFLD_QXIDENTITY = 4,
  DEFNFLD_QXLOCK = 5,
  DEFNFLD_QXMAJORTYPE = 6,
  DEFNFLD_QXNAME = 7,
  DEFNFLD_QXTYPE = 8,
  DEFNFLD_QXTYPENUMBER = 9,
  DEFNFLD_QXUPDATEDATE = 10,
  DEFNFLD_QXUPDATETIME = 11,
  DEFNFLD_QXFQNAME = 12,
  DEFNFLD_QXLOCKEDBYME = 13,
};

// Freeze and check-out actions (ActionFreezeCheckOut).
enum ActionFreezeCheckOut : qint32 {
  ACTION_CHECKOUT = 0,
  ACTION_CHECKIN = 1,
  ACTION_FREEZE = 2,
  ACTION_UNFREEZE = 3,
  ACTION_UNLOCK = 4,
};

inline constexpr qint32 FLDTYPAUTO = 65;

class Definition : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("ClassId", "{22D74841-728F-11D3-A70F-00C0F010774D}")
  Q_PROPERTY(QString AuditID READ AuditID)
  Q_PROPERTY(qint32 ddId READ ddId)
  Q_PROPERTY(qint32 Handle READ Handle)
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(bool Locked READ Locked)
  Q_PROPERTY(qx::com::ObjectRef MetaItem READ MetaItem)
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(bool ReadOnly READ ReadOnly)
  Q_PROPERTY(bool Frozen READ Frozen WRITE setFrozen)
  Q_PROPERTY(bool CheckedOut READ CheckedOut WRITE setCheckedOut)
  Q_PROPERTY(qint32 QXClass READ QXClass)
  Q_PROPERTY(qint32 QXType READ QXType)
  Q_PROPERTY(QString TypeName READ TypeName)
  Q_PROPERTY(QString UpdateDate READ UpdateDate)
  Q_PROPERTY(QString UpdateTime READ UpdateTime)
  Q_PROPERTY(QString xml READ xml)

 public:
  Definition() = default;
  ~Definition() override;

  // ---- public members
  QString AuditID();
  qint32 ddId() const { return m_ddId; }
  qint32 Handle() const { return m_handle; }
  qx::com::ObjectRef encyclopedia() const;
  virtual bool Locked();
  virtual qx::com::ObjectRef MetaItem();
  virtual QString name();
  bool ReadOnly();
  bool Frozen();
  void setFrozen(bool value);
  bool CheckedOut();
  void setCheckedOut(bool value);
  qint32 QXClass() const { return m_qxClass; }
  virtual qint32 QXType();
  virtual QString TypeName();
  QString UpdateDate();
  QString UpdateTime();
  Q_INVOKABLE void Delete();
  Q_INVOKABLE virtual QString GetField(qint32 FieldID);
  Q_INVOKABLE void SetField(qint32 FieldID, const QString& value);
  // NbrChars 0 or omitted becomes 4000, and the caller's variable receives it.
  Q_INVOKABLE QString GetMetric(qint32 Metric);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars, const QVariant& NbrDec);
  Q_INVOKABLE virtual QString GetProperty(const QString& name);
  Q_INVOKABLE void SetProperty(const QString& name, const QString& value);
  Q_INVOKABLE void Save();
  // Data XML, related items and export (DefinitionXml.cpp).
  Q_INVOKABLE QString GetDataAsXML();
  Q_INVOKABLE bool SetDataAsXML(QString& strData);
  Q_INVOKABLE QString GetPropertyAsXML(const QString& Propname);
  Q_INVOKABLE qx::com::ObjectRef GetPropertyAsCollection(const QString& Propname);
  Q_INVOKABLE virtual qx::com::ObjectRef GetRelatedObjects(qint32 RelType);
  Q_INVOKABLE bool GetXML(QString& strXMLTextOut);
  QString xml();

  // ---- for the program's own code
  void SetDdId(qint32 id) { m_ddId = id; }
  void SetHandle(qint32 handle) { m_handle = handle; }
  void SetEncyclopedia(Encyclopedia* ency);
  Encyclopedia* GetEncyclopedia() const;
  void SetReadOnly(bool value) { m_readOnly = value; }
  qint32 RealQXClass();
  void SetQXClass(qint32 qxClass) { m_qxClass = qxClass; }
  QString GetKeySuffix() const { return m_readOnly ? QStringLiteral("R") : QStringLiteral("W"); }
  void CloseDefinition();
  void CreateDefinition(const QString& name, qint32 type);
  void OpenDefinition();
  void ReleaseDefinition();
  void SetCacheKey(const QString& key) { m_cacheKey = key; }
  QString GetCacheKey() const { return m_cacheKey; }

 private:
  bool isOpen() const;
  // Raises 8194 (string 49) with "Definition.<member>" unless the wrapper is open.
  void checkOpen(const char* member) const;
  QString getMetric(qint32 Metric, const QVariant& FieldType, QVariant* NbrChars, const QVariant& NbrDec);
  void changeMark(bool value, bool current, qint32 setAction, qint32 clearAction, const QString& member);

  qint32 m_qxClass = 0;
  qint32 m_ddId = 0;
  qint32 m_handle = 0;
  QString m_cacheKey;
  bool m_readOnly = false;
  qx::com::WeakPtr<Encyclopedia> m_ency;
};

}  // namespace qx::main
