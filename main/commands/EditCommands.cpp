#include "main/commands/EditCommands.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandsState.h"
#include "main/commands/ToolStates.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"

namespace qx::main {
namespace {

// The edit tools with their command names, in the order they are compared. QXIDM_157 (save)
// and QXIDM_328 have none.
struct EditTool {
  const char* tool;
  const char* command;
};
constexpr EditTool kEditTools[] = {
    {"QXIDM_157", ""},       {"QXIDM_328", ""},     {"QXIDM_83", "Cut"},   {"QXIDM_84", "Copy"},
    {"QXIDM_85", "Paste"},   {"QXIDM_86", "Delete"}, {"QXIDM_82", "SelectAll"},
    {"QXIDM_111", "Undo"},   {"QXIDM_232", "Redo"},
};

QObject* editor() { return commandsState().gActiveEditorChild.data(); }

}  // namespace

QString EditCommandName(const QString& toolName) {
  for (const EditTool& e : kEditTools)
    if (toolName == QLatin1String(e.tool)) return QLatin1String(e.command);
  return {};
}

void UpdateEditToolStates(QXToolbar* toolbar, bool active) {
  QObject* control = editor();
  if (!control || !active || !toolbar) return;
  QXToolbarTools* tools = toolbar->Tools();
  auto mark = [&](const char* name, auto&& enabled) {
    // The control answers for these commands, not the engine (which knows only its own diagram
    // windows): its answer is taken as it stands.
    qx::com::ignoreComError([&] { MarkToolEnabled(tools->item(QLatin1String(name)).get(), enabled()); });
  };
  bool dirty = false;
  qx::com::ignoreComError([&] { dirty = qx::vb::CBool(qx::com::get(control, "IsDirty")); });
  mark("QXIDM_157", [&] { return dirty; });
  mark("QXIDM_259", [] { return true; });
  mark("QXIDM_328", [] { return false; });
  for (const EditTool& e : kEditTools) {
    if (!*e.command) continue;
    mark(e.tool, [&] { return qx::vb::CBool(qx::com::call(control, "IsNamedCommandEnabled", {QString::fromLatin1(e.command)})); });
  }
}

bool IsEditCommand(QXToolbar*, QXToolbarTool* tool) {
  if (!editor() || !tool) return false;
  const QString name = tool->name();
  for (const EditTool& e : kEditTools)
    if (name == QLatin1String(e.tool)) return true;
  return false;
}

void RunEditCommand(QXToolbar*, QXToolbarTool* tool) {
  QObject* control = editor();
  if (!control || !tool) return;
  const QString name = tool->name();
  if (name == u"QXIDM_157") {
    // A save the control cannot make now is its own affair: the click is not reported.
    qx::com::ignoreComError([&] { qx::com::call(control, "SaveQXDiagram"); });
    return;
  }
  const QString command = EditCommandName(name);
  if (command.isEmpty()) return;
  qx::com::call(control, "ExecuteNamedCommand", {command});
}

}  // namespace qx::main
