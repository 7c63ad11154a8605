#pragma once
// Diagram: the automation wrapper of one diagram of the open encyclopedia. It keeps no diagram
// data: its identity (class, ddId), the engine handle while the diagram is open, the diagram's
// Definition while it is not (and always for a Vox diagram), a read-only flag, a few state
// flags and a cache of the Symbol wrappers made for it.
//
// Four ways of being open choose every engine call: not open (handle 0, served by the
// Definition), open with a window (ordinary engine members), open quietly (DGX mode: the
// engine's DGX twins), and Vox (served by the Definition in every state, no symbols).
//
// The Encyclopedia and QXObjects make wrappers by ProgID ("QXModeler.Diagram") and bind them
// through the members under "for the program" by name; clients never create one. The parent
// and the symbol cache hold no references: an ended symbol or a released encyclopedia is never
// reached through them.
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QHash>
#include <QString>
#include <QVariant>


namespace qx::main {

class Diagram : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString AuditID READ AuditID)
  Q_PROPERTY(qx::com::ObjectRef Picture READ Picture)
  Q_PROPERTY(qint32 ddId READ ddId)
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(qint32 Handle READ Handle)
  Q_PROPERTY(bool Hidden READ Hidden)
  Q_PROPERTY(bool Locked READ Locked)
  Q_PROPERTY(bool Frozen READ Frozen WRITE setFrozen)
  Q_PROPERTY(bool CheckedOut READ CheckedOut WRITE setCheckedOut)
  Q_PROPERTY(qx::com::ObjectRef MetaItem READ MetaItem)
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(bool ReadOnly READ ReadOnly)
  Q_PROPERTY(qint32 QXClass READ QXClass)
  Q_PROPERTY(qint32 QXType READ QXType)
  Q_PROPERTY(QString TypeName READ TypeName)
  Q_PROPERTY(QString UpdateDate READ UpdateDate)
  Q_PROPERTY(QString UpdateTime READ UpdateTime)
  Q_PROPERTY(bool DGXMode READ DGXMode)

 public:
  Diagram();
  ~Diagram() override;

  // ---- public members: identity, state and fields
  QString AuditID();
  // The diagram's metafile picture from the engine by ddId; no validity check.
  qx::com::ObjectRef Picture();
  qint32 ddId() const { return m_ddId; }
  qx::com::ObjectRef encyclopedia() const;
  qint32 Handle() const { return m_handle; }
  bool Hidden();
  bool Locked();
  bool Frozen();
  void setFrozen(bool value);
  bool CheckedOut();
  void setCheckedOut(bool value);
  qx::com::ObjectRef MetaItem();
  QString name();
  bool ReadOnly();
  qint32 QXClass() const { return m_qxClass; }
  qint32 QXType();
  QString TypeName();
  QString UpdateDate();
  QString UpdateTime();
  bool DGXMode();
  Q_INVOKABLE QString GetField(qint32 FieldID);
  Q_INVOKABLE void SetField(qint32 FieldID, const QString& value);
  // Properties by name: the open diagram's attributes through the engine, else the
  // definition's.
  Q_INVOKABLE QString GetProperty(const QString& name);
  Q_INVOKABLE void SetProperty(const QString& name, const QString& value);

  // ---- for the program (the Encyclopedia and QXObjects reach these by name)
  Q_INVOKABLE void SetDdId(qint32 id) { m_ddId = id; }
  Q_INVOKABLE void SetQXClass(qint32 qxClass) { m_qxClass = qxClass; }
  Q_INVOKABLE void SetEncyclopedia(const qx::com::ObjectRef& ency);
  Q_INVOKABLE void SetHandle(qint32 handle) { m_handle = handle; }
  Q_INVOKABLE void SetReadOnly(bool value);
  Q_INVOKABLE void SetDefinitionObject(const qx::com::ObjectRef& def);
  Q_INVOKABLE void SetCacheKey(const QString& key) { m_cacheKey = key; }
  Q_INVOKABLE QString GetCacheKey() const { return m_cacheKey; }
  Q_INVOKABLE QString GetKeySuffix();
  Q_INVOKABLE void CreateDiagram(const QString& name, qint32 type);
  Q_INVOKABLE void CreateQuiet(const QString& name, qint32 type);
  // Binds a wrapper made for a ddId: open in a window, or defined by its Definition.
  Q_INVOKABLE void OpenDiagram();
  // Binds a wrapper made for the engine's current diagram (handle h); it stays out of the
  // Encyclopedia's cache.
  Q_INVOKABLE void OpenDiagram(qint32 h);
  Q_INVOKABLE void AfterDiagramOpened(qint32 h);
  Q_INVOKABLE void AfterDiagramClosed();
  Q_INVOKABLE void ReleaseSymbols();
  Q_INVOKABLE void ReleaseDiagram();
  // Never raises: Nothing for a Vox or invalid wrapper, a missing key or any failure.
  Q_INVOKABLE qx::com::ObjectRef FindSymbolById(qint32 id);
  Q_INVOKABLE void AddSymbolToCollection(const qx::com::ObjectRef& sym);
  Q_INVOKABLE void RemoveSymbolFromCollection(const qx::com::ObjectRef& sym);

  // ---- for the program's own code
  // Never raises: the first cached symbol of an open, non-Vox diagram with this handle.
  qx::com::ObjectRef FindSymbolByHandle(qint32 handle);
  bool isDeleted() const { return m_deleted; }
  void setDeleted(bool value) { m_deleted = value; }
  bool isNewUnsaved() const { return m_newUnsaved; }
  bool isModified() const { return m_modified; }
  // Symbols call this when they change the open diagram, so that Save writes their changes.
  void markModified() { m_modified = true; }
  bool openedAsCurrent() const { return m_openedAsCurrent; }
  qx::com::Ptr<Definition> definitionObject() const { return m_def; }
  qint32 symbolCount() const { return m_symbols ? m_symbols->Count() : 0; }

 private:
  // Raises 8194 (string 56) under "Diagram.<member>" when the wrapper is not valid.
  qx::com::Ptr<Encyclopedia> checkValid(const char* member) const;
  qx::com::Ptr<Encyclopedia> parent() const;
  bool isOpen() const { return m_handle != 0; }
  // Served by the definition: not open, or a Vox diagram.
  bool servedByDefinition();
  bool isVoxType(qint32 type);
  const char* imf(const char* member) const;
  QString engineField(qint32 fieldId, const char* source);
  qx::com::Ptr<Definition> definitionFor(const char* source);
  void bindDefinition(Encyclopedia* ency);
  void detachSymbols();
  void CloseDiagramDef();
  void deleteFromRepository();
  void setStateFlag(bool checkedOut, bool value);

  qint32 m_qxClass = 0;
  qint32 m_ddId = 0;
  qint32 m_handle = 0;
  qx::com::Ptr<Definition> m_def;
  bool m_deleted = false;
  bool m_openedAsCurrent = false;
  bool m_dgxMode = false;
  // The symbol cache: the collection keeps the keys and the order (its items are serial
  // numbers), the hash the uncounted symbol for each serial.
  qx::com::Ptr<qx::com::Collection> m_symbols;  // null once released
  QHash<qint64, qx::com::WeakPtr<qx::com::Object>> m_symbolRefs;
  qint64 m_nextSerial = 1;
  bool m_readOnly = false;
  qx::com::WeakPtr<Encyclopedia> m_parent;
  bool m_newUnsaved = false;
  bool m_modified = false;
  QString m_cacheKey;
};

}  // namespace qx::main
