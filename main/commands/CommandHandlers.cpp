/*
 * Holds one process-wide slot for the command handlers and the base-class bodies that answer while
 * it is empty. commandHandlers() looks at the slot on each call, so a caller that asks again after
 * setCommandHandlers() gets the new implementation. A derived class that leaves a member without
 * an override inherits the same False answer or error 91.
 */
#include "main/commands/CommandHandlers.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// Returned by reference so that setCommandHandlers() can exchange the pointer in place.
std::shared_ptr<CommandHandlers>& installed() {
  static std::shared_ptr<CommandHandlers> handlers;
  return handlers;
}

[[noreturn]] void notInstalled(const char* member) {
  throw qx::com::ComError(91, QStringLiteral("No command handler installed for %1").arg(QLatin1String(member)));
}

}  // namespace

void CommandHandlers::RunExtensionToolCommand(QXToolbar*, QXToolbarTool*) { notInstalled("RunExtensionToolCommand"); }
bool CommandHandlers::IsActiveChildCommand(QXToolbar*, QXToolbarTool*) { return false; }
void CommandHandlers::SelectPen(QXToolbar*, QXToolbarTool*) { notInstalled("SelectPen"); }
bool CommandHandlers::IsToolIdInRange(QXToolbar*, QXToolbarTool*) { return false; }
void CommandHandlers::RunMatrixCommand(QXToolbar*, QXToolbarTool*) { notInstalled("RunMatrixCommand"); }
bool CommandHandlers::IsEditCommand(QXToolbar*, QXToolbarTool*) { return false; }
void CommandHandlers::RunEditCommand(QXToolbar*, QXToolbarTool*) { notInstalled("RunEditCommand"); }
bool CommandHandlers::IsBrowserCommandID(qint32) { return false; }
void CommandHandlers::RunBrowserCommand(qint32) { notInstalled("RunBrowserCommand"); }
bool CommandHandlers::IsSearchContextTool(const QString&) { return false; }
void CommandHandlers::RunSearch(QXToolbar*, QXToolbarTool*) { notInstalled("RunSearch"); }
void CommandHandlers::RunColorCommand(QXToolbar*, QXToolbarTool*) { notInstalled("RunColorCommand"); }
void CommandHandlers::ExecuteMenuCommand(qint32) { notInstalled("ExecuteMenuCommand"); }
bool CommandHandlers::HasRoutine(const QString&) { return false; }

// The error names the routine asked for, not RunRoutine. The Latin-1 temporary lives until the
// call ends, so the pointer stays valid while the message is built.
void CommandHandlers::RunRoutine(const QString& routine, const QVariantList&) {
  notInstalled(routine.toLatin1().constData());
}
QString CommandHandlers::OpenKorvanePortal() { return {}; }
bool CommandHandlers::IsWorkspaceEnabled() { return false; }

// Keep the reference only briefly: it dangles once the installed object is replaced and its last
// owner lets go.
CommandHandlers& commandHandlers() {
  static CommandHandlers none;
  return installed() ? *installed() : none;
}

std::shared_ptr<CommandHandlers> setCommandHandlers(std::shared_ptr<CommandHandlers> handlers) {
  return std::exchange(installed(), std::move(handlers));
}

}  // namespace qx::main
