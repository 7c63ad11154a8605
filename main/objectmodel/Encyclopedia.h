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
// "QXModeler.MetaModel"); the diagrams are handled through their area's seam
// (DiagramWrappers.h), the metamodel through its own (MetaModelCalls.h, MetaModelReads.h).
#include "platform/com/Object.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace qx::main {

class Definition;
class MetaDataSession;

// Encyclopedia lock modes (EncyLockMode).
inline constexpr qint32 NETOPENREAD = 1;
inline constexpr qint32 NETOPENUPDATE = 2;
inline constexpr qint32 NETOPENREADWRITE = 3;

// The XML component the Kestor import shares while it imports several files (the main
// program's import sets it for its run and clears it after); SetXMLExWithKestor imports
// through it when set, so that the import's flags apply.
qx::com::Ptr<qx::com::Object> GetKestorImportComponent();
void SetKestorImportComponent(qx::com::Ptr<qx::com::Object> component);

class Encyclopedia : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Application READ application)
  Q_PROPERTY(qx::com::ObjectRef MetaModel READ metaModel)
  Q_PROPERTY(qx::com::ObjectRef TempFilesObj READ tempFilesObj)
  Q_PROPERTY(bool OpenObjectsAsReadOnly READ openObjectsAsReadOnly WRITE setOpenObjectsAsReadOnly)
  // Services for clients (EncyclopediaServices.cpp).
  Q_PROPERTY(QString xml READ xml WRITE setXml)
  Q_PROPERTY(bool IsCRRefPlainText READ IsCRRefPlainText)
  Q_PROPERTY(QString CRRef READ CRRef)
  Q_PROPERTY(bool CRRefWarningOn READ CRRefWarningOn)
  Q_PROPERTY(QString FullName READ FullName)
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(QString Path READ Path)
  Q_PROPERTY(QString ConnectString READ ConnectString)
  Q_PROPERTY(QString AuditID READ AuditID)

 public:
  Encyclopedia();
  ~Encyclopedia() override;

  // ---- public members
  // The cached wrapper of the id in the current opening mode, or a new one opened and cached.
  Q_INVOKABLE virtual qx::com::ObjectRef GetDefinitionById(qint32& Id);
  Q_INVOKABLE virtual qx::com::ObjectRef GetDiagramById(qint32& Id);
  qx::com::ObjectRef application() const;
  qx::com::ObjectRef metaModel() const { return qx::com::ObjectRef(m_objMetaModel); }
  virtual qx::com::ObjectRef tempFilesObj() const { return qx::com::ObjectRef(m_objTempFiles); }
  virtual bool openObjectsAsReadOnly() const { return m_blnOpenObjectsAsReadOnly; }
  // Changes only the letter of later lookups; wrappers already made keep theirs.
  virtual void setOpenObjectsAsReadOnly(bool value) { m_blnOpenObjectsAsReadOnly = value; }
  // True when the engine library granted the lock.
  Q_INVOKABLE virtual bool OpenLock(qint32& LockMode);
  // False when released, True when the engine library refused (the opposite of OpenLock).
  Q_INVOKABLE virtual bool CloseUnLock(qint32& LockMode);
  Q_INVOKABLE bool CloseUnLockCommit(qint32& LockMode, bool& bCommit);

  // ---- items: creating, listing, the current and active diagram (EncyclopediaItems.cpp)
  Q_INVOKABLE virtual qx::com::ObjectRef CreateDefinition(QString& name, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef GetAllDefinitions();
  Q_INVOKABLE qx::com::ObjectRef GetFilteredDefinitions(QString& WildCardName, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef CreateDiagram(QString& name, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef CreateDiagramQuiet(QString& name, qint32& QXType);
  Q_INVOKABLE qx::com::ObjectRef GetAllDiagrams();
  Q_INVOKABLE qx::com::ObjectRef GetFilteredDiagrams(QString& WildCardName, qint32& QXType);
  // Null when the engine has no current diagram or cannot describe it.
  Q_INVOKABLE virtual qx::com::ObjectRef GetCurrentDiagram();
  // The diagram of the main window's active diagram window, or null.
  Q_INVOKABLE virtual qx::com::ObjectRef GetActiveDiagram();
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

  // ---- services for clients (EncyclopediaServices.cpp) -------------------------------------
  // The repository as XML through the XML component (one object per call): True when the
  // component answers 0. Failures of the component come back as errors ("GetXML" + string 78
  // + the caught text; the imports with string 183).
  Q_INVOKABLE bool GetXML(QString& strXML, bool& btoFile);
  Q_INVOKABLE bool SetXML(QString& strXML, bool& bFromFile, bool& bValidate);
  Q_INVOKABLE virtual bool SetXMLEx(QString& strXML, qint32& lCollisionFlag, bool& bFromFile, bool& bValidate);
  // Uses the component of the main program's Kestor import while one runs; the ids of the
  // imported items land in colDDIDs.
  Q_INVOKABLE virtual bool SetXMLExWithKestor(QString& strXML, qint32& lCollisionFlag, bool& bFromFile, bool& bValidate,
                                      bool& bKestor, QVariant& colDDIDs);
  Q_INVOKABLE virtual bool SetXMLExForBPMN(QString& strXML, qint32& lCollisionFlag, bool& bFromFile, bool& bValidate,
                                   bool& bKestor, QVariant& colDDIDs);
  // Why the last of these imports was refused, as the XML component says it; "" after one that
  // succeeded or a refusal without a reason.
  QString lastImportError() const { return m_importError; }
  // "" when the export fails.
  QString xml();
  // Imports from text, validated, collision flag 1; the result is dropped.
  void setXml(const QString& value);
  Q_INVOKABLE void put_xmlEx(const QString& value);

  // Workspaces. The guarded members raise 45619, 45621 or 45622 (source
  // "QXModeler.Encyclopedia") unless workspaces are on for the program and the encyclopedia.
  // The shell calls the first three by type, the matrix window the read-only test; tests may
  // answer them.
  Q_INVOKABLE virtual bool IsEncyWorkspaceEnabled();
  Q_INVOKABLE virtual qint16 GetWorkspaceID();
  Q_INVOKABLE virtual qint16 SetWorkspaceID(qint16 newValue);
  Q_INVOKABLE virtual QString GetWorkspaceTree();
  Q_INVOKABLE QString GetWorkspaceName();
  Q_INVOKABLE virtual bool IsWorkspaceReadOnly();
  // 1 without calling anything when workspaces are off; else the engine library's answer.
  Q_INVOKABLE qint32 BaselineWorkspace(qint32 lngWID, bool bBaseline, const QString& ModifiedBy);
  Q_INVOKABLE qint32 CreateWorkspace(qint32 parentWID, const QString& name, const QString& CreatedBy,
                                     const QString& Description, qint32& lngNewId);
  // Compares a diagram with its versions in the workspaces the user picks; always False.
  Q_INVOKABLE virtual bool CompareWorkspace(qint32& lddId, QString& sDgmName);
  // Change-request references: plain text or chosen from a list (asked of the repository once
  // per object); the reference and the warning switch from the main window's toolbar.
  virtual bool IsCRRefPlainText();
  QString CRRef();
  virtual bool CRRefWarningOn();

  // Location: the path as the engine gives it, its last element, its folder part.
  QString FullName();
  QString name();
  QString Path();
  virtual QString ConnectString();
  // The current audit id as first read after the open.
  QString AuditID();
  // Repository properties: "" for a missing one; a refused write raises 8204.
  Q_INVOKABLE QString GetProperty(const QString& PropertyName);
  Q_INVOKABLE void SetProperty(const QString& PropertyName, const QString& value);
  // Files stored in the repository, by their repository names (never disk paths).
  Q_INVOKABLE virtual QString ReadTextFile(const QString& v_strFilename);
  Q_INVOKABLE void WriteTextFile(const QString& v_strFilename, const QString& v_strData);
  Q_INVOKABLE bool FileExists(const QString& v_strFilename, const QString& v_strPath = QString());
  Q_INVOKABLE bool IsChapterVisible(qint32 ddId, const QString& chapterName);
  Q_INVOKABLE bool IsObjChapterVisible(qint32 lpEditedObject, const QString& chapterName);
  // Run a conversion dialog of the main program and wait for it, serving events meanwhile;
  // False at once when lStatus is not 0.
  Q_INVOKABLE bool ConvertToLibnet(qint32 lStatus, QString& strMessage);
  Q_INVOKABLE bool ConvertToOracleEntityXml(qint32 lStatus, QString& strMessage);

  // Reports run by the services engine: arguments passed on in the engine's order (the report
  // file before the report name); a result code other than 0 is raised (CheckImfResult). The
  // two Ex forms empty the caller's result first.
  Q_INVOKABLE void ExecuteReport(const QString& sOutputFile, const QString& sReportName, bool bProcessedOutput = true,
                                 const QString& sReportFile = QString(), const QString& sDefines = QString(),
                                 const QString& sStyleSheet = QString());
  Q_INVOKABLE void ExecuteReportString(QString& sRetReport, const QString& sReportString);
  Q_INVOKABLE virtual void ExecuteReportStringEx(QString& sRetReport, const QString& sReportString,
                                         const QString& sDefines = QString(), const QString& sStyleSheet = QString());
  Q_INVOKABLE virtual void ExecuteReportStringEx2(QString& r_strReport, const QString& strReport,
                                          const QString& strDefines = QString(), const QString& strStylesheet = QString());
  Q_INVOKABLE void GetReportDetails(QString& sRetReport, const QString& sReportName,
                                    const QString& sReportFile = QString(), const QString& sDefines = QString());
  Q_INVOKABLE void GetReportStringDetails(QString& sRetReport, const QString& sReportString,
                                          const QString& sDefines = QString());
  Q_INVOKABLE void GetReportStringDetails2(QString& sRetReport, const QString& sReportString,
                                           const QString& sDefines = QString());
  Q_INVOKABLE void GetReportList(QString& sRetReportList, const QString& sReportFile);
  // Deletes a report document and the files it links, through the output window's class.
  Q_INVOKABLE void DeepDeleteReportXML(const QString& v_strReport, bool v_blnFile, bool bOnlyIfInTempFolder);
  // Starts the HTML publisher ("QXHtml.clsHtml"); its creation error reaches the caller.
  Q_INVOKABLE void ExecuteQXHTML(qint32 bShowMsgs);

  // ---- for the program (Application's internal data reaches these by type; tests may answer
  // the counts)
  Q_INVOKABLE virtual qint32 DefinitionCount() const;
  Q_INVOKABLE virtual qint32 DiagramCount() const;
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

  // What the connection rules keep of the repository's MetaData table while this encyclopedia
  // is open (MetaConnTuples.cpp: the connection and its prepared statements), so that a
  // look-up does not open the database and read its schema anew. CloseEncyclopedia ends it.
  std::shared_ptr<MetaDataSession>& metaDataSession() { return m_metaDataSession; }

 private:
  // Definitions by their cache key ("R" or "W" and the id) held as a number, the read-only mark
  // in the high half and the id in the low half: a look-up makes no text.
  using DefinitionCache = QHash<qint64, qx::com::WeakPtr<Definition>>;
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
  // The repository's answer whether change-request references are plain text, once known.
  bool m_blnCRRefPlainTextKnown = false;
  bool m_blnCRRefPlainText = false;
  QString m_importError;
  std::shared_ptr<MetaDataSession> m_metaDataSession;
};

}  // namespace qx::main
