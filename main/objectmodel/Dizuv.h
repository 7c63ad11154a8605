#pragma once
// Dizuv (ProgID QXModeler.Dizuv): the class through which a companion program works with the
// running program. Most members repeat Application's under the prefix "Dizuv_" and are carried
// out by an Application of the instance's own that shares its IQXImf object (Role::Shared);
// the others give repository services: attribute-buffer validation, edit sessions, float
// values, the choices of a list property, encyclopedia locks, the user and audit identities,
// the server list and a connection test, and the enterprise-manager catalog.
//
// Unlike Application, a Dizuv is no client: it is never registered, hears no events (its
// event interface is declared and never raised) and leaves gInitiatorRef alone. Releasing any
// Dizuv ends the program: the main window is unloaded (during start-up the close is recorded
// and start-up carries it out when it has finished). The release is logged with the peer that
// released it. A Dizuv reaches other processes only through the automation server, which
// serves peers of the program's own user alone; identity texts are never logged.
#include "main/imf/IQXImf.h"

#include "platform/com/Identity.h"
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

class Application;
class Encyclopedia;

class Dizuv : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint16 Dizuv_MousePointer READ mousePointer WRITE setMousePointer)
  Q_PROPERTY(bool Dizuv_Visible READ visible WRITE setVisible)
  Q_PROPERTY(qx::com::ObjectRef Dizuv_Encyclopedia READ encyclopedia)

 public:
  // Raises base + 1024 ("Dizuv.Initialize", string 324) when start-up failed.
  Dizuv();
  ~Dizuv() override;

  quint32 identity() const { return m_identity.value(); }

  // ---- members shared with Application (each as Application's, differences noted)
  // Item 500 gives "True" or "False"; items 7779 and 7780 give -1.
  Q_INVOKABLE qint32 Dizuv_GetInternalData(qint32 DataItem, QVariant& retValue);
  // Only item 1000; every other item gives -1.
  Q_INVOKABLE qint32 Dizuv_SetInternalData(qint32 DataItem, QVariant& value);
  // Asks the IQXImf object for the program file every time: its folder, with the separator.
  Q_INVOKABLE QString Dizuv_GetExePath();
  Q_INVOKABLE void Dizuv_ResetPanelBackGround(qint32& Panel);
  Q_INVOKABLE void Dizuv_WriteStatusLineEx(qint32 Panel, QString& TextToShow, qint32 BackColor, qint32 ForeColor);
  Q_INVOKABLE void Dizuv_WriteStatusLine(QString& TextToShow);
  Q_INVOKABLE void Dizuv_BrowserRefresh();
  Q_INVOKABLE qint32 Dizuv_AssignBMPtoMacroItem(const QString& MacroName, const QString& BmpFileName);
  Q_INVOKABLE qint32 Dizuv_AssignHelpIDtoMacroItem(const QString& MacroName, qint32 HelpId);
  Q_INVOKABLE qint32 Dizuv_AssignHelpIDtoMacroItemEx(const QString& MacroName, qint32 HelpId, const QString& Caption);
  Q_INVOKABLE qint32 Dizuv_InsertMacroItemInMenuEx(const QString& MacroName, const QString& MacroItemCaption,
                                                   const QString& InMenuTitleCaption,
                                                   const QString& BeforeMenuItemCaption = QString(),
                                                   const QString& Tag = QString(), bool bAfterSeparator = false);
  Q_INVOKABLE qint32 Dizuv_InsertMacroItemInMenu(const QString& MacroName, const QString& MacroItemCaption,
                                                 const QString& InMenuTitleCaption,
                                                 const QString& BeforeMenuItemCaption = QString());
  Q_INVOKABLE qint32 Dizuv_RemoveItemFromMenu(const QString& ItemCaption, const QString& FromMenuTitleCaption);
  Q_INVOKABLE qint32 Dizuv_CreatePopUpMenu(const QString& PopUpName, const QString& BmpFileName = QString());
  Q_INVOKABLE qint32 Dizuv_RemovePopUpMenu(const QString& PopUpName);
  Q_INVOKABLE qint32 Dizuv_InsertPopupMenuItemInMenu(const QString& PopUpName, const QString& InMenuTitleCaption,
                                                     const QString& BeforeMenuItemCaption = QString());
  Q_INVOKABLE qint32 Dizuv_InsertPopupMenuItemInMenuEx(const QString& PopUpName, const QString& InMenuTitleCaption,
                                                       const QString& BeforeMenuItemCaption = QString(),
                                                       bool bAfterSeparator = false);
  Q_INVOKABLE qint32 Dizuv_SetSeparatorBefore(const QString& ItemCaption, const QString& FromMenuTitleCaption,
                                              const QVariant& bHasSeparator);
  // Another name than "IQXImf" (any case) raises base + 1025 from "Dizuv.Dizuv_Interface".
  Q_INVOKABLE qx::com::ObjectRef Dizuv_Interface(const QString& InterfaceName);
  Q_INVOKABLE void Dizuv_ShowWindowFrame(qint32& lShow);
  qint16 mousePointer() const;
  void setMousePointer(qint16 pointer);
  bool visible() const;
  void setVisible(bool visible);
  // The delayed automatic open compares this instance's identity number and opens from the
  // registered program folder (no trailing separator).
  qx::com::ObjectRef encyclopedia();
  Q_INVOKABLE void Dizuv_OpenEncyclopedia(QString& EncyclopediaPath);
  Q_INVOKABLE void Dizuv_OpenEncyclopediaString(QString& strConnectString);
  Q_INVOKABLE void Dizuv_OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& strConnection,
                                                                           qint32 v_lngWID);
  Q_INVOKABLE void Dizuv_OpenEncyclopediaUsingDisplayNameAndWorkspace(const QString& strDisplayName, qint32 v_lngWID);
  // base + 8211 from "Dizuv.Dizuv_ExecuteMenubyName" when no tool has the name.
  Q_INVOKABLE void Dizuv_ExecuteMenubyName(QString& strName);
  Q_INVOKABLE void Dizuv_InvokeQXHelp(qint32& lngHelpID);

  // ---- repository services (DizuvRepository.cpp); none checks the running state
  // The IQXImf validations (format flag always True); their result codes unchanged.
  Q_INVOKABLE qint32 Dizuv_ValidateXMLPropertyBuffer(qint32 iClass, qint32 iType, const QString& strXML,
                                                     QString& strXMLOutput, qint32 cbXMLMax);
  Q_INVOKABLE qint32 Dizuv_ValidateXMLAttribBufferAndMaybeSave(qint32 ddId, qint32 iClass, qint32 iType,
                                                               const QString& strXML, QString& strXMLOutput,
                                                               qint32 cbXMLMax, qint32 bSave);
  Q_INVOKABLE qint32 Dizuv_ValidateXMLAttribBufferAndMaybeSaveObject(qint32 ddId, qint32 iClass, qint32 iType,
                                                                     const QVariant& strName, qint32 qxEditHandle,
                                                                     const QString& strXML, QString& strXMLOutput,
                                                                     qint32 cbXMLMax, qint32 bSave);
  Q_INVOKABLE qint32 Dizuv_ValidateXMLAttribBufferAndMaybeCreateObject(qint32 iClass, qint32 iType,
                                                                       const QVariant& strName, const QString& strXML,
                                                                       QString& strXMLOutput, qint32 cbXMLMax,
                                                                       qint32 bSave, qint32& lpidDefinitionRet);
  // The services engine's choices of a list property, without the blanks of the buffer; its
  // result code.
  Q_INVOKABLE qint32 Dizuv_GetChoicesListAsXML(qint32 ddId, qint32 wMajorType, qint32 wMinorType,
                                               const QString& strXML, const QString& strName,
                                               const QString& strPropName, const QString& strRestrictionValue,
                                               QString& strXMLOutput, qint32 cbXMLMax);
  // Edit sessions: 0, or -1 on any failure with the engine's message in strErrMsg.
  Q_INVOKABLE qint32 Dizuv_GetQXEditSession(qint32 ddId, bool bLock, QString& strErrMsg, qint32 cbErrMsg,
                                            qint32& qxEditHandle);
  Q_INVOKABLE qint32 Dizuv_ReleaseQXEditSession(qint32 ddId, qint32 qxEditHandle, QString& strErrMsg, qint32 cbErrMsg);
  // A number value of a property in storage or display form; the IQXImf result unchanged.
  Q_INVOKABLE qint32 Dizuv_GetObjectFloatStorageValue(qint32 dwClass, qint32 dwType, const QString& bsPropName,
                                                      const QString& bsValue, QString& bsFormatedValue, qint32 cbRet);
  Q_INVOKABLE qint32 Dizuv_GetObjectFloatDisplayValue(qint32 dwClass, qint32 dwType, const QString& bsPropName,
                                                      const QString& bsValue, QString& bsFormatedValue, qint32 cbRet);
  // The open encyclopedia's locks in read-write mode; error 1 "Encyclopedia not open" (no
  // source) while none is open.
  Q_INVOKABLE bool Dizuv_OpenLock();
  Q_INVOKABLE bool Dizuv_CloseUnlock();
  Q_INVOKABLE bool Dizuv_CloseUnlockCommit(bool bCommit);
  // The engine library's identities; the text as the library left it comes back.
  Q_INVOKABLE qint32 Dizuv_SetAuthUser(QString& sAuthUser);
  Q_INVOKABLE qint32 Dizuv_SetAuditId(QString& sAuditId);
  // The configured servers as a parameter document of repeated "Servername" ("" for none); a
  // failing list gives its negative number as text.
  Q_INVOKABLE QString Dizuv_GetSQLServerList();
  // The server accepts the connection string (the refusal of an unreachable one raises).
  Q_INVOKABLE bool Dizuv_VerifyServerConnection(const QString& v_strConnect);
  // The enterprise-manager catalog: 0 when the member ran to its end (also when there is no
  // catalog, no server list or no entry for the server), -1 on any failure.
  Q_INVOKABLE qint32 Dizuv_GetEMAuditId(const QString& sConnectString, const QString& sCatalogUser,
                                        QString& sEMAuditId);
  Q_INVOKABLE qint32 Dizuv_GetEMEncys(const QString& sConnectString, const QString& sCatalogUser, QString& sEncysXML);
  Q_INVOKABLE qint32 Dizuv_GetEMUserEncyXML(const QString& v_strConnectString, const QString& v_strCatalogUser,
                                            QString& r_strXML, const QVariant& v_strUser = QVariant(),
                                            const QVariant& v_strEncy = QVariant());
  Q_INVOKABLE qint32 Dizuv_SetEMUserEncyXML(const QString& v_strConnectString, const QString& v_strCatalogUser,
                                            const QString& v_strXML, const QVariant& v_strUser = QVariant(),
                                            const QVariant& v_strEncy = QVariant());

 signals:
  // The first 14 events of Application, by the same names and parameters; never raised.
  void MainMenuUpdate();
  void ToolsMenuUpdate();
  void MethodMenuUpdate();
  void ReportsMenuUpdate();
  void EncyOpen();
  void EncyClose();
  void DiagramSave();
  void SymbolEvent(qint32 hDgm, qint32 hSym, qint32 hSymOther, qint32 SymEvent, qint32 lData);
  void DiagramOpen(qint32 hDgm);
  void DiagramClose(qint32 hDgm);
  void Startup();
  void ShutDown();
  void AuditIDChanged(QString& NewAuditID);
  void ShowNode(qint16 TabIndex, const QString& TabName, qint32 ddId, qint32 Major, qint32 Minor, const QString& name,
                const QString& Memo, qint32 LockFlags, qint32& RetCode);

 private:
  // The open Encyclopedia for the lock members; raises error 1 while none is open.
  Encyclopedia& lockedEncyclopedia() const;
  // Runs one catalog member: the catalog's entry for the connection string's server goes to
  // work (not called when there is none); 0 at the end, -1 on any failure.
  template <class Work>
  qint32 withCatalogEntry(const QString& connectString, const QString& catalogUser, Work&& work);

  qx::com::IdentityNumber m_identity;
  qx::com::Ptr<IQXImf> m_objIQXImf;
  qx::com::Ptr<Application> m_shared;  // carries out the members shared with Application
  QString m_creatorPeer;               // the automation client that created it ("" in-process)
  qint64 m_creatorPid = 0;             // its process id, when the bus told it
};

}  // namespace qx::main
