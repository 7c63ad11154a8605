#pragma once
// What the main window's command dispatcher calls in the modules around it that carry commands
// out: the command handlers (pens, matrix, edit, browser, search, colour and extension tools),
// the main module's generic command routine, and the routines that lower floors and the engine
// reach by name (the menu building's refreshes, the lifecycle links the engine names, the heat
// maps, followed item links). Each owner installs its implementation at start-up
// (setCommandHandlers); tests install a recording one.
//
// Until one is installed: the "Is..." questions answer False (so tools fall through to the
// generic routine), and every routine that would carry a command out raises error 91: a command
// whose module is missing fails loudly through the dispatcher rather than doing nothing.
#include <QString>
#include <QVariantList>

#include <memory>
#include <typeinfo>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

class CommandHandlers {
 public:
  virtual ~CommandHandlers() = default;

  // ---- command handlers, chosen by the kind of tool
  virtual void RunExtensionToolCommand(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual bool IsActiveChildCommand(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual void SelectPen(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual bool IsToolIdInRange(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual void RunMatrixCommand(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual bool IsEditCommand(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual void RunEditCommand(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual bool IsBrowserCommandID(qint32 command);
  virtual void RunBrowserCommand(qint32 command);
  virtual bool IsSearchContextTool(const QString& toolName);
  virtual void RunSearch(QXToolbar* toolbar, QXToolbarTool* tool);
  virtual void RunColorCommand(QXToolbar* toolbar, QXToolbarTool* tool);

  // ---- main module
  // The generic command routine: the engine command of that number.
  virtual void ExecuteMenuCommand(qint32 command);
  // A routine without a result, by its name with its arguments: the main module's (the
  // planning-tool integration, open a web address, close a child window, open an item), the
  // lifecycle links' (OSLC configuration, links, the active change request), the heat maps' and
  // the menu building's refreshes. A command of a tool calls its function by its type instead.
  virtual void RunRoutine(const QString& routine, const QVariantList& arguments);
  // Whether RunRoutine has that routine to run (the stand-in: none).
  virtual bool HasRoutine(const QString& routine);
  // True for the stand-in itself (no implementation installed): every member that runs
  // something raises 91.
  bool IsStandIn() const { return typeid(*this) == typeid(CommandHandlers); }
  // The reporting portal's address ("" when none is configured).
  virtual QString OpenKorvanePortal();
  // True when the open encyclopedia works with workspaces.
  virtual bool IsWorkspaceEnabled();
};

// The installed implementation, or the stand-in described above when none is installed.
CommandHandlers& commandHandlers();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<CommandHandlers> setCommandHandlers(std::shared_ptr<CommandHandlers> handlers);

}  // namespace qx::main
