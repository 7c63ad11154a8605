#pragma once
// The calls the main program's core makes on the outside engine: the engine library's trace
// function and lock count, the services engine's registration of the two status callbacks,
// the open encyclopedia's workspace tree; until the main window and its command bars are
// there to answer them, the few requests the core makes of the main window (tool requests,
// the usage-programme switch, unloading, deleting the user toolbar file), the main module's
// immediate end; and, until the command handlers and the menu building are there, their
// services that the command bars use (tool-id classes, version comparison, tool captions).
// The engine plugs in by installing an EngineCalls implementation at start-up
// (setEngineCalls); tests install a recording one.
//
// Until one is installed the calls fail as they would with no engine: the engine library's
// functions raise 53 (the library file is missing), the callback registrations raise 91 (no
// services engine), and so do the workspace tree (no encyclopedia), the main-window calls
// (no main window), the immediate end (no main module), the command handlers' and the menu
// building's services; UnloadMainForm has nothing to unload and does nothing.
#include <QByteArray>
#include <QString>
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
  // Engine library: the run has no user interface (quiet) or has one (noisy); told once, by
  // the process entry.
  virtual void QXSetIsQuietMode();
  virtual void QXSetIsNoisyMode();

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
};

// The installed implementation, or the failing stand-in when none is installed.
EngineCalls& engineCalls();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<EngineCalls> setEngineCalls(std::shared_ptr<EngineCalls> calls);

}  // namespace qx::main
