#pragma once
// The program's command handlers: what the dispatcher reaches through CommandHandlers, carried
// out by the modules of this program that are built. Routines of modules not built yet keep
// the base class's answer (error 91), so such a command fails loudly through the dispatcher.
#include "main/commands/CommandHandlers.h"

#include <functional>

namespace qx::main {

class ProgramCommandHandlers : public CommandHandlers {
 public:
  using Routine = std::function<void(const QVariantList&)>;

  void RunExtensionToolCommand(QXToolbar* toolbar, QXToolbarTool* tool) override;
  bool IsToolIdInRange(QXToolbar* toolbar, QXToolbarTool* tool) override;
  void RunMatrixCommand(QXToolbar* toolbar, QXToolbarTool* tool) override;
  bool IsEditCommand(QXToolbar* toolbar, QXToolbarTool* tool) override;
  void RunEditCommand(QXToolbar* toolbar, QXToolbarTool* tool) override;
  void ExecuteMenuCommand(qint32 command) override;
  bool IsBrowserCommandID(qint32 command) override;
  void RunBrowserCommand(qint32 command) override;
  bool IsSearchContextTool(const QString& toolName) override;
  void RunSearch(QXToolbar* toolbar, QXToolbarTool* tool) override;
  void RunRoutine(const QString& routine, const QVariantList& arguments) override;
  bool HasRoutine(const QString& routine) override;
  QString OpenKorvanePortal() override;
  bool IsWorkspaceEnabled() override;
  // Pens and colour pickers of the Symbol Style toolbar.
  bool IsActiveChildCommand(QXToolbar* toolbar, QXToolbarTool* tool) override;
  void SelectPen(QXToolbar* toolbar, QXToolbarTool* tool) override;
  void RunColorCommand(QXToolbar* toolbar, QXToolbarTool* tool) override;

  // The routines by name (exact, as the dispatcher's tables spell them).
  static const QHash<QString, Routine>& routines();
};

}  // namespace qx::main
