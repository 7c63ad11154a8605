#include "main/menus/PendingToolUpdates.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/BrowserCommands.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/MatrixCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenusState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace qx::main {

namespace {
// "There are no recent external links to clear."
constexpr qint32 kStringNoRecentLinks = 434;
}  // namespace
namespace {

// The category of the custom tools that CreateCustomTool1 makes (not that of internal tools, 422).
constexpr qint32 kStringCustomCategory = 431;

// Clears the flags the timer step waits on, however the pass ends.
struct PassEnd {
  ~PassEnd() {
    menusState().gMenusDue = false;
    commandBarsState().gMenusDirty = false;
    menusState().gMenusDelayed = false;
    commandBarsState().gMenuUpdateBusy = false;
  }
};

// A refresh of the band of the command handlers that are built; one that fails does not stop
// the pass. Each refresh's failure is logged once per run: the pass runs many times.
template <typename Refresh>
void refresh(const char* routine, Refresh run) {
  try {
    run();
  } catch (const qx::com::ComError& e) {
    static QSet<QString> logged;
    const QString name = QLatin1String(routine);
    if (logged.contains(name)) return;
    logged.insert(name);
    WriteLog(QStringLiteral("ApplyPendingToolUpdates ERROR %1 %2 %3").arg(name).arg(e.number()).arg(e.description()));
  }
}

// A refresh of the tools of the active child's kind: the routine gets the toolbar and whether
// the active child window hosts such a control (a matrix, an editor).
void refreshForChild(const QString& routine, QXToolbar* atb, bool controlActive) {
  static QSet<QString> logged;
  // The stand-in handlers have no routines: once the missing routine is logged it is not run
  // (and raised) again at every pass.
  CommandHandlers& handlers = commandHandlers();
  if (handlers.IsStandIn() && logged.contains(routine)) return;
  try {
    handlers.RunRoutine(routine, {qx::com::toVariant(qx::com::ObjectRef(atb)), controlActive});
  } catch (const qx::com::ComError& e) {
    if (logged.contains(routine)) return;
    logged.insert(routine);
    WriteLog(QStringLiteral("ApplyPendingToolUpdates ERROR %1 %2 %3").arg(routine).arg(e.number()).arg(e.description()));
  }
}

// Asks the engine again about a tool a pair turned on.
void verify(QXToolbarTool* tool) {
  const MenusState& s = menusState();
  if (IsMacroToolID(tool->toolID())) {
    qint32 answer = 0;
    GetCommandState(kQueryMacro, tool->name().mid(4), answer, tool);
    tool->setEnabled(answer & kCommandStateMacroEnabled);
    answer = 0;
    const qint32 result = GetCommandState(kQueryCommand, ToolQueryKey(tool), answer, tool);
    if (tool->Enabled() && (!s.gAuditIDSeen || !(answer & kCommandStateEnabled))) {
      tool->setEnabled(false);
      tool->setDisabledReason(CommandOffReason(result));
    }
    if (tool->Visible() && !(answer & kCommandStateShown)) tool->setVisible(false);
    return;
  }
  qint32 answer = 0;
  const qint32 result = GetToolCommandState(tool, answer);
  if (!(answer & kCommandStateEnabled)) {
    tool->setEnabled(false);
    tool->setDisabledReason(ToolOffReason(tool, result));
  }
  if (!(answer & kCommandStateShown)) tool->setVisible(false);
}

// What the pass keeps of each tool of the main collection while the collection stays as it is
// (its generation): the tool, which the collection holds meanwhile, its command number (set once,
// while it is 0) and what rests on the number alone.
struct ToolFact {
  QXToolbarTool* tool = nullptr;
  qint32 id = 0;
  bool macro = false;
  bool browserOff = false;  // a browser command's number that the browser does not carry out
};
struct ToolFacts {
  quint64 generation = 0;
  std::vector<ToolFact> facts;
};

// What a pair of pending flags asks: -1 off, 1 on, 0 nothing (neither or both set).
int pendingPair(qint32 flags, qint32 off, qint32 on) {
  const bool offSet = flags & off, onSet = flags & on;
  return offSet == onSet ? 0 : (offSet ? -1 : 1);
}

// A numbered tool that no pair hides: the engine's answer is read first and each state set once
// to what the pairs and the answer make it (a tool the answer turns off again is not turned on
// and off, each change a notice to every view of it). The same end as applyTool's steps in turn.
void applyNumberedTool(QXToolbar* atb, QXToolbarTool* tool, qint32 flags, const ToolFact* fact) {
  const int enable = pendingPair(flags, kToolDisablePending, kToolEnablePending);
  const int check = pendingPair(flags, kToolUncheckPending, kToolCheckPending);
  const int show = pendingPair(flags, kToolHidePending, kToolShowPending);
  bool verifyDue = flags & kToolVerifyPending;
  for (const int p : {enable, check, show})
    if (p != 0) verifyDue = p > 0;
  // Over an external editor the edit tools follow the editor's answers: the engine, which knows
  // only its own diagram windows, is not asked again about them.
  verifyDue = verifyDue && !commandHandlers().IsEditCommand(atb, tool);
  qint32 answer = kCommandStateEnabled | kCommandStateShown;
  qint32 result = 0;
  if (verifyDue) {
    answer = 0;
    result = fact ? ToolStateWalk::mainToolState(tool, fact->id, fact->browserOff, answer) : GetToolCommandState(tool, answer);
  }
  const bool enabledOff = verifyDue && !(answer & kCommandStateEnabled);
  if (enabledOff)
    tool->setEnabled(false);
  else if (enable != 0)
    tool->setEnabled(enable > 0);
  if (check != 0) tool->setChecked(check > 0);
  if (verifyDue && !(answer & kCommandStateShown))
    tool->setVisible(false);
  else if (show > 0)
    tool->setVisible(true);
  if (enabledOff) tool->setDisabledReason(ToolOffReason(tool, result));
  tool->setUpdateFlags(flags & ~kToolPendingBits);
}

// fact: what the pass keeps of the tool, when it is read from the collection as it was kept.
void applyTool(QXToolbar* atb, QXToolbarTool* tool, const ToolFact* fact) {
  qint32 flags = tool->UpdateFlags();
  if (!(flags & kToolPendingBits)) return;
  if (!(fact ? fact->macro : IsMacroToolID(tool->toolID())) && pendingPair(flags, kToolHidePending, kToolShowPending) >= 0) {
    applyNumberedTool(atb, tool, flags, fact);
    return;
  }
  auto pair = [&flags](qint32 off, qint32 on) { return pendingPair(flags, off, on); };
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
  // A removal below may take the tool out of the collection, which held it: kept to the end.
  qx::com::Ptr<QXToolbarTool> keep;
  switch (pair(kToolHidePending, kToolShowPending)) {
    case -1: {
      keep = tool;
      tool->setUpdateFlags(flags);
      const QString name = tool->name();
      RemoveToolFromBands(atb, name, false, false);
      commandBarsState().gMenuUpdateBusy = true;  // the removal ends its own hold; the pass keeps its own
      flags = tool->UpdateFlags() & ~kToolVerifyPending;
      break;
    }
    case 1:
      flags |= kToolVerifyPending;
      tool->setVisible(true);
      break;
  }
  tool->setUpdateFlags(flags);
  // Over an external editor the edit tools follow the editor's answers: the engine, which knows
  // only its own diagram windows, is not asked again about them.
  if ((flags & kToolVerifyPending) && !commandHandlers().IsEditCommand(atb, tool)) verify(tool);
  tool->setUpdateFlags(tool->UpdateFlags() & ~kToolPendingBits);
}

void learn(ToolFact& fact) {
  fact.id = fact.tool->toolID();
  fact.macro = IsMacroToolID(fact.id);
  fact.browserOff = IsBrowserCommandID(fact.id) && !IsBrowserCommandCarriedOut(fact.id);
}

// The facts of the collection's tools, by position; made again when the collection changed. A
// pass holds the list it started with (a pass started inside it may make a new one).
std::shared_ptr<const ToolFacts> toolFacts(const QXToolbarTools* tools) {
  static std::shared_ptr<ToolFacts> kept;
  const quint64 generation = tools->mainGeneration();
  if (!kept || kept->generation != generation || generation == 0) {
    auto made = std::make_shared<ToolFacts>();
    made->generation = generation;
    const qint32 count = tools->Count();
    made->facts.resize(size_t(std::max(count, 0)));
    for (qint32 i = 0; i < count; ++i)
      if ((made->facts[size_t(i)].tool = tools->mainToolAt(i))) learn(made->facts[size_t(i)]);
    kept = std::move(made);
  } else {
    // A number still 0 may have been set since (on a copy while an outer pass reads the list).
    if (kept.use_count() > 1) kept = std::make_shared<ToolFacts>(*kept);
    for (ToolFact& fact : kept->facts)
      if (fact.tool && fact.id == 0) learn(fact);
  }
  return kept;
}

// The commands of the numbered tools with something pending: the engine is asked about them at
// once for the pass (the tools a pair turns on are asked again). positions receives, per tool,
// the position of its command in the list (-1 for a tool not asked).
QList<qint32> pendingCommands(const std::vector<ToolFact>& facts, std::vector<qsizetype>& positions) {
  QList<qint32> commands;
  commands.reserve(qsizetype(facts.size()));
  positions.assign(facts.size(), -1);
  for (size_t i = 0; i < facts.size(); ++i) {
    const ToolFact& fact = facts[i];
    if (!fact.tool || fact.macro || !(fact.tool->UpdateFlags() & kToolPendingBits)) continue;
    positions[i] = commands.size();
    commands.append(fact.id);
  }
  return commands;
}

// The main tool of that name, for the tools the pass sets after the walk: looked up once while
// the main collection stays as it was (its generation), not by name at every pass.
qx::com::Ptr<QXToolbarTool> passTool(QXToolbarTools* tools, const char* name) {
  struct Kept {
    quint64 generation = 0;
    std::vector<std::pair<const char*, qx::com::Ptr<QXToolbarTool>>> tools;
  };
  static Kept kept;
  const quint64 generation = tools->mainGeneration();
  if (generation == 0) return MainTool(QLatin1String(name));
  if (kept.generation != generation) kept = {generation, {}};
  for (const auto& [known, tool] : kept.tools)
    if (std::strcmp(known, name) == 0) return tool;
  qx::com::Ptr<QXToolbarTool> tool = MainTool(QLatin1String(name));
  kept.tools.emplace_back(name, tool);
  return tool;
}

// A band of the draw-menu machinery: one it registered, the draw popups, the draw toolbox band
// and the draw sub-bands.
bool isDrawBandName(const QString& name) {
  const QString& toolbox = menusState().gDrawToolbarBand;
  return IsDrawBandName(name) || name == u"id_Draw" || name == u"id_DrawLine" || name == u"id_DrawNode" ||
         name == (toolbox.isEmpty() ? QStringLiteral("Draw") : toolbox) || name.startsWith(QLatin1String("TB_"));
}

// A tool of the draw-menu machinery: a popup it registered or a tool with an id the shell gives.
bool isDrawTool(const QString& name, qint32 toolId) { return IsDrawBandName(name) || IsInternalToolID(toolId); }

// Drops the draw tool's stereotype-group entry for the active diagram, when there is one.
void forgetDrawToolKey(const QString& toolName) {
  const DrawMenuState& draw = drawMenuState();
  if (!draw.gDrawToolIds) return;
  try {
    const QString key = DrawToolKey(toolName);
    if (DrawToolGroupId(key) != 0) draw.gDrawToolIds->Remove(key);
  } catch (const qx::com::ComError&) {
    // a key that cannot be read counts as absent
  }
}

}  // namespace

void ProcessMenuTimer(void (*pass)()) {
  if (commandBarsState().gMenuUpdateBusy || menusState().gEngineInDiagramLogic) return;
  if (commandBarsState().gMenusDirty) {
    menusState().gMenusDue = true;
    commandBarsState().gMenusDirty = false;
    menusState().gMenusDelayed = false;
  } else if (menusState().gMenusDelayed) {
    menusState().gMenusDelayed = false;
  } else if (menusState().gMenusDue) {
    pass();
  }
}

bool MarksReadyForPromptPass() {
  if (commandBarsState().gMenuUpdateBusy || menusState().gEngineInDiagramLogic || menusState().gMenusDelayed) return false;
  if (commandBarsState().gMenusDirty) {
    menusState().gMenusDue = true;
    commandBarsState().gMenusDirty = false;
  }
  return menusState().gMenusDue;
}

void ApplyPendingToolUpdates() {
  const PassEnd end;
  commandBarsState().gMenuUpdateBusy = true;
  if (!commandBarsState().gMenusDirty && !menusState().gMenusDue) return;
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  // The bars are laid out once at the next turn of the event loop, before anything is painted,
  // as every other change of their controls is; the pass's own changes, made after this point,
  // were never in a layout made here either.
  atb->RecalcLayoutSoon();
  if (menusState().gSymbolStyleRefreshDue) {
    menusState().gSymbolStyleRefreshDue = false;
    refresh("UpdateSymbolStyleToolbar", [atb] { UpdateSymbolStyleToolbar(atb); });
  }
  refreshForChild(QStringLiteral("EnableMatrixTools"), atb, !commandsState().gActiveMatrixForm.isNull());
  refreshForChild(QStringLiteral("UpdateEditToolStates"), atb, !commandsState().gActiveEditorChild.isNull());
  if (commandsState().gActivatedChildKind != 0) {
    if (commandsState().gActivatedChildKind == 2) refresh("UpdateMatrixToolStates", [atb] { UpdateMatrixToolStates(atb); });
    commandsState().gActivatedChildKind = 0;
  }
  ToolStateWalk walk;
  QXToolbarTools* tools = atb->Tools();
  // The tools are read from the facts kept of the collection: the engine is asked about their
  // commands together, and they are applied from that list while the collection stays as it was
  // (a hide may take tools out; the rest of the walk then reads them by position again).
  const std::shared_ptr<const ToolFacts> kept = toolFacts(tools);
  const std::vector<ToolFact>& facts = kept->facts;
  // Each standing tool's answer is read at its position in the question.
  std::vector<qsizetype> positions;
  walk.askEngine(pendingCommands(facts, positions));
  qx::com::Ptr<QXToolbarTool> moved;  // a tool read again after the collection changed
  for (qint32 i = tools->Count() - 1; i >= 0; --i) {
    if (i >= tools->Count()) i = tools->Count() - 1;
    if (i < 0) break;
    const ToolFact* fact = tools->mainGeneration() == kept->generation ? &facts[size_t(i)] : nullptr;
    QXToolbarTool* tool = fact ? fact->tool : (moved = tools->itemAt(i)).get();
    walk.useAnswer(fact ? positions[size_t(i)] : -1);
    if (tool) applyTool(atb, tool, fact);
  }
  walk.useAnswer(-1);
  for (const char* name : {"id_Window", "QXIDM_500", "QXIDM_503", "QXIDM_506"})
    if (const auto tool = passTool(tools, name)) tool->setEnabled(true);
  QXDockSystem* dock = mainWindowCalls().MainDock();
  // Next Pane goes to a pane that is open: none while every pane is closed or auto-hidden.
  if (const auto tool = passTool(tools, "QXIDM_504")) {
    const bool open = dock && dock->HasOpenPane();
    tool->setEnabled(open);
    tool->setDisabledReason(open ? QString() : CommandOffReason(0));
  }
  // Hiding and floating act on the active pane.
  const bool paneActive = dock && dock->IsActivePane();
  for (const char* name : {"QXIDM_501", "QXIDM_502"})
    if (const auto tool = passTool(tools, name)) {
      tool->setEnabled(paneActive);
      tool->setDisabledReason(paneActive ? QString() : CommandOffReason(0));
    }
  // The explorer's commands that the tool bars hand to the classic explorer's tree (expand all,
  // show node events) act only while that explorer is shown.
  const bool classicShown = ClassicExplorerShown();
  for (const char* name : {"QXIDM_754", "QXIDM_760"})
    if (const auto tool = passTool(tools, name); tool && IsBrowserCommandCarriedOut(tool->toolID()) &&
                                                          BrowserTakesTool(tool->toolID())) {
      tool->setEnabled(classicShown);
      tool->setDisabledReason(classicShown ? QString() : CommandOffReason(0));
    }
  // Close Diagram acts on the active diagram window or the external editor's window.
  if (const auto tool = passTool(tools, "QXIDM_259")) {
    const MainWindowCalls::ActiveDiagramWindow active = mainWindowCalls().ActiveDiagramWindowInfo();
    const bool diagram = active.diagramWindow || (active.genericWindow && active.tag.startsWith(u"VOX"));
    tool->setEnabled(diagram);
    tool->setDisabledReason(diagram ? QString() : CommandOffReason(0));
  }
  // Clear Recent Links (an entry of the Recent External Links menu itself) empties that menu: off
  // while the menu shows no link.
  if (const auto tool = passTool(tools, "QXIDM_900"); tool && tool->Enabled()) {
    QXToolbarBand* recent = atb->Bands()->find(QStringLiteral("id_RecentExternalLinks"));
    bool any = false;
    // The band's controls are read as they are (a band copy of each would be made to read them).
    if (const qx::ui::CommandBar* bar = recent ? recent->Tools()->bandBar() : nullptr) {
      const QString name = tool->name();
      for (const auto& entry : bar->controls()) {
        if (entry && entry->Parameter() != name) any = entry->Visible() && !entry->Caption().isEmpty();
        if (any) break;
      }
    }
    if (!any) {
      tool->setEnabled(false);
      tool->setDisabledReason(LocalString(kStringNoRecentLinks));
    }
  }
  if (!menusState().gEncyDisplayName.isEmpty())
    if (const auto tool = MainTool(QStringLiteral("QXIDM_798")); tool && mainToolbarCalls().MissingComponentOfTool(tool.get()).isEmpty())
      tool->setEnabled(true);
  const QString drawBand =
      menusState().gDrawToolbarBand.isEmpty() ? QStringLiteral("Draw") : menusState().gDrawToolbarBand;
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
          qx::com::call(s.gServicesEngine, "GetEngineMenuState", {menusState().gEngineMainMenu, tool->toolID(), 0})
              .toInt();
      if (menuState != -1 && !(menuState & 0x1))
        tool->setUpdateFlags(tool->UpdateFlags() | kToolEnablePending | kToolShowPending);
    }
    tool->setUpdateFlags(tool->UpdateFlags() | kToolVerifyPending);
  }
  commandBarsState().gMenusDirty = true;
}

void RemoveToolFromBands(QXToolbar* toolbar, const QString& toolName, bool remove, bool keepDrawKeys) {
  CommandBarsState& s = commandBarsState();
  struct End {
    ~End() {
      commandBarsState().gMenuUpdateBusy = false;
      commandBarsState().gMenusDirty = true;
    }
  } end;
  s.gMenuUpdateBusy = true;
  if (!toolbar) return;
  try {
    QXToolbarBands* bands = toolbar->Bands();
    for (qint32 b = bands->Count() - 1; b >= 0; --b) {
      if (b >= bands->Count()) b = bands->Count() - 1;  // a nested removal took bands away
      if (b < 0) break;
      QXToolbarBand* band = bands->Item(b);
      if (!band) continue;
      const QString bandName = band->BandName();
      QXToolbarTools* bandTools = band->Tools();
      for (qint32 t = bandTools->Count() - 1; t >= 0; --t) {
        const qx::com::Ptr<QXToolbarTool> instance = bandTools->itemAt(t);
        if (!instance || instance->name() != toolName) continue;
        if (!isDrawTool(toolName, instance->toolID())) {
          if (remove || toolName.startsWith(QLatin1String("TB_")))
            bandTools->Remove(toolName);
          else
            instance->setVisible(false);
          continue;
        }
        if (isDrawBandName(bandName))
          bandTools->Remove(toolName);
        else
          instance->setEnabled(false);
        if (!bandName.startsWith(QLatin1String("TB_")) || keepDrawKeys) continue;
        forgetDrawToolKey(toolName);
        if (bandTools->Count() == 0) {
          // The emptied sub-band takes the popup tool that opens it, and itself, along.
          RemoveToolFromBands(toolbar, bandName, false, false);
          s.gMenuUpdateBusy = true;  // the nested removal ended its hold; this one goes on
          break;
        }
      }
    }
    QXToolbarTools* tools = toolbar->Tools();
    for (qint32 i = tools->Count() - 1; i >= 0; --i) {
      const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (!tool || tool->name() != toolName) continue;
      tool->setUpdateFlags(tool->UpdateFlags() & ~(kToolHidePending | kToolShowPending));
      if (toolName.startsWith(QLatin1String("TB_")) || IsDrawBandName(toolName)) {
        try {
          if (QXToolbarBand* own = bands->find(toolName)) {
            own->Tools()->RemoveAll();
            bands->Remove(toolName);
          }
        } catch (const qx::com::ComError&) {
          // a band that cannot be taken away counts as absent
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
