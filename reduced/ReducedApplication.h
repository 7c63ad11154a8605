#pragma once
// Application of the reduced shell (ProgID QXModeler.Application in this process, with class
// and interface ids of its own): the automation root without encyclopedia, engine or macro
// host. Its gate CheckRunning always fails (the program never runs an engine), the macro and
// menu-insertion members do nothing and answer 0, and no client ever hears an event: the event
// interface is declared, and only ShutDown is raised, by the main window's unload on the
// program's own main instance, which no client holds.
//
// Each instance a client creates is a client instance (reducedState().clientInstances, by its
// identity number); the program's own main instance, made while gCreatingMainApplication is
// set, is not.
#include "platform/com/Identity.h"
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main::reduced {

inline constexpr const char* kApplicationClassId = "{64F45A33-5A2E-4ADD-9BF6-FF90A423A2F4}";
inline constexpr const char* kApplicationInterfaceId = "{4AD605A1-AFBA-453D-AFE7-9C90881F4259}";
inline constexpr const char* kApplicationEventsId = "{2428641B-C4EF-4570-8B23-5C4C8E9C46D4}";
inline constexpr const char* kTypeLibraryId = "{DBC1A50B-0CE5-48F6-B1DF-DC92CC79077E}";

class Application : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint16 MousePointer READ mousePointer WRITE setMousePointer)
  Q_PROPERTY(bool Visible READ visible WRITE setVisible)

 public:
  Application();
  ~Application() override;

  quint32 identity() const { return m_identity.value(); }

  // Items 500 (QA reporting, 1 or 0), 7778 (the working command line) and 7781 (workspaces
  // on) give 0; any other item leaves retValue alone and gives -1.
  Q_INVOKABLE qint32 GetInternalData(qint32 DataItem, QVariant& retValue);
  Q_INVOKABLE qint32 GetInternalDataInt(qint32 DataItem, qint16& retValue);
  // Stores nothing: -1 for every item.
  Q_INVOKABLE qint32 SetInternalData(qint32 DataItem, QVariant& value);
  // The program folder with its separator.
  Q_INVOKABLE QString GetExePath();
  Q_INVOKABLE void ResetPanelBackGround(qint32& Panel);
  Q_INVOKABLE void WriteStatusLineEx(qint32 Panel, QString& TextToShow, qint32 BackColor, qint32 ForeColor);
  Q_INVOKABLE qint32 AssignBMPtoMacroItem(const QString& MacroName, const QString& BmpFileName);
  Q_INVOKABLE qint32 AssignHelpIDtoMacroItem(const QString& MacroName, qint32 HelpId);
  Q_INVOKABLE qint32 AssignHelpIDtoMacroItemEx(const QString& MacroName, qint32 HelpId, const QString& Caption);
  Q_INVOKABLE bool ShowMenu(const QString& v_strMenuID, bool v_blnVisible);
  Q_INVOKABLE bool EnableMenu(const QString& v_strMenuID, bool v_blnEnabled);
  Q_INVOKABLE bool CheckMenu(const QString& v_strMenuID, bool v_blnChecked);
  Q_INVOKABLE bool CheckMenuIsChecked(const QString& v_strMenuID);
  Q_INVOKABLE qint32 InsertMacroItemInMenuEx(const QString& MacroName, const QString& MacroItemCaption,
                                             const QString& InMenuTitleCaption,
                                             const QString& BeforeMenuItemCaption = QString(),
                                             const QString& Tag = QString(), bool bAfterSeparator = false);
  Q_INVOKABLE qx::com::ObjectRef GetToolBarExtensionTool(const QString& v_strExtensionGUID,
                                                         const QVariant& v_lngExtensionToolID);
  Q_INVOKABLE QString GetToolBarExtensionToolName(const QString& v_strExtensionGUID,
                                                  const QVariant& v_lngExtensionToolID);
  Q_INVOKABLE qint32 InsertMacroItemInMenu(const QString& MacroName, const QString& MacroItemCaption,
                                           const QString& InMenuTitleCaption,
                                           const QString& BeforeMenuItemCaption = QString());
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
  // Raises 1024 "qx not initialized" (source Application.CheckRunning): no engine runs here.
  Q_INVOKABLE qx::com::ObjectRef Interface(const QString& InterfaceName);
  Q_INVOKABLE void ShowWindowFrame(qint32& lShow);
  Q_INVOKABLE void WriteStatusLine(QString& TextToShow);
  qint16 mousePointer() const;
  void setMousePointer(qint16 pointer);
  // True once start-up has completed; False asks the main window's next tick to close.
  bool visible() const;
  void setVisible(bool visible);
  // base + 8211 (string 365 and the name) when no tool has the name; an existing tool: nothing.
  Q_INVOKABLE void ExecuteMenubyName(QString& strName);
  // The help command (173) for that help context.
  Q_INVOKABLE void InvokeQXHelp(qint32& lngHelpID);

 signals:
  // The main program's events, declared for clients that connect to them; only ShutDown is
  // raised (see above).
  void MainMenuUpdate();
  void ToolsMenuUpdate();
  void MethodMenuUpdate();
  void ReportsMenuUpdate();
  void EncyOpen();
  void EncyAboutToChange();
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
  void EditDefinitionPostOK(qint32 ddId);
  void EditDefinitionPostApply(qint32 ddId);
  void WorkspaceOpen(qint32 WorkspaceID);
  void WorkspaceBeforeOpen(qint32 WorkspaceID, bool& Cancel);
  void InsertBrowserMenuItem(const QString& MenuName);
  void UserBrowserMenuItem(const QString& MenuName);
  void Progress(qint32 Value);
  void InitProgress(qint32 Max);

 private:
  bool CheckRunning() const;

  qx::com::IdentityNumber m_identity;
  QString m_exePath;  // GetExePath's answer, kept after the first call
};

}  // namespace qx::main::reduced
