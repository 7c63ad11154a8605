#pragma once
// The main module's routines over the main window that the floors below the shell use, which
// stand on floors above this one: one concern of the shell's seam (ShellCalls.h), filled by the
// main window (MainWindowShellCalls, main/shell/MainWindowShellCalls.h): the encyclopedia opens
// (main/shell/EncyOpen.h), refreshing the view browsers, running a numbered command
// (main/shell/CommandRouting.h) and clearing the panes that show a deleted item
// (main/shell/PendingSelection.h). Until it is filled they raise 91 (no main window), but the
// clearing, which does nothing (no main window, no panes to clear).
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class MainModuleCalls {
 public:
  virtual ~MainModuleCalls() = default;
  virtual bool ReopenLastEncyclopedia(const QString& programFolder) = 0;
  virtual bool BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags,
                                      bool forceAutoCreate, qint32 forceEncyTypeTo, qint32 overrideFlags) = 0;
  // The "open encyclopedia" command.
  virtual void OpenEncyclopediaCommand() = 0;
  virtual void RefreshViewBrowsers() = 0;
  virtual void ExecuteMenuCommand(qint32& commandId) = 0;
  virtual void ClearPanesForDeletedObject() = 0;
};

// The installed implementation, or the one without a main window when none is installed.
MainModuleCalls& mainModuleCalls();
// Installs an implementation of this concern alone (null: none); returns the one installed before.
std::shared_ptr<MainModuleCalls> setMainModuleCalls(std::shared_ptr<MainModuleCalls> calls);

}  // namespace qx::main
