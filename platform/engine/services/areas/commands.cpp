// The services engine: engine commands, command states and window messages.
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

namespace qx::engine {

using namespace services;

namespace {

// Kinds of QueryCommandState.
constexpr qint32 kStateOfCommand = 0;  // a command id, or a macro tool's key
constexpr qint32 kStateOfMacro = 4;    // a macro by name

}  // namespace

qint32 ServicesEngine::impl_ExecuteCommand(qint32 commandId) { return EngineMenus::instance().execute(commandId); }

qint32 ServicesEngine::impl_HandleWindowMessage(qint32 hwnd, qint32 msg, qint32 wParam, qint32 lParam) {
  Q_UNUSED(hwnd);
  Q_UNUSED(msg);
  Q_UNUSED(wParam);
  Q_UNUSED(lParam);
  return 0;  // the engine's windows take their messages themselves
}

qint32 ServicesEngine::impl_QueryCommandState(qint32 kind, const QString& text, qint32& flags) {
  if (kind == kStateOfMacro) {
    flags = kCommandShown | kCommandEnabled | kCommandMacroMayRun;
    return 0;
  }
  bool number = false;
  const qint32 command = text.trimmed().toInt(&number);
  flags = kind == kStateOfCommand && number ? EngineMenus::instance().commandState(command)
                                            : kCommandShown | kCommandEnabled;  // not the engine's
  // A numbered command the engine does not carry out says so: the shell disables a tool that
  // would hand it to the engine, and keeps its own commands as they are.
  return kind == kStateOfCommand && number && !EngineMenus::instance().carriesOut(command) ? IME_NOTAVAILABLE : IME_OK;
}

qint32 ServicesEngine::impl_QueryCommandOffReason(qint32 commandId, QString& reason) {
  // Why an engine command is off now, in the user's words ("" while it is on or not the engine's).
  reason = EngineMenus::instance().disabledReason(commandId);
  return 0;
}

qint32 ServicesEngine::impl_QueryCommandStates(const QVariant& commandIds, QVariant& states, QVariant& results,
                                               QVariant& reasons) {
  // A pass over many commands asks them together: for each id, in order, its QueryCommandState
  // bits (with kCommandChecked for a toggle that is on) and result, and its QueryCommandOffReason.
  // The ids come as a list of numbers; the answers go back as lists of the same length.
  QList<qint32> ids;
  if (commandIds.metaType() == QMetaType::fromType<QList<qint32>>()) {
    ids = commandIds.value<QList<qint32>>();
  } else {
    const QVariantList given = commandIds.toList();
    ids.reserve(given.size());
    for (const QVariant& id : given) ids.append(id.toInt());
  }
  const QList<EngineMenus::CommandAnswer> answers = EngineMenus::instance().commandStates(ids);
  QList<qint32> bits, codes;
  QStringList why;
  bits.reserve(answers.size());
  codes.reserve(answers.size());
  why.reserve(answers.size());
  for (const EngineMenus::CommandAnswer& a : answers) {
    bits.append(a.state | (a.checked ? kCommandChecked : 0));
    codes.append(a.carriedOut ? IME_OK : IME_NOTAVAILABLE);  // as QueryCommandState answers a number
    why.append(a.reason);
  }
  states = QVariant::fromValue(bits);
  results = QVariant::fromValue(codes);
  reasons = why;
  return 0;
}

qint32 ServicesEngine::impl_GetEngineMenuState(qint32 hMenu, qint32 commandId, qint32 flags) {
  Q_UNUSED(flags);
  return EngineMenus::instance().menuState(qx::win::HMENU(hMenu), commandId);
}

qint32 ServicesEngine::impl_PrepareReopen(qint32 flag) {
  Q_UNUSED(flag);  // nothing is cached that a re-open must drop
  return 0;
}

qint32 ServicesEngine::impl_DiagramWindowSwitched(qint32 oldHwnd, qint32 newHwnd) {
  // The new window's diagram becomes the current one (none for -1 or another window).
  state().setCurrentDiagram(newHwnd > 0 && state().diagram(newHwnd) ? newHwnd : 0);
  if (state().currentDiagram()) EngineMenus::instance().updateDrawMenus(state().currentDiagram());
  EngineMenus::instance().updateStates();
  // Another diagram in view: the shell's zoom and Modes band follow it.
  if (const qint32 now = state().currentDiagram(); now && oldHwnd != newHwnd)
    state().callHost(QStringLiteral("DiagramViewChanged"), {now});
  return 0;
}

qint32 ServicesEngine::impl_QueryDiagramWindowClose(qint32 ctlHandle, qint32 userData) {
  Q_UNUSED(userData);
  // The diagram shown in that window is closed with it; a window without one may close.
  if (ctlHandle <= 0 || !state().diagram(ctlHandle)) return 0;
  Error err;
  return state().closeDiagram(ctlHandle, &err) ? 0 : 1;
}

qint32 ServicesEngine::impl_ChildWindowOpened(qint32 hwnd) {
  Q_UNUSED(hwnd);  // the engine keeps nothing about the shell's other child windows
  return 0;
}

qint32 ServicesEngine::impl_ChildWindowClosed(qint32 hwnd) {
  Q_UNUSED(hwnd);
  return 0;
}

}  // namespace qx::engine
