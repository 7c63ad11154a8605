#pragma once
// The calls the main program's core makes on the outside engine: the engine library's trace
// function, lock count and status-pane clicks, the services engine's registration of the two
// status callbacks and its shutdown question, the IMF engine's pokes and edit-dialog menu, the
// open encyclopedia's workspace tree; the requests the core makes of the main window (tool
// requests, the usage-programme switch, unloading, deleting the user toolbar file), the main
// module's immediate end; and the services of the command handlers and the menu building that
// the command bars use (tool-id classes, version comparison, tool captions).
// The engine plugs in by installing an EngineCalls implementation at start-up
// (setEngineCalls); tests install a recording one.
//
// Until one is installed the engine's calls fail as they would with no engine: the engine
// library's functions raise 53 (the library file is missing), the callback registrations and
// the services engine's and IMF engine's calls raise 91 (no engine object), and so do the
// workspace tree (no encyclopedia) and the immediate end (no main module). The command
// handlers' tool requests (ShowTool, EnableTool, CheckTool) mark the main window's tool of that
// name for the pending tool updates (ToolStates.h; 91 while there is no main window; a name the
// toolbar does not hold changes nothing). The main window's requests go to the main
// window (gMainForm) and raise 91 while there is none (OSLCCR2_Change always, until the
// work-reference handling takes it over); UnloadMainForm with no main window does nothing. The command handlers' and menu building's services that need no engine (tool-id
// classes, the user toolbar file, version texts, tool captions) answer by their own modules.
// An implementation overrides only what it takes over.
// The open's question whether an encyclopedia is open, the main window's handle and the tool
// states raise 91 likewise; the permission backup raises 53. (What the open asks of the main
// Application object, the main window and the browser tabs is the shell's: EncyOpenCalls.h.)
#include "platform/com/Object.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

// The status callbacks the engine calls: panel and a NUL-terminated text in the program's
// 8-bit encoding (UTF-8), null for an empty text; panel and a show flag (non-zero = show).
using StatusTextCallbackProc = void (*)(qint32 panel, const char* text);
using StatusPanelCallbackProc = void (*)(qint32 panel, qint32 show);

class EngineCalls {
 public:
  virtual ~EngineCalls() = default;

  // Engine library: receives every command-trace line (message in 8-bit text) and its level.
  virtual void WriteTraceLog(const QByteArray& message, qint32 level) = 0;

  // Services engine: registers the callbacks; null removes them. Results are not read.
  virtual qint32 SetStatusTextCallback(StatusTextCallbackProc callback) = 0;
  virtual qint32 SetStatusPanelCallback(StatusPanelCallbackProc callback) = 0;

  // Engine library: the number of encyclopedia locks the engine holds at this moment.
  virtual qint32 GetEncyLockCount();
  // Engine library: closes the engine's own windows (bCloseAllWindowsInner with force); False
  // when one of them refused.
  virtual bool bCloseAllWindowsInner(bool force);
  // Engine library: the run has no user interface (quiet) or has one (noisy); told once, by
  // the process entry.
  virtual void QXSetIsQuietMode();
  virtual void QXSetIsNoisyMode();

  // Engine library: status pane `pane` was clicked (StatusClick; the Cancel button passes 6);
  // 1 when the engine acted on it (it will cancel the running operation).
  virtual qint32 StatusClick(qint32 pane);
  // Engine library: the floating diagram window is maximised (True) or back to normal
  // (RegisterDiagramMaximized); its move or resize was handled (SaveUndoStateInINIFile).
  virtual void RegisterDiagramMaximized(bool maximised);
  virtual void SaveUndoStateInINIFile();

  // IMF engine: writes a 32-bit value to an item of an engine object (QXPokeDWord; object 0,
  // item 100: the draw toolbox band is shown (1) or hidden (0)); the engine's result code.
  virtual qint32 QXPokeDWord(qint32 object, qint32 item, qint32 value);
  // IMF engine: adds the current edit-dialog entries (tools QXIDM_600 to QXIDM_699) again
  // through the menu callbacks, so that they land in the band "id_EditDialogs".
  virtual qint32 QXUpdateEditDialogsMenuItems();
  // The engine library's preparation of a workspace merge (before the merge set-up).
  virtual void MergeExtractPreparation();

  // Services engine: asked whether the program may end (QueryShutdown; a non-zero value
  // refuses the main window's close), and told that the shutdown proceeds (NotifyShutdown).
  virtual void QueryShutdown(qint32& value);
  virtual void NotifyShutdown();

  // The open encyclopedia (Encyclopedia.GetWorkspaceTree): the workspace tree as XML text,
  // nested "Workspace" elements with "ID", "Name" and "Baseline". Raises when there is no
  // encyclopedia or the repository has no workspaces.
  virtual QString GetWorkspaceTree();

  // The command handlers' requests on a tool of the main window's toolbar, by tool name:
  // show or hide it, enable or disable it. They are combined with the engine's command state
  // and carried out with the pending tool updates.
  virtual void ShowTool(const QString& toolName, bool visible);
  virtual void EnableTool(const QString& toolName, bool enable);
  // Sets a tool's check mark at once (the toolbar's tool by name, Checked).
  virtual void SetToolChecked(const QString& toolName, bool checked);
  // The main window's flag that the command bars are being updated (SQXtbUpdating); tool
  // clicks are ignored while it is set.
  virtual void SetToolbarUpdating(bool updating);

  // The main window: true when the usage programme is switched off for the machine
  // (CEPDisabled); unloading it, which ends the program.
  virtual bool CEPDisabled();
  virtual void UnloadMainForm();
  // The main window's work-reference combo lost the keyboard (OSLCCR2_Change), and its
  // ActiveDiagramForm set to a diagram window (a workspace tab was chosen).
  virtual void OSLCCR2_Change();
  virtual void SetActiveDiagramForm(QWidget* form);

  // The command handlers' services that the command bars use. CheckTool records a check
  // mark (True) or its removal as a pending update of the tool of that name. The tool-id
  // classes: ids the shell hands out itself (IsInternalToolID), ids that carry no engine
  // command (IsNonCommandToolID), colour-picker tools by name (IsColorTool).
  // GetUserToolbarFile is the path of the user toolbar file.
  virtual void CheckTool(const QString& toolName, bool check);
  virtual bool IsInternalToolID(qint32 toolId);
  virtual bool IsNonCommandToolID(qint32 toolId);
  virtual bool IsColorTool(const QString& toolName);
  virtual QString GetUserToolbarFile();

  // Compares two program version texts "V<major>_<minor>_<third>" (the first character is
  // skipped, the fields compare as numbers from the left): True when `second` is greater than
  // `first`. A field that the comparison reaches and that is missing or not a number raises.
  virtual bool IsVersionGreater(const QString& first, const QString& second);

  // The menu building's caption table: the caption of a tool name (or of a band name, "_" and
  // a tool name), in US English when usEnglish is True, else in the user's language; "" when
  // the table has no row for it.
  virtual QString GetToolCaption(const QString& toolName, bool usEnglish);

  // The main window: deletes the user toolbar file (a failure is shown to the user) and keeps
  // it from being written again at exit (KillUserTBF).
  virtual void KillUserTBF();
  // The main module: ends the program at once, without unloading its windows (a toolbar that
  // cannot be loaded leaves nothing to work with).
  virtual void EndProgram();

  // ---- around the encyclopedia open ----------------------------------------------------------
  // Engine library: the backup of the role-based access permissions around an open.
  virtual void RBACL_BackupPermissions();
  virtual void RBACL_RestorePermissions();
  virtual void RBACL_ClearPermissionsBackup();
  // Whether the main Application object's Encyclopedia holds an object (False without one).
  virtual bool HasOpenEncyclopedia();
  // The main window's handle (hWnd).
  virtual qint32 MainWindowHandle();
  // The encyclopedia tool states (UpdateEncyclopediaToolStates).
  virtual void UpdateEncyclopediaToolStates();

  // The engine library's help: opens the help of a context (command 15 with the context id, 0
  // for the contents) for a window; the help id of a dialog by its top-level window, and of the
  // menu open at the moment (0: none).
  virtual void QXWinHelp(qint32 hwnd, const QString& helpFile, qint32 command, qint32 data);
  virtual qint32 GetDialogHelpID(qint32 topLevelHwnd);
  virtual qint32 GetActiveSubMenuHelpID();

  // The main module's delete of a repository item (DeleteEntity): asks the services engine to
  // delete it and clears the panes that show it; True when the engine deleted it. 91 while the
  // program has no main module (the default).
  virtual bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags);
};

// The installed implementation, or the failing stand-in when none is installed.
EngineCalls& engineCalls();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls);

}  // namespace qx::main
