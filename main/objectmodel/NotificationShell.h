#pragma once
// What the Application event raisers and QXUI's notification members need of the main window,
// the main module and the neighbouring modules, which stand on floors above the object model
// or are not built yet. The shell fills this seam (main/shell/MainWindowNotificationShell.h,
// installed by the program's start-up); tests install a recording one.
//
// Until one is installed every member does nothing: no window to close and no refusal,
// DoNotSaveToolbar False, ReadSetting answers the default.
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

class NotificationShell {
 public:
  virtual ~NotificationShell() = default;

  // ---- main module
  // The main window's caption (product, encyclopedia, configuration context).
  virtual void UpdateMainCaption();
  // Asks every child window and pane to close (the docking system first records the special
  // panes when saveSpecialPanes); True when one refused.
  virtual bool CloseAllWindows(bool saveSpecialPanes, bool saveActivePane);
  virtual void CloseClassicExplorer();
  virtual void ClosePropertiesPane();
  virtual void CloseReferencedByPane();
  // The preview, referenced-by and detail panes cleared; the history pane loses its selection.
  virtual void ClearPanesForDeletedObject();
  virtual void RefreshAllBrowsers();
  virtual void UpdateTool10048State();
  // The main window's flag that the toolbar layout is not to be saved (bGetDoNotSaveToolbar).
  virtual bool DoNotSaveToolbar();
  // The detail pane's property editor (FDetail.RefreshPropertyEditor).
  virtual void RefreshPropertyEditor();
  // The views explorers release the encyclopedia (QXUI.FViewBrowserCloseEncy).
  virtual void ViewBrowsersCloseEncy();
  // The matrix browser opened again when the "User Interface" settings ask for it.
  virtual void ShowMatrixBrowserOnOpen();
  // The browsers' road (QXUI's browser members): the program's loaded forms in load order
  // (none by default); the selection and the referenced-by id the panes follow at the next
  // tick; the explorers opened (the encyclopedia open's panes) or closed.
  virtual QList<QWidget*> LoadedForms();
  virtual void SetPendingSelection(qint32 major, qint32 minor, qint32 id);
  virtual void SetPendingRefBy(qint32 id);
  virtual void ShowBrowserPanes();
  virtual void CloseExplorers();

  // ---- menu building and command handlers
  virtual void UpdateReadOnlyToolStates();
  virtual void UpdateSymbolStyleToolStates(bool encyclopediaOpen, const QString& bandName);
  virtual void BackupBand(const QString& bandName);
  virtual void ClearDrawMenuTools();
  virtual void ClearDrawMenuCache();
  virtual void UpdateWorkspaceTools();
  // Shows the tools marked as always shown and hides the others (keepMacroTools: leave macro
  // tools as they are); the symbol-style band set up on the main window's toolbar.
  virtual void HideBandTools(bool keepMacroTools);
  virtual void InitSymbolStyleBand();
  // The selection display of a symbol (de)selection; the zoom combo and the Modes menu.
  virtual void ShowObjectIdentifier(qint32 hDgm, qint32 hSym, qint32 symEvent);
  virtual void ShowZoomPercentage(qint32 hDgm);
  virtual void UpdateModesMenu();

  // ---- neighbouring modules
  // The settings library: an encyclopedia is open or not; a setting of the default settings
  // file (section given by its name), `defaultValue` when it has none.
  virtual void SetEncyOpenStatus(bool open);
  virtual QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue);
  // The metamodel's connection-tuple cache released.
  virtual void ReleaseConnTuplesCache();
  // The heat maps: their log line; the manager form closed.
  virtual void WriteHeatMapLog(const QString& text);
  virtual void CloseHeatMapManager();
  // The OSLC session: recent links and change-management menu loaded, or saved.
  virtual void LoadOSLCSession();
  virtual void SaveOSLCSession();
};

// The installed implementation, or the stand-in described above.
NotificationShell& notificationShell();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<NotificationShell> setNotificationShell(std::shared_ptr<NotificationShell> shell);

}  // namespace qx::main
