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
// through the members under "for the program" (the object model's DiagramWrappers seam);
// clients never create one. The parent
// and the symbol cache hold no references: an ended symbol or a released encyclopedia is never
// reached through them.
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>


namespace qx::main {

class QXObjects;
class Symbol;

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
  Q_PROPERTY(QString xml READ xml)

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
  virtual bool Hidden();
  bool Locked();
  bool Frozen();
  void setFrozen(bool value);
  bool CheckedOut();
  void setCheckedOut(bool value);
  virtual qx::com::ObjectRef MetaItem();
  virtual QString name();
  virtual bool ReadOnly();
  qint32 QXClass() const { return m_qxClass; }
  virtual qint32 QXType();
  virtual QString TypeName();
  QString UpdateDate();
  QString UpdateTime();
  bool DGXMode();
  Q_INVOKABLE virtual QString GetField(qint32 FieldID);
  Q_INVOKABLE void SetField(qint32 FieldID, const QString& value);
  // Properties by name: the open diagram's attributes through the engine, else the
  // definition's.
  Q_INVOKABLE virtual QString GetProperty(const QString& name);
  Q_INVOKABLE void SetProperty(const QString& name, const QString& value);

  // ---- properties, metrics and related objects
  // The first item of the diagram's RELSHOWFROM relation, or Nothing.
  Q_INVOKABLE qx::com::ObjectRef GetParentSymbol();
  // A metric of the diagram by ddId; NbrChars 0 or omitted becomes 4000, also in the caller's
  // variable. The text comes back trimmed.
  Q_INVOKABLE QString GetMetric(qint32 Metric);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars, const QVariant& NbrDec);
  Q_INVOKABLE qx::com::ObjectRef GetPropertyAsCollection(const QString& Propname);
  Q_INVOKABLE qx::com::ObjectRef GetRelatedObjects(qint32 RelType);
  // Always through a definition (a read-only one made for the call while the diagram is open);
  // "" when the services engine fails.
  Q_INVOKABLE QString GetPropertyAsXML(const QString& Propname);

  // ---- symbols and selection (Vox diagrams have no symbols)
  Q_INVOKABLE virtual qx::com::ObjectRef GetSymbolById(qint32 Id);
  Q_INVOKABLE qx::com::ObjectRef CreateSymbol(const QString& name, qint32 QXType);
  Q_INVOKABLE qx::com::ObjectRef GetAllSymbols();
  Q_INVOKABLE qx::com::ObjectRef GetFilteredSymbols(const QString& WildCardName, qint32 QXType);
  // Never raise: Nothing on failure (a symbol already created stays on the diagram).
  Q_INVOKABLE qx::com::ObjectRef CreateSymbolRepresenting(qint32 QXType, const qx::com::ObjectRef& r_def);
  Q_INVOKABLE qx::com::ObjectRef CreateSymbolForExplorerDiagram(const qx::com::ObjectRef& r_obj);
  // Nothing when no symbol has the handle after one full read of the symbol list.
  Q_INVOKABLE qx::com::ObjectRef GetSymbolByHandle(qint32 Hdl);
  // The selection pair and ClearSelection never raise.
  Q_INVOKABLE virtual qx::com::ObjectRef SelectedSymbols();
  Q_INVOKABLE virtual void SelectedSymbols(const qx::com::ObjectRef& symbols);
  Q_INVOKABLE virtual void ClearSelection();

  // ---- show, focus, hide, save and delete
  Q_INVOKABLE void Delete();
  Q_INVOKABLE void Hide();
  Q_INVOKABLE void Save();
  Q_INVOKABLE virtual void Show();
  Q_INVOKABLE virtual void SetFocus();
  Q_INVOKABLE void ShowQuiet();
  Q_INVOKABLE void SaveAs(const QString& sName, qint32 lType);
  Q_INVOKABLE qx::com::ObjectRef SaveAs2(const QString& sName, qint32 lType);

  // ---- drops and representational consistency (none raises for a diagram without a handle)
  Q_INVOKABLE void AcceptDropOfObjectAt(const qx::com::ObjectRef& r_obj, qint32& ptX, qint32& ptY);
  Q_INVOKABLE void AcceptDropOfObject(const qx::com::ObjectRef& r_obj);
  Q_INVOKABLE void AcceptDropOfTypeAt(qint32 v_lngClass, qint32 v_lngType, qint32& ptX, qint32& ptY);
  Q_INVOKABLE void AcceptDropOfType(qint32 v_lngClass, qint32 v_lngType);
  Q_INVOKABLE qint32 RefreshForRepresentationalConsistency();
  Q_INVOKABLE qint32 TriggerInitializeEvent();
  Q_INVOKABLE qint32 RefreshForRepresentationalConsistency2(const QString& strNewDefDDIDsAsCsv);
  Q_INVOKABLE void ShowRepConInconsistencies();
  Q_INVOKABLE qint16 RepConInconsistenciesXML(const QString& v_strFilename);

  // ---- XML (DiagramXml.cpp)
  // The repository XML of the diagram through the XML component: the open diagram's, wrapped
  // in the declaration and a Class element, in DGX mode; the stored item's otherwise. True
  // when the component answered 0.
  Q_INVOKABLE bool GetXML(QString& strXMLTextOut);
  // GetXML's text, or "" when the component did not answer 0.
  QString xml();
  // Applies an edited copy of GetXML's text to the diagram open in DGX mode (SetXML2 also
  // without saving); the old symbol wrappers are detached. The result is the edited text as
  // the component left it; outside DGX mode nothing is applied and it is returned unchanged.
  Q_INVOKABLE QString SetXML(QString& strModifiedXML, QString& strOriginalXML);
  Q_INVOKABLE QString SetXML2(QString& strModifiedXML, QString& strOriginalXML, bool bDontSave = false);
  // The data envelope: QXEdit with the identity and each property's inner XML.
  Q_INVOKABLE QString GetDataAsXML();
  // Applies each QXProperty of the envelope (a value through SetProperty, or "AddDDID"/"RemoveDDID"
  // on a relational property; ApplyPropertiesXml); raises nothing. False for a text that is not
  // XML and at the first element that fails; strData is never rewritten.
  Q_INVOKABLE bool SetDataAsXML(QString& strData);

  // ---- for the program (the Encyclopedia and QXObjects reach these through DiagramWrappers)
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
  // A relational property as XML for OfCollection: the open diagram's through the services
  // engine, else its definition's; "" on any engine failure.
  Q_INVOKABLE QString GetPropertyAsXMLInner(const QString& Propname);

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
  QString getMetric(qint32 Metric, const QVariant& FieldType, QVariant* NbrChars, const QVariant& NbrDec);
  // Required properties of a diagram made through this wrapper and never saved.
  void CheckRequiredProperties();
  // After an open: re-keys the wrapper when the engine's read-only state differs.
  void takeReadOnlyFromEngine(Encyclopedia* ency);
  void saveAs(const char* member, const QString& sName, qint32 lType, bool returnCopy, qx::com::ObjectRef* copy);
  void drop(const QByteArray& list, qint32 x, qint32 y);
  // The symbol members' checks (valid, not Vox), a new wrapper bound to this diagram, and
  // its entry in the symbol cache under a key; knownId: the stored identity of a symbol opened
  // by it (0: read from the symbol when a lookup needs it).
  void checkSymbolsAllowed(const char* member);
  qx::com::Ptr<Symbol> newSymbol();
  // GetAllSymbols with the whole list read (every symbol wrapped and cached).
  qx::com::Ptr<QXObjects> readAllSymbols();
  void cacheSymbol(const qx::com::Ptr<Symbol>& sym, const QString& key, qint32 knownId);
  void noteCachedSymbol(qint64 serial, QObject* sym, const QString& key, qint32 knownId = 0);
  void forgetSymbol(qint64 serial);
  void forgetSymbols();
  // SetXML (dontSave < 0) and SetXML2 (0 or 1).
  QString setXml(const char* member, QString& modified, QString& original, qint32 dontSave);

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
  QHash<qint64, qx::com::WeakPtr<Symbol>> m_symbolRefs;
  // The stored identities read from cached symbols of the open diagram: id -> serial and back.
  QHash<qint32, qint64> m_symbolIds;
  QHash<qint64, qint32> m_symbolIdOf;
  // Serials whose identity has not been read (or was 0), in cache order; and each cached
  // symbol's serial, address and key, so that removal needs no walk of the cache.
  QMap<qint64, bool> m_unreadSerials;
  QHash<const QObject*, qint64> m_serialOf;
  QHash<qint64, QObject*> m_objectOf;
  QHash<qint64, QString> m_keyOf;
  qint64 m_nextSerial = 1;
  bool m_readOnly = false;
  qx::com::WeakPtr<Encyclopedia> m_parent;
  bool m_newUnsaved = false;
  bool m_modified = false;
  QString m_cacheKey;
};

}  // namespace qx::main
