#pragma once
// The heat-map manager as a pane of the main window: its state shared by the host, the manager
// and the activity pane, and the routines that load it, bring it forward and close it. The
// host (frmHMHost) is docked in a pane of type 12 of the main window's docking system, titled
// with string 547; bDVMOpen is set while it is loaded.
#include "main/heatmaps/frmActivity.h"
#include "main/heatmaps/frmHMMgr.h"

#include <QPointer>
#include <QString>

namespace qx::main::heatmaps {

struct HeatMapManagerState {
  QPointer<frmHMMgr> gHMManagerForm;   // the manager form, made by the host
  QPointer<frmActivity> gActivityForm;  // the activity form, made by the host
  bool bActClosed = true;              // nothing is written to the activity pane while set
  bool gHMApplying = false;            // an apply run is reloading the manager
};

HeatMapManagerState& heatMapManagerState();

// Creates the host, docks it in a type-12 pane and shows it (or hides it while the docking
// system has reported the pane hidden). A docking failure reaches the caller.
void LoadHeatMapManager();
// Shows (or hides) the pane of the loaded manager.
void FocusHeatMapManager();
// Closes and destroys the pane and clears bDVMOpen and g_bHMPaneHide; stops at the first
// failure, silently.
void CloseHeatMapManager();

// Applies the localised user-interface font to a form of the manager and its controls; a
// failure of the utilities leaves the form's font as it is.
void ApplyLocalisedFont(QWidget* form);

// The pane caption's string id and the pane type.
inline constexpr qint32 kHeatMapPaneCaption = 547;
inline constexpr qint32 kHeatMapPaneType = 12;

}  // namespace qx::main::heatmaps
