#pragma once
// QXUI (ProgID qxmodeler.QXUI): the public, creatable class through which the engine, the
// editors, add-ins and the program's own modules reach the shell. It keeps no data: every
// object is interchangeable, and what its members change is the program's state (busy and
// hold flags in ProgramState and ObjectModelState).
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

#include <functional>

class QWidget;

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
  Q_INVOKABLE virtual qint32 QXIsBusy(qint32 uFlags);
  Q_INVOKABLE qint32 bReadOnlyFlag();
  // Set or clear the command-busy and menu-hold flags; no nesting.
  Q_INVOKABLE void HoldBackUI();
  Q_INVOKABLE void UnleashUI();
  // One pass of the message loop.
  Q_INVOKABLE void VBYield();
  Q_INVOKABLE void RestoreLogForms() {}
  // A line of the engine's components for the program log (WriteLog).
  Q_INVOKABLE void WriteLog(const QString& Message);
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
  Q_INVOKABLE virtual qint32 EditInternalReportExt(qint32 lType, qint32 lCallType, qint32 ddId,
                                                   const QString& strCurrentValue, QString& strNewValue,
                                                   qint32 wNewValue);

  // ---- Vox editors (QXUIDiagramWindows.cpp)
  // Opens the external diagram window of a diagram (FGenericMDI tagged "VOX" + id, titled
  // "name (type name)" with the read-only mark 43674 when read-only) hosting the Vox editors
  // control, which opens the diagram in the Application's Encyclopedia; its window handle goes
  // to hWnd at once. 0: opened, already open (focused; hWnd unchanged) or an object-model
  // diagram open is under way (code 7, nothing opened); 1: no main Application; 2: the title
  // failed; 3: the window failed; 4: no editor control (the window is removed and the error
  // shown with string 446; with -novox the window stays, without a control).
  Q_INVOKABLE qint32 OpenExternalDiagram(const QString& TypeName, const QString& Name, qint32 ddId, bool ReadOnly,
                                         qint32& hWnd);
  // Closes that window through the main window: True when it is gone, False when there was
  // none or its close was refused (it then has the focus).
  Q_INVOKABLE bool CloseExternalDiagram(qint32 ddId);
  // The title of an external diagram window.
  static QString ExternalDiagramTitle(const QString& typeName, const QString& name, bool readOnly);

  // ---- the active diagram window and the external diagram windows (QXUIDiagramWindows.cpp)
  // A window's diagram handle: a native diagram window's control handle, an external diagram
  // window's (FGenericMDI tagged "VOX" + id) own handle, 0 for any other form.
  // The main window's active diagram form, else its active MDI child; 0 when none or on an error.
  Q_INVOKABLE virtual qint32 GetActiveDiagramWindow();
  // The visible native diagram window whose control has the handle, or the visible FGenericMDI
  // of that handle, focused and made the active diagram form; then as GetActiveDiagramWindow.
  // 0 at once for 0 or a handle without a parent window.
  Q_INVOKABLE virtual qint32 SetActiveDiagramWindow(qint32 lngHWndDgm);
  // The window handle of the external diagram window of the id, 0 when none.
  Q_INVOKABLE qint32 FindExternalDiagramByID(qint32 v_lngDDID);
  // Every external diagram window closed, last loaded first (a tag "VOX12x" counts as id 12);
  // False when one refused (it keeps the focus) or on an error.
  Q_INVOKABLE bool CloseAllExternalDiagrams();

  // ---- generic windows hosting a control made by ProgID (QXUIGeneric.cpp)
  // A new window titled strFormTitle hosting a new control of the ProgID under the name
  // "QXAddinControl"; the result is the control's object. Dock state 32 (and the start-up
  // browser, whatever is passed) makes an MDI child; any other a docked pane (1, 2, 4, 8 at that
  // side, else floating) of the pane type GenericPaneType gives. Nothing, and no new window, when
  // a generic window of that title exists (it is brought forward; group type 4 skips the check)
  // or the ProgID is empty (the loaded window stays hidden). A control that cannot be made
  // leaves no window and raises its error number with source "QXUI.ShowGeneric" and string 388
  // naming the ProgID. The generic-open busy mark (code 3) is set while it works and cleared on
  // every way out.
  Q_INVOKABLE qx::com::ObjectRef ShowGenericEx(const QString& strFormTitle, const QString& strProgIDUserControl,
                                               qint32 enuDockState, bool blnAttachToPrevious = true,
                                               qint32 lngGroupType = 0);
  // Floating, attached to the previous pane, group type 100 (pane type 5100 for other ProgIDs).
  Q_INVOKABLE qx::com::ObjectRef ShowGeneric(QString& strFormTitle, QString& strProgIDUserControl);
  // The pane type of a docked generic window: the known controls' own types, else the group
  // type + 5000 (at most 19999) or, for a group type of 0 or less, 100.
  static qint32 GenericPaneType(const QString& progId, qint32 groupType);

  // ---- browser collections (QXUICollections.cpp)
  // The engine library's additional collections: Start, then Diagram and Definition calls, then
  // End; False when the library refuses. Start's two texts come back as the library left them.
  Q_INVOKABLE bool BrowserAdditionalCollectionStart(QString& strName, QString& strSmallName, bool bModelBased,
                                                    bool bPackageBased, qint32 lngCollectionID);
  Q_INVOKABLE bool BrowserAdditionalCollectionDiagram(qint32 lngType, bool bKey);
  Q_INVOKABLE bool BrowserAdditionalCollectionDefinition(qint32 lngType, bool bKey);
  Q_INVOKABLE bool BrowserAdditionalCollectionEnd(qint32 lngCollectionID);
  Q_INVOKABLE bool BrowserAdditionalCollectionDestroy(qint32 lngCollectionID);
  Q_INVOKABLE qint32 BrowserAdditionalCollectionFreeIndex(qint32 lngCollectionID);
  // The number of main collections (the first index the library does not know).
  Q_INVOKABLE qint32 BrowserGetNextMainCollectionId();
  // A floating pane (type 5) titled strFormTitle with a browser control (QXModeler.qxbrowser)
  // initialised with the collection; width and height in twips, at least 1000 each (left and
  // top are not used). Nothing when a generic window of that title exists (it is brought
  // forward) or the library is not ready; a window that cannot be built is removed and raises
  // its error number with source "QXUI.BrowseShowCollection" and string 389 naming the id.
  Q_INVOKABLE void BrowserShowCollection(qint32 lngCollectionID, QString& strFormTitle, qint32 lngLeft,
                                         qint32 lngTop, qint32 lngWidth, qint32 lngHeight);

  // ---- matrix windows (QXUIMatrix.cpp)
  // A matrix window (FGenericMDI tagged string 55908 + the matrix id) hosting the matrix grid,
  // which loads the document (read-only when the workspace is or gOpenReadOnly is set); the
  // result is the grid's object. Nothing when the matrix is shown already (that window is
  // activated), when the grid ends with code 12 (the window is closed silently) or fails (the
  // window is closed and string 386 shown with the grid's text). The busy mark, the timer hold,
  // the pointer and status panel 1 are restored on every way out.
  Q_INVOKABLE virtual qx::com::ObjectRef ShowMatrix(const QString& v_strMatrixLoadXML);
  // The matrix id of the document (QXMatrix: QXMatrixID; QXFile: QXMatrixDDID, else QXFileID)
  // into r_strMatrixID, and True when a window shows that matrix (it is activated).
  Q_INVOKABLE bool MatrixFormAlreadyDisplayed(const QString& v_strMatrixLoadXML, QString& r_strMatrixID);
  // Does nothing; -1.
  Q_INVOKABLE qint32 ExecuteMatrix(const QVariant& lpszCSVFName, const QVariant& CSVLineNumber);

  // ---- menu tools, the status line and the diagram-window callbacks (QXUITools.cpp)
  // The engine hands text as the address of a C string; here it arrives as text (anything else:
  // none). A tool "QXIDM_<uID>" with the engine's bitmap (a picture handle or object); always 0.
  Q_INVOKABLE qint32 CreateMenuTool(const QVariant& lpszMenuEntry, const QVariant& lpszToolTip, qint32 uID,
                                    const QVariant& hBitmap, qint32 hPalette);
  // The same with the icon-set picture uIDClone + 1000; without one, the image of the tool
  // "QXIDM_<uIDClone>", and when there is no such tool Style 1. Always 0.
  Q_INVOKABLE qint32 CreateMenuToolCloneBitmap(const QVariant& lpszMenuEntry, const QVariant& lpszToolTip,
                                               qint32 uID, qint32 uIDClone);
  // The pending tool states applied at once.
  Q_INVOKABLE void RedrawMenuNow();
  // An engine command that no menu of the engine carries (a tool of the bars only) may be on
  // or off otherwise than before, or checked (non-zero) or not: its tool asks the engine again
  // and follows at the next tick, as the tools of the engine's menu items follow them.
  Q_INVOKABLE void CommandStateChanged(qint32 command, qint32 checked);
  // Records whether the Draw toolbox band is wanted; once the draw bands exist the band follows.
  Q_INVOKABLE void ShowToolbox(qint32 bShow);
  Q_INVOKABLE void SetStatusText(qint32 lPanel, const QVariant& lpszText);
  Q_INVOKABLE void SetStatusTextEx(qint32 lPanel, const QVariant& lpszText, qint32 BackColor, qint32 ForeColor);
  Q_INVOKABLE void ResetPanelColor(qint32 lPanel);
  Q_INVOKABLE void SetPanelState(qint32 lPanel, qint32 bShow);
  // The status line's cancel state: bCancel as a Boolean (Empty: False); read back as 1 or 0.
  Q_INVOKABLE qint32 SetCancelState(const QVariant& bCancel);
  Q_INVOKABLE qint32 GetCancelState();
  // The engine's diagram-window callbacks, answers unchanged.
  Q_INVOKABLE qint32 CreateDiagramWindow(qint32& hWndDgm, qint32 lDgmType, qint32 uFlags);
  Q_INVOKABLE qint32 ActivateDiagramWindow(qint32 hWndDgm);

  // ---- macros and miscellaneous services (QXUIMacros.cpp)
  // Macro names are "project.module.procedure"; the macro host knows them as "MAC_" + name.
  // ValidateMacro: the host's QXUI_VLDMAC code, -1 when the check fails.
  Q_INVOKABLE qint32 ValidateMacro(const QString& sMacroName);
  // 0 when the macro ran, -1 otherwise; an empty sArgument runs it without an argument.
  Q_INVOKABLE qint32 ExecuteMacro(const QString& sFullMacroName, const QString& sArgument);
  // Arguments handed on as they are (missing, one value, an array the macro may change).
  Q_INVOKABLE virtual qint32 ExecuteMacroEx(const QString& sFullMacroName, QVariant& Arguments);
  // 0 when the project is loaded, -1 when not or when the question fails.
  Q_INVOKABLE qint32 IsMacroProjectLoaded(const QString& sMacroProjectName);
  // RunSymbolMacro when both texts are given: 0 done (or nothing to run), -1 failed.
  Q_INVOKABLE qint32 ExecuteSymMacro(const QString& sDgm, const QString& sArgument);
  // The main module's open of an encyclopedia (override flags used as passed): 0 opened, -1 not.
  Q_INVOKABLE qint32 ShowOpenEncy(const QString& Path, bool bCreatable, bool bForceAutoCreate,
                                  qint32 lngForceEncyTypeTo, qint32 lngOverrideFlags);
  // The open Encyclopedia's conversions: -1 when it succeeded, 0 otherwise.
  Q_INVOKABLE qint32 RunOptimizedZWReaderConversion();
  Q_INVOKABLE qint32 RunOracleEntityXmlConversion();
  Q_INVOKABLE void ShowOSLCHover(qint32 hDgm, qint32 hSym, qint32 XPos, qint32 YPos);
  // Nothing while a context menu is open.
  Q_INVOKABLE void ShowOSLCHoverForIdentifer(qint32 hIdentifer, qint32 XPos, qint32 YPos);
  Q_INVOKABLE void CreateRecentOSLCMenuTitleAtIndex(qint32 nDiagramContext, qint32 nIndex);
  // Every visible output window (frmDisplay) closed with its pane; hidden ones stay loaded.
  Q_INVOKABLE void CloseAllVisibleDisplayWindows();
  // Non-zero starts a pause of the timing facility, 0 ends it.
  Q_INVOKABLE void PauseTimer(qint32 bPause);
  Q_INVOKABLE qint32 QXCreateEditDefinition(qint32& lType, QString& sName);
  Q_INVOKABLE qint32 QXCreateEditDefinitionInstance(qint32 v_lType, const QString& v_sName,
                                                    qint32 v_l_ddidOrigin);
  // Served for WorkspaceOpen: the matrix browser's macro (string 55912) runs when the setting
  // ShowMatrixBrowser of "User Interface" is exactly "T".
  void ShowMatrixBrowserOnOpen();

  // ---- the main module's services (QXUIServices.cpp)
  Q_INVOKABLE bool QXDeleteEntity(qint32& lClass, qint32& lType, qint32& lddId, QString& sName, qint32& lFlags);
  // The referenced-by pane follows the id; opened when it is closed. Title and flag unused.
  Q_INVOKABLE virtual void ShowBrowserReferencedBy(qint32 v_lngDDID, const QString& v_strFormTitle,
                                                   bool v_blnAllowOpen);
  Q_INVOKABLE void ApplyBrowserTabOverridesIfAny(const QString& Path);
  // The views explorer waiting for the focus (gExplorerFocusWindow) gets it, once.
  Q_INVOKABLE QVariant ForceFocusOnExplorer();
  // The item selected last in the explorer or a diagram (its id; 0 when none), for the engine's
  // commands on an item.
  Q_INVOKABLE qint32 SelectedExplorerItem();
  // Shows the explorer and selects the item in its tree; false when no explorer tree holds it.
  Q_INVOKABLE bool LocateInExplorer(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID);
  Q_INVOKABLE void GetWorkspacePathAsString(qint32 v_WID, QString& strRet);
  // The first views explorer's node image; 0 with none open or on an error.
  Q_INVOKABLE qint32 GetNodeImage(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID, const QString& sBitMapKey,
                                  bool booPureMajorMinor);

  // ---- object history and merge (QXUIHistory.cpp)
  Q_INVOKABLE void ShowHistory();
  // "Not possible during merge mode." while the pane merges; else the pane's Update(filter).
  Q_INVOKABLE void UpdateHistory(const QString& v_strFilter);
  // The pane's MergeInit2 with the five values in order (the main window's merge command).
  Q_INVOKABLE virtual void InitMerge(qint32 first, qint32 second, const QString& text, bool flag, qint16 number);

  // ---- the engine's Tools commands the shell carries out (QXUIToolsCommands.cpp)
  // The object-history pane opened (or brought forward) on the history of that item.
  Q_INVOKABLE void ShowItemHistory(qint32 ddId);
  // Heat Maps: the heat-map manager opened, or closed while it is open.
  Q_INVOKABLE void ToggleHeatMaps();
  // One of the lifecycle-link routines of the shell's link facade, by name (only those); false
  // for any other name.
  Q_INVOKABLE bool RunLifecycleLinkRoutine(const QString& routine);

  // ---- property comparison and pictures (QXUIPictures.cpp)
  Q_INVOKABLE qint32 ShowPropertyComparisonAcrossWorkspaces(const QString& v_strCaption, qint32 v_lngCompareWsId,
                                                            const QString& v_strCompareGUID,
                                                            qint32 v_lngCompareVersion, qint32 v_lngWithWsId,
                                                            const QString& v_strWithGUID, qint32 v_lngWithVersion);
  Q_INVOKABLE qint32 ShowPropertyComparisonAcrossWorkspaces2(const QString& v_strCaption, qint32 v_lngCompareWsId,
                                                             const QString& v_strCompareGUID,
                                                             qint32 v_lngCompareVersion, qint32 v_lngWithWsId,
                                                             const QString& v_strWithGUID, qint32 v_lngWithVersion,
                                                             qint32 v_lngOptions);
  Q_INVOKABLE qint32 ShowProperties(const QString& v_strCaption, qint32 v_lngWsId, const QString& v_strGUID,
                                    qint32 v_lngVersion, qint32 v_lngOptions);
  // In the open preview pane: a disk path as it is, a repository file exported into a private
  // temporary folder, shown, and removed with that folder.
  Q_INVOKABLE void ShowPicture(const QString& v_strFilename, const QString& v_strCaption);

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
  // The mode chosen in the Modes band (its combo's text), which the engine puts the current
  // diagram into when it hears DiagramModeChanged; empty without the band.
  Q_INVOKABLE QString GetSelectedModeText();

  // ---- the line-type picker (QXUIPicker.cpp)
  // The picker in mode 0 (no symbols described).
  Q_INVOKABLE void HelpMePickALineType();
  // Describes the selected symbols of the active diagram as the mode says, shows the picker of
  // the dialog component and runs the engine's draw command of the chosen line type. Nothing
  // without an active diagram; a cancel or symTypeNum 0 runs nothing; any failure after the
  // status text is shown ends it silently with the default pointer.
  Q_INVOKABLE virtual void HelpMePickALineType2(qint16 v_iMode);
  // The type names of the last two selected symbols: the earlier in strType1, the last in
  // strType2; with one selected, its name in strType1 and "" in strType2.
  Q_INVOKABLE void HelpMePickALineType_GetSelTypes(QString& strType1, QString& strType2);
  // The picker's request text for a mode and the symbol attributes (name, type name) in
  // order; attribute values are escaped, so no type name can break the XML.
  static QString LineTypeRequest(qint32 mainWindow, qint32 mode2, const QList<QPair<QString, QString>>& attributes);

  // ---- the engine's find, link and address commands (QXUIFind.cpp)
  // Opens an item's address with the desktop's handler: 0 opened, 1 not an address the program
  // opens (only http, https and mailto addresses and existing files), 2 the desktop did not.
  Q_INVOKABLE qint32 OpenItemAddress(const QString& target);
  // The desktop's mail composer with a message (the texts percent-encoded): 0, or 2 when no
  // mail program took it.
  Q_INVOKABLE qint32 ComposeMail(const QString& address, const QString& subject, const QString& body);
  // The search box's last search ("" before the first).
  Q_INVOKABLE QString LastSearchText();
  // The items (lines "id,class,type,name") written as one classes XML file at path: 0, or
  // 1 when the export failed.
  Q_INVOKABLE qint32 ExportDefinitionsXml(const QString& items, const QString& path);

 private:
  // Asks the user once whether the browsers are to refresh themselves (FAutoRefreshOpt) while
  // a browser is open, the engine's switch is off and the setting holds no answer ("Y"/"N");
  // the answer is stored and handed to the engine. Nothing in the quiet mode.
  void AskAutoRefreshOnce();

  // True once start-up has finished; else raises 1024 ("QXUI.CheckRunning").
  bool CheckRunning();

  // The history pane, found or made and docked; null when an existing one cannot be found.
  QWidget* GetObjectHistoryPane();
};

// The program's own QXUI for its modules: a new object at each call, as a client's
// CreateObject("qxmodeler.QXUI") makes one (the ProgID stays for the clients). The object model
// also hands it to the floors below through their seams (InstallQXUISeams). A test installs a factory
// of its own (a subclass that records the members it overrides); null puts the real class back,
// and so does resetProgramState. Returns the factory installed before.
using QXUIFactory = std::function<qx::com::Ptr<QXUI>()>;
qx::com::Ptr<QXUI> newQXUI();
QXUIFactory setQXUIFactory(QXUIFactory factory);

// The program's QXUI (newQXUI) as the seams of the floors below that reach it: the engine's busy
// notifications (main/imf/ImfBusyCalls.h), the symbol macros (main/macros/SymbolMacroCalls.h),
// the matrix windows (main/infrastructure/MatrixWindowCalls.h), the active diagram window
// (main/commands/DiagramWindowCalls.h) and the report editor (main/commands/ReportEditorCalls.h).
// Part of InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallQXUISeams();

}  // namespace qx::main
