#pragma once
// MetaModel: the root of the read-only view of the open encyclopedia's metamodel. The
// Encyclopedia makes one when an encyclopedia opens (by ProgID, then SetParentEncyclopedia and
// InitMetaModel) and drops it when it closes. MetaClasses holds one MetaClass per class number
// the IMF engine reports, at the position of its number, filled on first read; ExplicitRelations
// holds the definition types that are explicit relations, in the order they registered.
// A fill that stops with an error is started again from an empty collection on the next read.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

namespace qx::main {

class MetaClass;

class MetaModel : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaClasses READ metaClasses)
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(qx::com::ObjectRef ExplicitRelations READ explicitRelations)

 public:
  MetaModel();
  ~MetaModel() override;

  // ---- public members
  qx::com::ObjectRef metaClasses() { return qx::com::ObjectRef(MetaClasses()); }
  // The parent Encyclopedia; Nothing when none was set or it has gone.
  qx::com::ObjectRef encyclopedia() const { return qx::com::ObjectRef(m_parent.lock()); }
  // Nothing when the definition types cannot be read.
  qx::com::ObjectRef explicitRelations();

  // ---- for the program (the Encyclopedia reaches these by name)
  Q_INVOKABLE void SetParentEncyclopedia(const qx::com::ObjectRef& ency);
  Q_INVOKABLE void InitMetaModel();
  Q_INVOKABLE void RefreshUpdateStatus();
  // Adds the item under its TypeName (without a key when the name is taken); errors ignored.
  Q_INVOKABLE void AddExplicitRelation(const qx::com::ObjectRef& item);

  // ---- for the program's own code
  // Raises the engine error of QXGetMetaDataMaxClass.
  qx::com::Ptr<QXCollection> MetaClasses();
  // Empties ExplicitRelations: the definition class calls it when its fill starts, so that
  // types registered by a fill that stopped half-way are not listed twice.
  void RestartExplicitRelations();
  // The class at position (= number) n, or null.
  qx::com::Ptr<MetaClass> metaClass(qint32 n);

 private:
  qx::com::Ptr<QXCollection> m_colMetaClasses;
  qx::com::Ptr<QXCollection> m_colExplicitRelations;
  bool m_blnClassesLoaded = false;
  qx::com::WeakPtr<qx::com::Object> m_parent;
};

}  // namespace qx::main
