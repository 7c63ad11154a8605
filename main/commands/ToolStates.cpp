#include "main/commands/ToolStates.h"

#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/ShellCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/WorkspaceToolCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::main {
namespace {

// The commands of the macro host: asked of the engine only while the host runs.
bool isMacroHostCommand(const QString& key) {
  return key == u"10000" || key == u"10002" || key == u"10003";
}

bool macroHostRunning() {
  return shellCalls().MacroHostPresent() && !state().gNoVBA;
}

// The answer for enabling and checking: the macro host's commands count as neither shown nor
// enabled while the host is not running.
qint32 stateForEnabling(QXToolbarTool* tool) {
  const QString key = ToolQueryKey(tool);
  qint32 answer = 0;
  if (isMacroHostCommand(key) && !macroHostRunning()) return 0;
  GetCommandState(kQueryCommand, key, answer, tool);
  return answer;
}

bool has(qint32 value, qint32 bits) { return (value & bits) == bits; }

}  // namespace

QXToolbar* MainToolbar() { return shellCalls().MainToolbar(); }

qx::com::Ptr<QXToolbarTool> MainTool(const QString& name) {
  QXToolbar* atb = MainToolbar();
  if (!atb) return {};
  try {
    return atb->Tools()->item(name);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

qint32 GetCommandState(qint32 kind, const QString& text, qint32& flags, QXToolbarTool* tool) {
  ProgramState& s = state();
  QVariantList args{kind, text, flags};
  const qint32 result = qx::com::call(s.gServicesEngine, "QueryCommandState", args).toInt();
  flags = args.value(2).toInt();
  if (!commandHandlers().IsWorkspaceEnabled() || !s.gWorkspacesOn) return result;
  qx::com::Ptr<QXToolbarTool> found;
  if (!tool && kind == kQueryCommand) {
    found = MainTool(QStringLiteral("QXIDM_") + text);
    tool = found.get();
  }
  if (!tool || !workspaceToolCalls().IsWorkspaceReadOnly()) return result;
  if (tool->ROState() == 1) flags &= ~kCommandStateEnabled;
  if (tool->ROState() == 2) flags &= ~kCommandStateShown;
  return result;
}

QString ToolQueryKey(const QXToolbarTool* tool) {
  if (!IsMacroToolID(tool->toolID())) return QString::number(tool->toolID());
  const QString name = tool->name();
  return name.startsWith(QLatin1String("MAC_POPUP_")) ? name.mid(10) : name.mid(4);
}

bool EnableTool(QXToolbarTool* tool, bool enable) {
  if (!tool) return false;
  qint32 flags = tool->UpdateFlags() & ~(kToolDisablePending | kToolEnablePending);
  bool result = enable;
  if (enable) {
    const qint32 answer = stateForEnabling(tool);
    if (has(answer, kCommandStateShown | kCommandStateEnabled)) {
      flags |= kToolEnablePending;
    } else {
      flags |= kToolDisablePending;
      if (!(answer & kCommandStateShown)) {
        flags |= kToolHidePending;
        result = false;
      }
    }
  } else {
    flags |= kToolDisablePending;
  }
  tool->setUpdateFlags(flags);
  state().gMenusDirty = true;
  return result;
}

void ShowTool(QXToolbar* toolbar, const QVariant& toolOrName, bool show) {
  if (auto* tool = qobject_cast<QXToolbarTool*>(toolOrName.value<QObject*>())) {
    ShowTool(toolbar, tool, show);
    return;
  }
  if (!toolbar) return;
  qx::com::Ptr<QXToolbarTool> found;
  try {
    found = toolbar->Tools()->item(toolOrName.toString());
  } catch (const qx::com::ComError&) {
  }
  if (found) ShowTool(toolbar, found.get(), show);
}

void ShowTool(QXToolbar*, QXToolbarTool* tool, bool show) {
  if (!tool) return;
  qint32 flags = tool->UpdateFlags() & ~(kToolHidePending | kToolShowPending);
  if (show) {
    qint32 answer = 0;
    GetCommandState(kQueryCommand, ToolQueryKey(tool), answer, tool);
    if (answer & kCommandStateShown) flags |= kToolShowPending;
  } else {
    flags |= kToolHidePending;
  }
  tool->setUpdateFlags(flags);
  state().gMenusDirty = true;
}

bool CheckTool(QXToolbarTool* tool, bool check) {
  if (!tool) return false;
  qint32 flags = tool->UpdateFlags() & ~(kToolCheckPending | kToolUncheckPending);
  bool result = true;
  if (check) {
    result = has(stateForEnabling(tool), kCommandStateShown | kCommandStateEnabled);
    if (result) flags |= kToolCheckPending;
  } else {
    flags |= kToolUncheckPending;
  }
  tool->setUpdateFlags(flags);
  state().gMenusDirty = true;
  return result;
}

bool EnableToolNow(QXToolbarTool* tool, bool enable) {
  if (!tool) return false;
  const qx::com::Ptr<QXToolbarTool> main = MainTool(tool->name());
  if (main) main->setEnabled(EnableTool(tool, enable));
  return false;
}

void SetToolSeparatorFlag(QXToolbarTool* tool, bool hasSeparator) {
  if (!tool) return;
  const qint32 flags = tool->UpdateFlags();
  tool->setUpdateFlags(hasSeparator ? flags | kToolSeparatorBefore : flags & ~kToolSeparatorBefore);
}

}  // namespace qx::main
