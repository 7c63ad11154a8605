#pragma once
// Encyclopedia: the automation object of the one encyclopedia open in the engine. It keeps no
// repository data; it owns the identity of the object model: within one session a client that
// asks twice for the same definition or diagram in the same opening mode gets the same live
// wrapper, and the caches never keep a wrapper alive.
//
// Cache key: "R" (opened read-only) or "W" (writable) followed by the decimal item id
// ("W4711", "R4711"). Entries are uncounted (WeakPtr); a wrapper removes its own key when it
// ends, and a lookup made while a wrapper is ending never revives it.
//
// Public and not creatable: the main Application makes the one instance when the engine says
// an encyclopedia has opened (SetApplication, InitEncyclopedia) and ends it with
// CloseEncyclopedia. Definition wrappers are C++ objects of this area; Diagram and MetaModel
// belong to higher areas and are made through the class registry ("QXModeler.Diagram",
// "QXModeler.MetaModel") and called by member name.
#include "platform/com/Object.h"

#include <QHash>
#include <QString>

#include <optional>

namespace qx::main {

class Definition;

// Encyclopedia lock modes (EncyLockMode).
inline constexpr qint32 NETOPENREAD = 1;
inline constexpr qint32 NETOPENUPDATE = 2;
inline constexpr qint32 NETOPENREADWRITE = 3;

class Encyclopedia : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Application READ application)
  Q_PROPERTY(qx::com::ObjectRef MetaModel READ metaModel)
  Q_PROPERTY(qx::com::ObjectRef TempFilesObj READ tempFilesObj)
  Q_PROPERTY(bool OpenObjectsAsReadOnly READ openObjectsAsReadOnly WRITE setOpenObjectsAsReadOnly)

 public:
  Encyclopedia();
  ~Encyclopedia() override;

  // ---- public members
  // The cached wrapper of the id in the current opening mode, or a new one opened and cached.
  Q_INVOKABLE qx::com::ObjectRef GetDefinitionById(qint32& Id);
  Q_INVOKABLE qx::com::ObjectRef GetDiagramById(qint32& Id);
  qx::com::ObjectRef application() const;
  qx::com::ObjectRef metaModel() const { return qx::com::ObjectRef(m_objMetaModel); }
  qx::com::ObjectRef tempFilesObj() const { return qx::com::ObjectRef(m_objTempFiles); }
  bool openObjectsAsReadOnly() const { return m_blnOpenObjectsAsReadOnly; }
  // Changes only the letter of later lookups; wrappers already made keep theirs.
  void setOpenObjectsAsReadOnly(bool value) { m_blnOpenObjectsAsReadOnly = value; }
  // True when the engine library granted the lock.
  Q_INVOKABLE bool OpenLock(qint32& LockMode);
  // False when released, True when the engine library refused (the opposite of OpenLock).
  Q_INVOKABLE bool CloseUnLock(qint32& LockMode);
  Q_INVOKABLE bool CloseUnLockCommit(qint32& LockMode, bool& bCommit);

  // ---- items: creating, listing, the current and active diagram (EncyclopediaItems.cpp)
  Q_INVOKABLE qx::com::ObjectRef CreateDefinition(QString& name, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef GetAllDefinitions();
  Q_INVOKABLE qx::com::ObjectRef GetFilteredDefinitions(QString& WildCardName, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef CreateDiagram(QString& name, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef CreateDiagramQuiet(QString& name, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef GetAllDiagrams();
  Q_INVOKABLE qx::com::ObjectRef GetFilteredDiagrams(QString& WildCardName, qint32& QXType);
  // Null when the engine has no current diagram or cannot describe it.
  Q_INVOKABLE qx::com::ObjectRef GetCurrentDiagram();
  // The diagram of the main window's active diagram window, or null.
  Q_INVOKABLE qx::com::ObjectRef GetActiveDiagram();
  Q_INVOKABLE bool SetActiveDiagram(qx::com::ObjectRef& Dgm);
  // False on any failure.
  Q_INVOKABLE bool RenameItem(qint32 v_lngID, const QString& v_strNewName);
  // FieldType defaults to 65 (automatic); NbrChars 0 or omitted asks for 4000 characters.
  Q_INVOKABLE QString GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric);
  Q_INVOKABLE QString GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric, QVariant& FieldType);
  Q_INVOKABLE QString GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric, QVariant& FieldType, QVariant& NbrChars);
  Q_INVOKABLE QString GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric, QVariant& FieldType, QVariant& NbrChars, QVariant& NbrDec);

  // ---- for the program (Application reaches these by name)
  Q_INVOKABLE qint32 DefinitionCount() const;
  Q_INVOKABLE qint32 DiagramCount() const;
  Q_INVOKABLE bool GetDirectCreate() const { return m_blnDirectCreate; }
  Q_INVOKABLE void SetDirectCreate(bool value) { m_blnDirectCreate = value; }

  // ---- for the program's own code
  void SetApplication(qx::com::Object* app) { m_application = app; }
  void InitEncyclopedia();
  void CloseEncyclopedia();
  // Workspace switch: every wrapper detached, both caches emptied.
  void ResetCaches();
  void OnWorkspaceOpen();
  void OnDiagramOpen(qint32 hDgm);
  void OnDiagramClose(qint32 hDgm);
  bool IsOpeningReadOnly() const { return m_blnOpenObjectsAsReadOnly || m_blnReadLocked; }
  QString GetKeySuffix() const { return IsOpeningReadOnly() ? QStringLiteral("R") : QStringLiteral("W"); }

  qx::com::Ptr<Definition> FindCachedDefinition(qint32 ddId) const;
  // Raises 457 when the key is taken, 91 once the caches are gone.
  void AddDefinitionToCollection(Definition* def);
  void RekeyDefinition(qint32 oldId, qint32 newId, Definition* def);
  // Never raises.
  void RemoveDefinitionFromCollection(const Definition* def);

  qx::com::Ptr<qx::com::Object> FindCachedDiagram(qint32 ddId) const;
  void AddDiagramToCollection(qx::com::Object* dgm);
  void RekeyDiagram(qint32 oldId, qint32 newId, qx::com::Object* dgm);
  void RemoveDiagramFromCollection(qx::com::Object* dgm);

  void SetMetaModel(qx::com::Ptr<qx::com::Object> metaModel);

 private:
  using DefinitionCache = QHash<QString, qx::com::WeakPtr<Definition>>;
  using DiagramCache = QHash<QString, qx::com::WeakPtr<qx::com::Object>>;

  void ReleaseAllObjects();
  bool RegenerateMetaModelCache();
  void addDefinition(const QString& key, Definition* def);
  void addDiagram(const QString& key, qx::com::Object* dgm);

  bool m_blnOpenObjectsAsReadOnly = false;
  qx::com::Ptr<qx::com::Object> m_objMetaModel;
  qx::com::Ptr<qx::com::Object> m_objTempFiles;
  // Null (nullopt) before InitEncyclopedia and after CloseEncyclopedia.
  std::optional<DefinitionCache> m_colDefinitions;
  std::optional<DiagramCache> m_colDiagrams;
  qx::com::WeakPtr<qx::com::Object> m_application;
  bool m_blnDirectCreate = false;
  QString m_strAuditID;
  qint32 m_lngLockCount = 0;
  bool m_blnReadLocked = false;
};

}  // namespace qx::main
