#include "main/menus/PendingToolUpdates.h"

#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QSet>

namespace qx::main {
namespace {

// The category of the custom tools that CreateCustomTool1 makes (not that of internal tools, 422).
constexpr qint32 kStringCustomCategory = 431;

// Clears the flags the timer step waits on, however the pass ends.
struct PassEnd {
  ~PassEnd() {
    ProgramState& s = state();
    s.gMenusDue = false;
    s.gMenusDirty = false;
    s.gMenusDelayed = false;
    s.gMenuUpdateBusy = false;
  }
};

// A refresh of the command handlers; one that is not available does not stop the pass. Each
// routine's failure is logged once per run: the pass runs many times.
void refresh(const QString& routine, QXToolbar* atb) {
  try {
    commandHandlers().RunToolRoutine(routine, atb, nullptr);
  } catch (const qx::com::ComError& e) {
    static QSet<QString> logged;
    if (logged.contains(routine)) return;
    logged.insert(routine);
    WriteLog(QStringLiteral("ApplyPendingToolUpdates ERROR %1 %2 %3").arg(routine).arg(e.number()).arg(e.description()));
  }
}

// Asks the engine again about a tool a pair turned on.
void verify(QXToolbarTool* tool) {
  const ProgramState& s = state();
  if (IsMacroToolID(tool->toolID())) {
    qint32 answer = 0;
    GetCommandState(kQueryMacro, tool->name().mid(4), answer, tool);
    tool->setEnabled(answer & kCommandStateMacroEnabled);
    answer = 0;
    GetCommandState(kQueryCommand, ToolQueryKey(tool), answer, tool);
    if (tool->Enabled() && (!s.gAuditIDSeen || !(answer & kCommandStateEnabled))) tool->setEnabled(false);
    if (tool->Visible() && !(answer & kCommandStateShown)) tool->setVisible(false);
    return;
  }
  qint32 answer = 0;
  GetCommandState(kQueryCommand, QString::number(tool->toolID()), answer, tool);
  if (!(answer & kCommandStateEnabled)) tool->setEnabled(false);
  if (!(answer & kCommandStateShown)) tool->setVisible(false);
}

void applyTool(QXToolbar* atb, QXToolbarTool* tool) {
  qint32 flags = tool->UpdateFlags();
  if (!(flags & kToolPendingBits)) return;
  auto pair = [&flags](qint32 off, qint32 on) {
    const bool offSet = flags & off, onSet = flags & on;
    return offSet == onSet ? 0 : (offSet ? -1 : 1);
  };
  switch (pair(kToolDisablePending, kToolEnablePending)) {
    case -1:
      flags &= ~kToolVerifyPending;
      tool->setEnabled(false);
      break;
    case 1:
      flags |= kToolVerifyPending;
      tool->setEnabled(true);
      break;
  }
  switch (pair(kToolUncheckPending, kToolCheckPending)) {
    case -1:
      flags &= ~kToolVerifyPending;
      tool->setChecked(false);
      break;
    case 1:
      flags |= kToolVerifyPending;
      tool->setChecked(true);
      break;
  }
  switch (pair(kToolHidePending, kToolShowPending)) {
    case -1: {
      tool->setUpdateFlags(flags);
      const QString name = tool->name();
      RemoveToolFromBands(atb, name, false, false);
      state().gMenuUpdateBusy = true;  // the removal ends its own hold; the pass keeps its own
      flags = tool->UpdateFlags() & ~kToolVerifyPending;
      break;
    }
    case 1:
      flags |= kToolVerifyPending;
      tool->setVisible(true);
      break;
  }
  tool->setUpdateFlags(flags);
  if (flags & kToolVerifyPending) verify(tool);
  tool->setUpdateFlags(tool->UpdateFlags() & ~kToolPendingBits);
}

bool isDrawBandName(const QString& name) {
  return name == u"id_Draw" || name == u"id_DrawLine" || name == u"id_DrawNode" || name == state().gDrawToolbarBand ||
         name == u"Draw" || name.startsWith(QLatin1String("TB_"));
}

}  // namespace

void ProcessMenuTimer() {
  ProgramState& s = state();
  if (s.gMenuUpdateBusy || s.gEngineInDiagramLogic) return;
  if (s.gMenusDirty) {
    s.gMenusDue = true;
    s.gMenusDirty = false;
    s.gMenusDelayed = false;
  } else if (s.gMenusDelayed) {
    s.gMenusDelayed = false;
  } else if (s.gMenusDue) {
    ApplyPendingToolUpdates();
  }
}

void ApplyPendingToolUpdates() {
  ProgramState& s = state();
  const PassEnd end;
  s.gMenuUpdateBusy = true;
  if (!s.gMenusDirty && !s.gMenusDue) return;
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  atb->RecalcLayout();
  if (s.gSymbolStyleRefreshDue) {
    s.gSymbolStyleRefreshDue = false;
    refresh(QStringLiteral("UpdateSymbolStyleToolbar"), atb);
  }
  refresh(QStringLiteral("EnableMatrixTools"), atb);
  refresh(QStringLiteral("UpdateEditToolStates"), atb);
  if (s.gActivatedChildKind != 0) {
    if (s.gActivatedChildKind == 2) refresh(QStringLiteral("UpdateMatrixToolStates"), atb);
    s.gActivatedChildKind = 0;
  }
  QXToolbarTools* tools = atb->Tools();
  for (qint32 i = tools->Count() - 1; i >= 0; --i) {
    if (i >= tools->Count()) i = tools->Count() - 1;
    if (i < 0) break;
    if (const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i)) applyTool(atb, tool.get());
  }
  for (const char* name : {"id_Window", "QXIDM_500", "QXIDM_501", "QXIDM_502", "QXIDM_503", "QXIDM_506", "QXIDM_504"})
    if (const auto tool = MainTool(QLatin1String(name))) tool->setEnabled(true);
  if (!s.gEncyDisplayName.isEmpty())
    if (const auto tool = MainTool(QStringLiteral("QXIDM_798"))) tool->setEnabled(true);
  const QString drawBand = s.gDrawToolbarBand.isEmpty() ? QStringLiteral("Draw") : s.gDrawToolbarBand;
  if (QXToolbarBand* band = atb->Bands()->find(drawBand); band && band->Tools()->Count() <= 2) band->setVisible(false);
  atb->setUpdate(true);
}

void UpdateReadOnlyToolStates() {
  ProgramState& s = state();
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  QXToolbarTools* tools = atb->Tools();
  const qint32 count = tools->Count();
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool) continue;
    if (tool->ROState() != 0) {
      const qint32 menuState =
          qx::com::call(s.gServicesEngine, "GetEngineMenuState", {s.gEngineMainMenu, tool->toolID(), 0}).toInt();
      if (menuState != -1 && !(menuState & 0x1))
        tool->setUpdateFlags(tool->UpdateFlags() | kToolEnablePending | kToolShowPending);
    }
    tool->setUpdateFlags(tool->UpdateFlags() | kToolVerifyPending);
  }
  s.gMenusDirty = true;
}

void RemoveToolFromBands(QXToolbar* toolbar, const QString& toolName, bool remove, bool keepDrawKeys) {
  ProgramState& s = state();
  struct End {
    ~End() {
      state().gMenuUpdateBusy = false;
      state().gMenusDirty = true;
    }
  } end;
  s.gMenuUpdateBusy = true;
  if (!toolbar) return;
  try {
    const qx::com::Ptr<QXToolbarTool> mainTool = toolbar->Tools()->item(toolName);
    const bool drawTool = mainTool && IsInternalToolID(mainTool->toolID());
    QXToolbarBands* bands = toolbar->Bands();
    for (qint32 b = bands->Count() - 1; b >= 0; --b) {
      QXToolbarBand* band = bands->Item(b);
      if (!band) continue;
      QXToolbarTools* bandTools = band->Tools();
      for (qint32 t = bandTools->Count() - 1; t >= 0; --t) {
        const qx::com::Ptr<QXToolbarTool> instance = bandTools->itemAt(t);
        if (!instance || instance->name() != toolName) continue;
        if (drawTool) {
          if (isDrawBandName(band->BandName()))
            bandTools->Remove(toolName);
          else
            instance->setEnabled(false);
          if (band->BandName().startsWith(QLatin1String("TB_")) && !keepDrawKeys && bandTools->Count() == 0) {
            RemoveToolFromBands(toolbar, band->BandName(), false, false);
            s.gMenuUpdateBusy = true;
            break;
          }
        } else if (remove || toolName.startsWith(QLatin1String("TB_"))) {
          bandTools->Remove(toolName);
        } else {
          instance->setVisible(false);
        }
      }
    }
    QXToolbarTools* tools = toolbar->Tools();
    for (qint32 i = tools->Count() - 1; i >= 0; --i) {
      const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (!tool || tool->name() != toolName) continue;
      tool->setUpdateFlags(tool->UpdateFlags() & ~(kToolHidePending | kToolShowPending));
      if (toolName.startsWith(QLatin1String("TB_"))) {
        try {
          if (QXToolbarBand* own = bands->find(toolName)) {
            own->Tools()->RemoveAll();
            bands->Remove(toolName);
          }
        } catch (const qx::com::ComError&) {
        }
        tools->Remove(toolName);
      } else if (IsInternalToolID(tool->toolID())) {
        if (tool->Category() == LocalString(kStringCustomCategory)) {
          EnableTool(tool.get(), false);
          tool->setUpdateFlags(tool->UpdateFlags() & ~(kToolHidePending | kToolShowPending));
        } else {
          tools->Remove(toolName);
        }
      } else {
        tool->setVisible(false);
      }
      break;
    }
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("RemoveToolFromBands ERROR %1 %2").arg(toolName, e.description()));
  }
}

}  // namespace qx::main
