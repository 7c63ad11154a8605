#pragma once
// QXUI (ProgID qxmodeler.QXUI): the public, creatable class through which the engine, the
// editors, add-ins and the program's own modules reach the shell. It keeps no data: every
// object is interchangeable, and what its members change is the program's state (busy and
// hold flags in ProgramState).
//
// This part holds the engine's notifications: the shell brings its panes, menus and tools up to
// date and passes each notification on as an Application event (raised on gApplication, which
// fans it out to every client; ApplicationEvents.cpp). Without a main Application no event is
// raised, but the shell's own reaction runs. Events that hand control to client code are
// bracketed by the encyclopedia lock check (EncyLockCheck.h). The busy members (QXIsBusy,
// HoldBackUI, UnleashUI, bReadOnlyFlag), the definition-dialog notifications and the engine's
// service callbacks (CallbackBuildStdTypes, EditInternalReportExt) are here too.
//
// What the members need of the main window and of modules above the object model goes through
// NotificationShell.h. A step of the shell's own work that fails is logged and the member goes
// on, so that the event still reaches the clients.
#include "platform/com/Object.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qx::main {

// The busy codes of QXIsBusy (QXUI_QXISBUSY); 8 and every other value act like 0.
enum QXUI_QXISBUSY : qint32 {
  QXISBUSY_DELAYMENUSUNTILNEXTTIMER = 0,
  QXISBUSY_PROCESSINGDIAGRAMLOGIC = 1,
  QXISBUSY_DONEPROCESSINGDIAGRAMLOGIC = 2,
  QXISBUSY_PROCESSINGGENERICOPEN = 3,
  QXISBUSY_DONEPROCESSINGGENERICOPEN = 4,
  QXISBUSY_PROCESSINGDIAGRAMLOGIC2 = 5,
  QXISBUSY_DONEPROCESSINGDIAGRAMLOGIC2 = 6,
  QXISBUSY_PROCESSINGOBJMODELDGMOPEN = 7,
  QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN = 9,
  QXISBUSY_PROCESSINGOBJECTHISTORY = 10,
  QXISBUSY_DONEPROCESSINGOBJECTHISTORY = 11,
};

class QXUI : public qx::com::Object {
  Q_OBJECT

 public:
  QXUI();

  // ---- start-up, encyclopedia and workspace notifications
  Q_INVOKABLE void Startup() {}
  Q_INVOKABLE void ShutDown() {}
  // The clients may cancel (non-zero); otherwise every window is asked to close, and the
  // cancel value becomes -1 when one refused.
  Q_INVOKABLE void EncyAboutToChange(qint32& r_lngCancel);
  Q_INVOKABLE void EncyOpen();
  Q_INVOKABLE void EncyClose();
  // As EncyAboutToChange; when nothing refused, the Encyclopedia's caches start empty.
  Q_INVOKABLE void WorkspaceBeforeOpen(qint32& r_lngCancel);
  Q_INVOKABLE void WorkspaceOpen();

  // ---- diagram, symbol and definition notifications
  Q_INVOKABLE void DiagramOpen(qint32 hDgm);
  Q_INVOKABLE void DiagramSave();
  Q_INVOKABLE void DiagramClose(qint32 hDgm);
  Q_INVOKABLE void DiagramViewChanged(qint32 hDgm);
  Q_INVOKABLE void SymbolEvent(qint32 hDgm, qint32 hSym, qint32 hSymOther, qint32 SymEvent, qint32 lData);
  Q_INVOKABLE void DefinitionOpen(qint32) {}
  Q_INVOKABLE void DefinitionSave(qint32) {}
  Q_INVOKABLE void DefinitionClose(qint32) {}
  // The new audit id as text (the engine's address 0 or no text: the empty text). The first
  // notification of a run raises no event.
  Q_INVOKABLE void AuditIDChanged(const QVariant& lpszNewAuditID);

  // ---- menus, progress and busy phases
  Q_INVOKABLE void LoadMainMenu();
  Q_INVOKABLE void LoadToolsMenu();
  Q_INVOKABLE void LoadMethodMenu();
  Q_INVOKABLE void LoadReportsMenu();
  // 22: Progress with lValue; 23: InitProgress from lFlags to lValue; other codes ignored.
  Q_INVOKABLE void QXEvent(qint32 lEvent, qint32 lFlags, qint32 lValue);
  // Applies a QXUI_QXISBUSY code to the busy flags; always 0.
  Q_INVOKABLE qint32 QXIsBusy(qint32 uFlags);
  Q_INVOKABLE qint32 bReadOnlyFlag();
  // Set or clear the command-busy and menu-hold flags; no nesting.
  Q_INVOKABLE void HoldBackUI();
  Q_INVOKABLE void UnleashUI();
  // One pass of the message loop.
  Q_INVOKABLE void VBYield();
  Q_INVOKABLE void RestoreLogForms() {}
  Q_INVOKABLE void KeyDown(qint16&, qint16&) {}
  Q_INVOKABLE void KeyUp(qint16&, qint16&) {}

  // ---- definition dialogs and engine service callbacks
  // Nothing before the main Application exists; else the event, the property editor, the
  // services engine's PostEditNotify1 to 3 and its member of the same name, in this order.
  Q_INVOKABLE void EditDefinitionPostOK(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  Q_INVOKABLE void EditDefinitionPostApply(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  // One standard type appended to the open encyclopedia's metamodel (91 while none is open).
  Q_INVOKABLE void CallbackBuildStdTypes(qint32 iFieldId, const QString& lpName, const QString& lpLegend,
                                         const QString& lpNameStub, const QVariant& cType, qint32 iLength,
                                         qint32 iDecimals, qint32 wSource, const QString& lpSource,
                                         qint32 wAppliesTo);
  // Forwarded to the services engine, made first when there is none.
  Q_INVOKABLE qint32 EditInternalReportExt(qint32 lType, qint32 lCallType, qint32 ddId,
                                           const QString& strCurrentValue, QString& strNewValue, qint32 wNewValue);

  // ---- Vox editors
  // Opens the Vox editor window of a diagram: 0 when it opened (its window handle in hWnd),
  // non-zero when it did not. The close closes that window, when one is open.
  Q_INVOKABLE qint32 OpenExternalDiagram(const QString& TypeName, const QString& Name, qint32 ddId, bool ReadOnly,
                                         qint32& hWnd);
  Q_INVOKABLE void CloseExternalDiagram(qint32 ddId);

  // ---- browsers (QXUIBrowsers.cpp)
  // The loaded forms are walked in load order: FBrowse gets the member of the same name,
  // FViewBrowser AutoRefreshViewBrowser (no key), and a generic window (FGeneric, FGenericMDI)
  // whose ctlUser is a QXBrowser has the member of the same name called on that control. An
  // error of one browser ends the walk and reaches the caller. The object changes first ask
  // the auto-refresh question (AskAutoRefreshOnce); AdjustForNewObject does nothing while an
  // encyclopedia is being opened (gOpeningEncyclopedia).
  // The panes follow the selection, and the referenced-by pane that id, at the next tick.
  Q_INVOKABLE void UpdateSelection(qint32 v_lngMajor, qint32 v_lngMinor, qint32 v_lngID);
  Q_INVOKABLE void UpdateRefBy(qint32 v_lngID);
  Q_INVOKABLE void AdjustForDeletedObject(qint32& KeyOfDeletedObject);
  // The preview, referenced-by and detail panes cleared when the id is the selection's.
  Q_INVOKABLE void AdjustForDeletedObjectDDID(qint32 DDIDOfDeletedObject);
  Q_INVOKABLE void AdjustForRekeyedObject(qint32& OldKeyOfObject, qint32& NewKeyOfObject);
  Q_INVOKABLE void AdjustForNewObject(qint32& KeyOfNewObject);
  // FBrowse and the QXBrowser controls only; no question.
  Q_INVOKABLE void OpenCloseNode(qint32 ControlBlock, qint32 LineagePtr, qint32 OpenNode);
  // BrowserCloseUnlockEncy on every FBrowse, FViewBrowser and QXBrowser control; the second
  // on every FViewBrowser only.
  Q_INVOKABLE void BrowserCloseEncy();
  Q_INVOKABLE void FViewBrowserCloseEncy();
  Q_INVOKABLE void RefreshBrowser();
  // RefreshDetails on every FBrowse.
  Q_INVOKABLE void RefreshDetails();
  // 1 when an explorer is open or wanted, else 0 (before anything changes); then 1 shows the
  // explorers, 0 closes them, other values change nothing.
  Q_INVOKABLE qint32 ShowBrowser(qint32 lDoWhat);
  Q_INVOKABLE qint32 ShowNewBrowser(qint32 bShow);
  // ---- the engine's menus (QXUIMenus.cpp): each change is mirrored on the command bars
  // (main/menus/MenuCallbacks.h). lpszNewItem is the item text (anything else: none). With
  // -menutest insert, append, remove and delete change nothing and answer 0.
  Q_INVOKABLE qint32 InsertMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem,
                                    const QVariant& lpszNewItem);
  Q_INVOKABLE qint32 AppendMenuProc(qint32 hMenu, qint32 uFlags, qint32 uIDNewItem, const QVariant& lpszNewItem);
  Q_INVOKABLE qint32 ModifyMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem,
                                    const QVariant& lpszNewItem);
  Q_INVOKABLE qint32 RemoveMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
  Q_INVOKABLE qint32 DeleteMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
  Q_INVOKABLE qint32 CheckMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
  Q_INVOKABLE qint32 EnableMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags);
  // Any non-zero (or True) bShow shows.
  Q_INVOKABLE qint32 ShowMenuProc(qint32 hMenu, qint32 uPosition, const QVariant& bShow);
  // The whole main menu mirrored again; MainMenuUpdate, ToolsMenuUpdate, MethodMenuUpdate and
  // ReportsMenuUpdate raised once each, in this order (none without the main Application).
  Q_INVOKABLE void SynchronizeMainMenu();
  // -1 when the context band was shown as a popup, else 0; x, y and flags are not used.
  Q_INVOKABLE qint32 ShowContextMenuProc(const QString& lpszPopupName, qint32 lngX, qint32 lngY, qint32 lFlags);
  // The draw menu of a diagram type kept by the shell and handed back (main/menus/DrawMenuCache.h),
  // for the mode stored for the type.
  Q_INVOKABLE bool StoreDrawMenuForDiagram(qint32 v_lngType, qint32 hMenu, qint32 lpstrXml);
  Q_INVOKABLE bool RestoreDrawMenuForDiagram(qint32 v_lngType, qint32& r_hMenu, qint32& r_lpstrXML);

  // ---- the line-type picker (QXUIPicker.cpp)
  // The picker in mode 0 (no symbols described).
  Q_INVOKABLE void HelpMePickALineType();
  // Describes the selected symbols of the active diagram as the mode says, shows the picker of
  // the dialog component and runs the engine's draw command of the chosen line type. Nothing
  // without an active diagram; a cancel or symTypeNum 0 runs nothing; any failure after the
  // status text is shown ends it silently with the default pointer.
  Q_INVOKABLE void HelpMePickALineType2(qint16 v_iMode);
  // The type names of the last two selected symbols: the earlier in strType1, the last in
  // strType2; with one selected, its name in strType1 and "" in strType2.
  Q_INVOKABLE void HelpMePickALineType_GetSelTypes(QString& strType1, QString& strType2);
  // The picker's request text for a mode and the symbol attributes (name, type name) in
  // order; attribute values are escaped, so no type name can break the XML.
  static QString LineTypeRequest(qint32 mainWindow, qint32 mode2, const QList<QPair<QString, QString>>& attributes);

 private:
  // Asks the user once whether the browsers are to refresh themselves (FAutoRefreshOpt) while
  // a browser is open, the engine's switch is off and the setting holds no answer ("Y"/"N");
  // the answer is stored and handed to the engine. Nothing in the quiet mode.
  void AskAutoRefreshOnce();

  // True once start-up has finished; else raises 1024 ("QXUI.CheckRunning").
  bool CheckRunning();
};

}  // namespace qx::main
