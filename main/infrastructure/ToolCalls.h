#pragma once
// The requests the areas below the shell make of the main window's tools and toolbars: a tool
// shown, enabled or checked by name, the toolbar's updating flag, the tool-id classes, the tool
// captions, the version comparison of the toolbar file and the user toolbar file, and whether
// the usage programme (which counts the tools used) is switched off. Every default goes to the
// main window through the shell (ShellCalls.h), which raises 91 while there is none; tests
// install recording ones (through EngineCalls.h).
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class ToolCalls {
 public:
  virtual ~ToolCalls() = default;

  // The command handlers' requests on a tool of the main window's toolbar, by tool name:
  // show or hide it, enable or disable it. They are combined with the engine's command state
  // and carried out with the pending tool updates (ToolStates.h; a name the toolbar does not
  // hold changes nothing).
  virtual void ShowTool(const QString& toolName, bool visible);
  virtual void EnableTool(const QString& toolName, bool enable);
  // Sets a tool's check mark at once (the toolbar's tool by name, Checked).
  virtual void SetToolChecked(const QString& toolName, bool checked);
  // The main window's flag that the command bars are being updated (SQXtbUpdating); tool
  // clicks are ignored while it is set.
  virtual void SetToolbarUpdating(bool updating);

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

  // The main window: true when the usage programme is switched off for the machine
  // (CEPDisabled).
  virtual bool CEPDisabled();
};

// The installed tool requests, or the shell's (the defaults) when none is installed.
ToolCalls& toolCalls();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<ToolCalls> setToolCalls(std::shared_ptr<ToolCalls> calls);

}  // namespace qx::main
