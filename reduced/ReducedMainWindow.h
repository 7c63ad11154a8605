#pragma once
// The reduced shell's main window: the main program's FQXMain with the command bars, docking
// panes and status bar alone. It loads the same toolbar files, keeps its pane layout and place,
// and exists to try the command bars: a click on any tool opens the command bars' Customize
// dialog instead of running a command. No child window is ever opened in it, no macro host is
// started, and it never writes the toolbar file at exit (every unload passes the close query,
// which marks the file as not to be saved).
#include "main/shell/FQXMain.h"

namespace qx::main::reduced {

class ReducedMainWindow : public FQXMain {
  Q_OBJECT

 public:
  explicit ReducedMainWindow(QWidget* parent = nullptr);

  // Step by step as start-up calls it: the command-bar objects, the toolbar files (a missing
  // definition file: message 134 / path / 135; an error of the load or the tool states after it:
  // 317 with 318 and the user file, or 319; each ends the program), the pane layout, the place
  // from gInitialWindowPos and the usage report (unless switched off for the machine).
  void Load() override;
  // The encyclopedia tool states (none open), drawing on again.
  void DoneLoading() override;
  // After start-up and while nothing runs: the command bars' Customize dialog. Before start-up
  // nothing happens; while busy it only beeps.
  void ATB_Click(QXToolbarTool* Tool) override;
  void ATB_BandHide(QXToolbarBand* Band) override;
  void ATB_BandShow(QXToolbarBand* Band) override;
  // The edit-dialogs popup loses its entries QXIDM_600 to QXIDM_699 and gets none back.
  void ATB_PopupBandOpen(QXToolbarBand* Band) override;
  void btnCancel_Click() override;
  // Refused during start-up (recorded) and deferred while busy; otherwise the other windows are
  // asked and the toolbar file is kept from being saved.
  void MDIForm_QueryUnload(qint16& Cancel, qint16 UnloadMode) override;
  void MDIForm_Unload(qint16& Cancel) override;
  // A recorded shutdown request unloads the window; otherwise the pending tool updates.
  void MenuTimer_Timer() override;
  // Switches itself off; nothing is re-opened.
  void ReopenEncy_Timer() override;
  // No child windows and no new-object dialog.
  void CloseMDIChild(QWidget*) override {}
  void NewFormRequested(qint32) override {}

 protected:
  void MDIForm_Activate() override {}

 private:
  void loadToolbars();

  bool m_removingEditTools = false;
};

}  // namespace qx::main::reduced
