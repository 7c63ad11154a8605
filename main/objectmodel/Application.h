#pragma once
// Application (ProgID QXModeler.Application): the root of the automation object model. Every
// automation client that creates one gets an instance of its own; start-up creates one more,
// the main Application, kept in gApplication. All instances share the program's state.
//
// Roles, decided at creation:
//   main     gApplication is not set yet and start-up is creating it (gCreatingMainApplication):
//            logged, installs the crash safety net, never registered; only its end removes the
//            net again.
//   client   gApplication is set: registered in the client registry (ClientRegistry.h).
//   starter  neither: the client whose creation started the process; registered, and its
//            identity number kept in gInitiatorRef. Its first read of Encyclopedia after
//            start-up has fully finished opens the last encyclopedia, once, when start-up left
//            that open pending (gPendingEncyclopediaOpen).
// Each instance has its own IQXImf object (Interface("IQXImf")) and an identity number
// (platform/com Identity.h) that names it in the registry and the log.
//
// The members: the running gate (Interface only), Encyclopedia, Interface, HostContainer; the
// program folder, the numbered internal data, the status line, the screen's mouse pointer,
// visibility and shutdown, the engine's frame window, help and the browser refresh; the
// services engine's and the engine library's pass-throughs, whose result codes come back
// unchanged; the Kestor asset-manager credentials, which live in memory only and are never
// logged, traced, written or shown.
#include "main/imf/IQXImf.h"

#include "platform/com/Identity.h"
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qx::main {

class Encyclopedia;

// Makes the IQXImf object of a new instance. The program's default makes the real one; tests
// put in one over an engine of their own. Returns the factory installed before.
using IQXImfFactory = std::function<qx::com::Ptr<IQXImf>()>;
IQXImfFactory setIQXImfFactory(IQXImfFactory factory);
// The IQXImf object of a new instance (of Application or Dizuv), by the installed factory.
qx::com::Ptr<IQXImf> NewInstanceIQXImf();
// The IQXImf object an instance holds; 91 when it holds none.
IQXImf& heldImf(const qx::com::Ptr<IQXImf>& imf);

// The main module's encyclopedia opens that the delayed automatic open of the Encyclopedia
// getter runs: by default the main module's own routines (ReopenLastEncyclopedia, then
// BrowseOpenEncyclopedia with the arguments start-up uses for its first open); tests put in a
// fake.
class ApplicationOpens {
 public:
  virtual ~ApplicationOpens() = default;
  virtual bool ReopenLastEncyclopedia(const QString& programFolder);
  virtual void OpenEncyclopedia(const QString& programFolder);
};
// Installs the opens (null: the main module's); returns those installed before.
std::shared_ptr<ApplicationOpens> setApplicationOpens(std::shared_ptr<ApplicationOpens> opens);

// What the open of a new repository asks of the LibNet conversion module: the repository
// status bits (4: LibNet format, 1: reached through the enterprise manager) and the repository's
// registration in the enterprise manager's catalog. Until that module installs its own, no
// repository has a status bit set and the registration raises 91; tests put in fakes.
class EncyStatusChecks {
 public:
  virtual ~EncyStatusChecks() = default;
  virtual bool IsEncyStatusBit4Set();
  virtual bool IsEncyStatusBit1Set();
  virtual void RegisterWithEnterpriseManager(const QString& encyConnString);
};
// Installs the checks (null: the stand-in above); returns those installed before.
std::shared_ptr<EncyStatusChecks> setEncyStatusChecks(std::shared_ptr<EncyStatusChecks> checks);
// The installed checks, or the stand-in.
EncyStatusChecks& encyStatusChecks();
// When the services engine asks for the metamodel file (IsMetaModelXmlRequired), writes the
// metamodel's cache file and hands it to the engine (LoadMetaModelXml), status panel 1 showing
// string 451 meanwhile when showStatus. False when the file could not be written or the engine
// refused it; true otherwise (also when it was not asked for).
bool HandMetaModelCacheToEngine(const qx::com::ObjectRef& metaModel, bool showStatus);

class Application : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(qx::com::ObjectRef HostContainer READ hostContainer)
  Q_PROPERTY(qint16 MousePointer READ mousePointer WRITE setMousePointer)
  Q_PROPERTY(bool Visible READ visible WRITE setVisible)

 public:
  // Shared: an instance that carries out the members another class shares with Application
  // (Dizuv): it holds that object's IQXImf object and is neither logged nor registered.
  enum class Role { Main, Client, Starter, Shared };

  Application();
  explicit Application(qx::com::Ptr<IQXImf> sharedImf);
  ~Application() override;

  // The running gate: base + 1024 from "Application.CheckRunning" (string 101) until the
  // application runs.
  static bool CheckRunning();
  // gEncyclopedia after the delayed automatic open, for the instance of that identity number;
  // programFolder gives the folder handed to the opens.
  static qx::com::ObjectRef DelayedEncyclopedia(quint32 identity, const std::function<QString()>& programFolder);
  // The folder of the program file that an IQXImf object names (QXGetQXFileName), up to and
  // with its last separator; "" when it names none. 91 when there is no IQXImf object.
  static QString ImfProgramFolder(const qx::com::Ptr<IQXImf>& imf);
  // Runs the main window's tool of that name as a click on it; base + 8211 from `source` with
  // string 365 and the name when no tool has the name.
  static void RunToolByName(QString& name, const QString& source);

  Role role() const { return m_role; }
  quint32 identity() const { return m_identity.value(); }

  // ---- instances, the running gate, Encyclopedia, Interface, HostContainer
  // gEncyclopedia after the delayed automatic open (see above); Nothing while none is open.
  virtual qx::com::ObjectRef encyclopedia();
  // "IQXImf" in any case: this instance's IQXImf object; any other name raises
  // base + 1025. Before the application runs, base + 1024 from Application.CheckRunning.
  Q_INVOKABLE virtual qx::com::ObjectRef Interface(const QString& InterfaceName);
  qx::com::ObjectRef hostContainer();

  // ---- program, internal data and window members
  // Result 0 for a known item, the engine's code for 7779 and 7780, -1 for any other item
  // (retValue is then left alone).
  Q_INVOKABLE virtual qint32 GetInternalData(qint32 DataItem, QVariant& retValue);
  Q_INVOKABLE qint32 GetInternalDataInt(qint32 DataItem, qint16& retValue);
  Q_INVOKABLE qint32 SetInternalData(qint32 DataItem, QVariant& value);
  // The program folder, ending in a separator; worked out once per instance.
  Q_INVOKABLE QString GetExePath();
  Q_INVOKABLE void ResetPanelBackGround(qint32& Panel);
  Q_INVOKABLE virtual void WriteStatusLineEx(qint32 Panel, QString& TextToShow, qint32 BackColor, qint32 ForeColor);
  // Panel 1 with the system colours.
  Q_INVOKABLE virtual void WriteStatusLine(QString& TextToShow);
  // Every views explorer, then the classic explorer's tabs and detail; errors are ignored.
  Q_INVOKABLE virtual void BrowserRefresh();
  Q_INVOKABLE void ShowWindowFrame(qint32& lShow);
  Q_INVOKABLE void InvokeQXHelp(qint32& lngHelpID);
  virtual qint16 mousePointer() const;
  virtual void setMousePointer(qint16 pointer);
  // True once start-up has finished loading the main window.
  bool visible() const;
  // False asks for the program's shutdown, carried out on the main window's next tick.
  void setVisible(bool visible);

  // ---- services engine pass-throughs (the engine is made first when there is none)
  Q_INVOKABLE qint32 SetActiveCR(const QString& v_strCRID);
  Q_INVOKABLE qint32 GetRefByXml(qint32 lddId, QString& strXML);
  Q_INVOKABLE qint32 ShowPenPicker(qint32 bShowColor, qint32 wStartStyle, qint32 dwStartColor, qint32& bCancel,
                                   qint32& lRetStyle, qint32& dwRetColor);
  Q_INVOKABLE qint32 ShowPenPicker2(qint32 bShowColor, qint32 wStartStyle, qint32 dwStartColor,
                                    bool bStartColorEnabled, qint32& bCancel, qint32& lRetStyle, qint32& dwRetColor,
                                    bool& bColorEnabled);
  Q_INVOKABLE virtual qint32 ExecuteSimpleSearch(QString& strOutput, const QString& strSearchText, qint16 iClassFilter);
  Q_INVOKABLE qint32 FreeIOAllocatedBSTR(QString& strXML);

  // ---- engine library (qxdesign) pass-throughs
  Q_INVOKABLE bool IsBidiDirectionalLanguageVersion();
  Q_INVOKABLE bool IsRightToLeftTextDirection(const QString& value);
  Q_INVOKABLE virtual void ConvertFromLeftToRight(QString& value);

  // ---- encyclopedia opens (ApplicationOpen.cpp)
  // The engine opens; each clears a pending automatic open first. An engine result other
  // than 0 is raised (CheckImfResult). The two workspace opens raise plain 532 while
  // workspaces are off (-WSOff) and then open nothing.
  Q_INVOKABLE void OpenEncyclopedia(QString& EncyclopediaPath);
  Q_INVOKABLE virtual void OpenEncyclopediaUsingConnectionString(const QString& strConnection);
  Q_INVOKABLE void OpenEncyclopediaUsingDisplayName(const QString& strDisplayName);
  Q_INVOKABLE virtual void OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& strConnection, qint32 v_lngWID);
  Q_INVOKABLE void OpenEncyclopediaUsingDisplayNameAndWorkspace(const QString& strDisplayName, qint32 v_lngWID);
  // The open dialog's exchange with the services engine: browse, create when asked, open,
  // the new LibNet repository's preparation, and the record of the last encyclopedia. True
  // when the encyclopedia was opened.
  Q_INVOKABLE QVariant bBrowseOpenEncyInner(QString& EncyConnString, bool& bForceAutoCreate,
                                            const qx::com::ObjectRef& qxxml, bool& bXmlFail, QString& TempXml,
                                            QString& RetXml, QString& retSaveTxt, QString& EncyType, bool& bADO,
                                            QString& sCreate, QString& ConnectString, QString& ConnectStringSrc,
                                            QString& OutputPath, QString& strConnectionName, qint32& lngWID);

  // ---- menus, macro items and extension tools (ApplicationMenus.cpp)
  // Tool states by tool id, marked as pending updates of the main window's tools; False when
  // no tool has the id (EnableMenu, CheckMenu, CheckMenuIsChecked: only "MAC_" and "EXT_").
  Q_INVOKABLE bool ShowMenu(const QString& v_strMenuID, bool v_blnVisible);
  Q_INVOKABLE bool EnableMenu(const QString& v_strMenuID, bool v_blnEnabled);
  Q_INVOKABLE bool CheckMenu(const QString& v_strMenuID, bool v_blnChecked);
  Q_INVOKABLE bool CheckMenuIsChecked(const QString& v_strMenuID);
  // The macro host's menu routines, their results unchanged; optional arguments have their
  // defaults ("" and False).
  Q_INVOKABLE qint32 InsertMacroItemInMenu(const QString& MacroName, const QString& MacroItemCaption,
                                           const QString& InMenuTitleCaption,
                                           const QString& BeforeMenuItemCaption = QString());
  Q_INVOKABLE qint32 InsertMacroItemInMenuEx(const QString& MacroName, const QString& MacroItemCaption,
                                             const QString& InMenuTitleCaption,
                                             const QString& BeforeMenuItemCaption = QString(),
                                             const QString& Tag = QString(), bool bAfterSeparator = false);
  Q_INVOKABLE qint32 RemoveItemFromMenu(const QString& ItemCaption, const QString& FromMenuTitleCaption);
  Q_INVOKABLE qint32 CreatePopUpMenu(const QString& PopUpName, const QString& BmpFileName = QString());
  Q_INVOKABLE qint32 RemovePopUpMenu(const QString& PopUpName);
  Q_INVOKABLE qint32 InsertPopupMenuItemInMenu(const QString& PopUpName, const QString& InMenuTitleCaption,
                                               const QString& BeforeMenuItemCaption = QString());
  Q_INVOKABLE qint32 InsertPopupMenuItemInMenuEx(const QString& PopUpName, const QString& InMenuTitleCaption,
                                                 const QString& BeforeMenuItemCaption = QString(),
                                                 bool bAfterSeparator = false);
  Q_INVOKABLE qint32 SetSeparatorBefore(const QString& ItemCaption, const QString& FromMenuTitleCaption,
                                        const QVariant& bHasSeparator);
  Q_INVOKABLE qint32 AssignBMPtoMacroItem(const QString& MacroName, const QString& BmpFileName);
  Q_INVOKABLE qint32 AssignHelpIDtoMacroItem(const QString& MacroName, qint32 HelpId);
  Q_INVOKABLE qint32 AssignHelpIDtoMacroItemEx(const QString& MacroName, qint32 HelpId, const QString& Caption);
  // Extension tools of add-ins: the handler macro "MAC_" + name for the tools of a GUID; the
  // tool's record (Nothing when there is none); its tool id "EXT_<GUID>_<id>".
  Q_INVOKABLE void RegisterExtensionMacroEventHandler(const QString& v_strExtensionGUID,
                                                      const QString& v_strExtensionEventHandler);
  Q_INVOKABLE qx::com::ObjectRef GetToolBarExtensionTool(const QString& v_strExtensionGUID,
                                                         const QVariant& v_lngExtensionToolID);
  Q_INVOKABLE QString GetToolBarExtensionToolName(const QString& v_strExtensionGUID,
                                                  const QVariant& v_lngExtensionToolID);
  // Runs the tool of that name as a click on it; base + 8211 when no tool has the name.
  Q_INVOKABLE void ExecuteMenubyName(QString& strName);

  // ---- Kestor credentials (always False)
  Q_INVOKABLE bool setKestorCredentials(const QString& sURL, const QString& sID, const QString& sPwd);
  Q_INVOKABLE bool getKestorCredentials(QString& sURL, QString& sID, QString& sPwd);

  // ---- event raisers (ApplicationEvents.cpp): program-only, never published to clients.
  // Callers call them on the main Application (gApplication); it does the event's own work,
  // hands the event to every client instance (each client's raiser then raises it on that
  // client), and raises it on itself. Nothing is raised while gEventsSuppressed is set; the
  // workspace events and EncyAboutToChange neither while gProcessingObjectHistory is set.
  // A cancel value of -1 after the clients keeps the main instance from raising the event.
  void RaiseMainMenuUpdate();
  void RaiseToolsMenuUpdate();
  void RaiseMethodMenuUpdate();
  void RaiseReportsMenuUpdate();
  void RaiseEncyOpen();
  void RaiseEncyClose();
  void RaiseDiagramSave();
  void RaiseSymbolEvent(qint32 hDgm, qint32 hSym, qint32 hSymOther, qint32 SymEvent, qint32 lData);
  void RaiseDiagramOpen(qint32 hDgm);
  void RaiseDiagramClose(qint32 hDgm);
  void RaiseStartup();
  void RaiseShutDown();
  void RaiseAuditIDChanged(QString& NewAuditID);
  void RaiseShowNode(qint16 TabIndex, const QString& TabName, qint32 ddId, qint32 Major, qint32 Minor,
                     const QString& name, const QString& Memo, qint32 LockFlags, qint32& RetCode);
  void RaiseEditDefinitionPostOK(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  void RaiseWorkspaceOpen();
  void RaiseWorkspaceBeforeOpen(qint32& r_lngCancel);
  void RaiseEditDefinitionPostApply(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  void RaiseInsertBrowserMenuItem(qx::com::ObjectRef& collSelectedItems, qint32& lMenuID, QString& strMenuName,
                                  qint32& bFlags);
  void RaiseUserBrowserMenuItem(const qx::com::ObjectRef& Items, qint32 lMenuID);
  void RaiseEncyAboutToChange(qint32& r_lngCancel);
  void RaiseProgress(qint32 lProgPerc);
  void RaiseInitProgress(qint32 lMin, qint32 lMax);

 signals:
  // The events of __Application, in the order of their DISPIDs (1 to 23).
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
  void EditDefinitionPostOK(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  void WorkspaceOpen();
  void WorkspaceBeforeOpen(qint32& r_lngCancel);
  void EditDefinitionPostApply(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  void InsertBrowserMenuItem(qx::com::ObjectRef& collSelectedItems, qint32& lMenuID, QString& strMenuName,
                             qint32& bFlags);
  void UserBrowserMenuItem(const qx::com::ObjectRef& Items, qint32 lMenuID);
  void EncyAboutToChange(qint32& r_lngCancel);
  void Progress(qint32 lProgPerc);
  void InitProgress(qint32 lMin, qint32 lMax);

 private:
  // Hands an event to every client instance (main Application only; nothing while events are
  // suppressed): visit runs with each live client in registration order; False ends the walk.
  // (Defined where the raisers are; a template, so that a raise costs no allocation.)
  template <class Visit>
  void FireEventToClients(Visit&& visit);
  // Hands a cancellable event to the clients: each starts from 0; the caller's value becomes
  // the last client's answer, and a non-zero answer ends the walk. No clients: unchanged.
  void FireCancelToClients(qint32& cancel, void (Application::*raiser)(qint32&));
  // The per-instance caption refresh of the raisers; a failure is logged, never raised.
  void RefreshCaption(const char* event);
  bool isMainInstance() const;

  QString GetInternalDataString();
  // The open encyclopedia through this instance's Encyclopedia (may start the delayed open);
  // raises 91 while none is open.
  Encyclopedia& openEncyclopedia();

  qx::com::IdentityNumber m_identity;
  Role m_role = Role::Client;
  qx::com::Ptr<IQXImf> m_objIQXImf;
  QString m_strExePath;
};

}  // namespace qx::main
