#pragma once
// The command bars' program-wide state: the explorer start values, the flags of the pending
// tool updates, the docking panes' forms and flags, what the toolbar's notifications record
// for the menu module, the colour table and the tool check. One instance per process, reached
// through commandBarsState(); it is put back to empty with the program state
// (resetProgramState).
#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QWidget;

namespace qx::main {

class MissingToolChecker;

struct CommandBarsState {
  // ---- start values that start-up gives to the explorers
  bool gShowExplorerSetting = false;
  bool gShowExplorer = false;

  // ---- pending tool updates: the tools' states are stale, an update runs
  bool gMenusDirty = false;
  bool gMenuUpdateBusy = false;

  // ---- docking panes and status bar (QXDockSystem.h, QXStatusBar.h): the pane forms and the
  // flags the pane openers set and the docking system clears when their panes close
  bool gCancelRequested = false;            // the user asked to cancel the running engine operation
  QPointer<QWidget> gLastActivatedForm;     // the form activated last (child window or pane)
  bool gShowClassicExplorerSetting = false; // "ShowClassicExplorer" as read on restore
  bool gShowClassicExplorer = false;        // the classic explorer is wanted
  bool gClassicExplorerLoaded = false;      // its form is loaded
  QPointer<QWidget> gClassicExplorerForm;   // its FBrowse form, while its pane is open
  // The open views-explorer forms (FViewBrowser), key: window handle followed by "hWnd".
  qx::com::Ptr<qx::com::Collection> gViewsExplorers = qx::com::makePtr<qx::com::Collection>();
  bool gPropertiesPaneOpen = false;      // pane type 1
  bool gReferencedByPaneOpen = false;    // pane type 14
  bool gObjectHistoryPaneOpen = false;   // pane type 11
  bool bDVMOpen = false;                 // the heat-map host pane (type 12) is open
  bool g_bHMPaneHide = false;            // the heat-map host pane is being hidden (auto-hide)
  QPointer<QWidget> g_frmHMHost;         // the heat-map host form frmHMHost

  // ---- command bars (QXToolbar.h): what the toolbar's notifications record for the menu
  // module, and the colour table of the colour pickers and the colour commands
  QString gCurrentMenuPopupName;   // outermost shell pop-up above the control selected last
  QString gExecutedMenuPopupName;  // gCurrentMenuPopupName at the last execution
  QString gExecutedToolName;       // tool name of the control executed last
  // Fifteen colours (red + 256 x green + 65536 x blue), filled by the first toolbar load.
  std::array<qint32, 15> gColorTable{};

  // ---- tool check (MissingToolChecker.h)
  std::shared_ptr<MissingToolChecker> gToolChecker;  // the tool check of this run; none while it is off
};

// The one instance.
CommandBarsState& commandBarsState();

}  // namespace qx::main
