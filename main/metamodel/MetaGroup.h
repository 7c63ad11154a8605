#pragma once
// MetaGroup: one group of controls of a type's property dialog: its name and label, columns,
// alignment and layout, and the properties its controls edit. The owning MetaItem makes and
// initialises every group (InitMetaGroup); the property list is read on first use. A group a
// client creates stays empty.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class MetaItem;

class MetaGroup : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 LayoutBits READ LayoutBits)
  Q_PROPERTY(qint32 DlgAlign READ DlgAlign)
  Q_PROPERTY(qint32 Cols READ Cols)
  Q_PROPERTY(QString GroupLabel READ GroupLabel)
  Q_PROPERTY(QString GroupName READ GroupName)
  Q_PROPERTY(qx::com::ObjectRef MetaItem READ metaItem)
  Q_PROPERTY(qint32 Class READ Class)
  Q_PROPERTY(qint32 TypeNumber READ TypeNumber)
  Q_PROPERTY(qint32 GroupNumber READ GroupNumber)
  Q_PROPERTY(qx::com::ObjectRef MetaProperties READ metaProperties)

 public:
  MetaGroup();
  ~MetaGroup() override;

  qint32 LayoutBits() const { return m_lngLayoutBits; }
  qint32 DlgAlign() const { return m_lngDlgAlign; }
  qint32 Cols() const { return m_lngCols; }
  QString GroupLabel() const { return m_strGroupLabel; }
  QString GroupName() const { return m_strGroupName; }
  // The owning type; Nothing when none was set or it has gone.
  qx::com::ObjectRef metaItem() const;
  qint32 Class() const { return m_lngClass; }
  qint32 TypeNumber() const { return m_lngTypeNumber; }
  qint32 GroupNumber() const { return m_lngGroupNumber; }
  // Nothing for a group no type initialised.
  qx::com::ObjectRef metaProperties() { return qx::com::ObjectRef(MetaProperties()); }

  // ---- for the program's own code
  void SetParentMetaItem(MetaItem* owner);
  void setClass(qint32 value) { m_lngClass = value; }
  void setTypeNumber(qint32 value) { m_lngTypeNumber = value; }
  void setGroupNumber(qint32 value) { m_lngGroupNumber = value; }
  // Raises the engine error of QXGetMetaDataGroup.
  void InitMetaGroup(qint32 itemClass, qint32 type, qint32 groupNumber);
  // The properties of the group's controls in control order, up to the first control that
  // maps to none; built once (a failed build starts again from an empty collection).
  qx::com::Ptr<QXCollection> MetaProperties();

 private:
  qx::com::WeakPtr<MetaItem> m_parent;
  qint32 m_lngClass = 0, m_lngTypeNumber = 0, m_lngGroupNumber = 0;
  QString m_strGroupName, m_strGroupLabel;
  qint32 m_lngFirstIndex = 0, m_lngLastIndex = 0;
  qint32 m_lngCols = 0, m_lngDlgAlign = 0, m_lngLayoutBits = 0;
  qx::com::Ptr<QXCollection> m_colMetaProperties;
  bool m_blnPropertiesLoaded = false;
};

}  // namespace qx::main
