#pragma once
// What the main window calls in the parts of the program around it: the main module (tool
// states of the open encyclopedia, closing the child windows, the end routine), the menu
// building and the command handlers (tool states, draw menus, the combos of the command bars,
// popup refresh), the automation layer (the main Application's ShutDown event, the menu events
// to automation clients) and the browser panes (the referenced-by pane). Each owner installs
// its implementation at start-up (setMainWindowServices); tests install a recording one.
//
// Until one is installed: the pending tool updates are applied by the menu building's own pass
// (PendingToolUpdates.h); the other tool-state, draw-menu, combo and refresh calls and the
// tick's selection, explorer, properties-pane and drop steps and the clearing of the preview
// and detail panes, the timed open and the heat-map log do nothing, and there is no new-object
// dialog and no heat-map manager (the command bars keep
// the states and entries the toolbar file gave them), CloseAllWindows asks
// no window and reports no refusal, RaiseShutDown and the menu notifications reach no client, and
// EndMain leaves the application's event loop.
#include <QtGlobal>

class QObject;
class QString;

#include <memory>

namespace qx::main {

class QXToolbar;
class QXToolbarBand;

class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;

  // ---- main module
  // Enables or disables the tools that depend on the open encyclopedia.
  virtual void UpdateEncyclopediaToolStates();
  // Has the docking system save the special panes first (saveSpecialPanes; saveActivePane goes
  // to its SaveSpecialPanesState), then asks every child window and pane to close; True when
  // one refused.
  virtual bool CloseAllWindows(bool saveSpecialPanes, bool saveActivePane);
  // The end routine: settings written, objects released, the process ended. In the program it
  // does not return.
  virtual void EndMain();

  // ---- menu building
  // The enabled and visible states of the standard tools.
  virtual void SetInitialToolStates(bool diagramActive);
  // Applies the pending update flags of every tool.
  virtual void ApplyPendingToolUpdates();
  // Removes the tools of the draw menus from the command bars; destroys the cached draw menus;
  // puts the draw bands back to their saved state (only when they were built).
  virtual void ClearDrawMenuTools();
  virtual void ClearDrawMenuCache();
  virtual void ResetDrawMenus();

  // ---- command handlers
  // Shows the tools marked as always shown and hides the others, in every band but the main
  // menu (keepMacroTools: leave the macro tools as they are).
  virtual void HideBandTools(bool keepMacroTools);
  // The font-size, zoom, named-style and font combos and the search tools.
  virtual void FillFontSizeCombo(QXToolbar* toolbar);
  virtual void FillZoomCombo(QXToolbar* toolbar);
  virtual void FillNamedStyleCombo(QXToolbar* toolbar);
  virtual void FillFontCombo(QXToolbar* toolbar);
  virtual void InitSearchTools(QXToolbar* toolbar);
  // Brings the enabled states of a popup band's tools up to date just before it opens.
  virtual qint16 RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst);

  // ---- automation layer
  // The main Application raises ShutDown to every automation client.
  virtual void RaiseShutDown();
  // The QXUI object's menu notifications (the main window makes one at the end of start-up and
  // calls the three in this order): the menu-update events reach the automation clients.
  virtual void LoadMainMenu();
  virtual void LoadToolsMenu();
  virtual void LoadReportsMenu();

  // ---- browser panes
  // Unloads the referenced-by pane form.
  virtual void UnloadReferencedByPane();

  // ---- what the periodic tick carries out for the main module (the selection refresh and the
  // explorers and properties pane) and for the drop handling
  // The pending selection: refreshes the preview, history and properties panes; marks one
  // (SetSelectionPending) for the next refresh.
  virtual void ProcessPendingSelection();
  virtual void SetSelectionPending();
  // The pending referenced-by refresh.
  virtual void ProcessPendingRefBy();
  // Opens the classic explorer, a views explorer (0: the first closed one or a new one), the
  // properties pane; selects the properties pane; closes both explorers.
  virtual void OpenClassicExplorer(qint32 hwnd);
  virtual void OpenViewsExplorer(qint32 hwnd);
  virtual void OpenPropertiesPane();
  virtual void SelectPropertiesPane();
  virtual void CloseExplorers();
  // Opens the items a drop left behind; nothing when none are pending.
  virtual void ProcessPendingDrop();
  // The preview pane cleared; the detail pane cleared showing a text (the last diagram window
  // closed).
  virtual void ClearPreviewPane();
  virtual void ClearDetail(const QString& text);
  // The main module's timed open of a new item (kind, type, name).
  virtual void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name);
  // The browser panes' new-object dialog, an FNewRequested; null when there is none. The caller
  // deletes it.
  virtual QObject* CreateNewRequestedDialog();
  // The heat maps: their log, and the manager form frmHMMgr, a HeatMapManagerPane
  // (PaneInterfaces.h; null when not loaded).
  virtual void WriteHeatMapLog(const QString& text);
  virtual QObject* HeatMapManager();
};

// The installed implementation, or the stand-in described above when none is installed.
MainWindowServices& mainWindowServices();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<MainWindowServices> setMainWindowServices(std::shared_ptr<MainWindowServices> services);

}  // namespace qx::main
