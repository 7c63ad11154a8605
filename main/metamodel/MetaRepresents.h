#pragma once
// MetaRepresents: what a symbol type stands for in the repository (definition types drawn as
// nodes, an explicit relation drawn as a line, or reference properties drawn as lines). The
// symbol type's MetaItem makes one on the first read of Represents. The represented records
// are read from the engine library once; the objects are looked up anew on every read of
// MetaObjects through the current metamodel.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QList>
#include <QString>

namespace qx::main {

class MetaItem;

enum enuRepresentationalType : qint32 {
  enuQXSYM_NONE = 0,
  enuQXSYM_NODE = 1,
  enuQXSYM_EXPLREL = 2,
  enuQXSYM_IMPLREL = 3,
};

// One represented definition type, or one of its properties (counted from 1; -1 for the type).
struct MetaRepresentsType {
  qint32 lngDefType = 0;
  qint32 lngPropNum = -1;
};

class MetaRepresents : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaObjects READ metaObjects)
  Q_PROPERTY(qint32 RepresentationalType READ RepresentationalType)

 public:
  MetaRepresents();
  ~MetaRepresents() override;

  qx::com::ObjectRef metaObjects() { return qx::com::ObjectRef(MetaObjects()); }
  qx::com::Ptr<QXCollection> MetaObjects();
  qint32 RepresentationalType() const { return m_lngRepresentationalType; }

  // ---- for the program's own code
  void InitMetaRepresents(MetaItem* owner, qint32 symbolType);
  QString RepresentationalName() const;
  // The representation fragment of the metamodel XML; "" when MetaObjects is empty.
  QString GetRepresentsXML();

  // ---- for tests: the type the engine library would report
  void setRepresentationalType(qint32 type) { m_lngRepresentationalType = type; }

 private:
  qx::com::ObjectRef GetRepresentedObject(const MetaRepresentsType& record) const;
  void fillRepresentedList(MetaItem& owner);

  qint32 m_lngSymbolType = -1;
  qint32 m_lngRepresentationalType = 0;
  qx::com::WeakPtr<MetaItem> m_owner;
  bool m_blnListMade = false;
  QList<MetaRepresentsType> m_represented;
};

}  // namespace qx::main
