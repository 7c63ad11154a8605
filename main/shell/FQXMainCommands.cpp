// The main window's command dispatcher: every executed tool ends in ATB_Click, which guards,
// counts, traces and then runs the command by its exact name (the command tables of the window
// and of the areas below, commandIndex) or by the kind of tool (command handlers, the generic
// command routine, macros).
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/ThreadHooks.h"
#include "main/shell/WindowList.h"
#include "main/objectmodel/QXUI.h"
#include "main/links/LinkCommands.h"

#include "main/commands/CommandHandlers.h"
#include "main/menus/MenusState.h"
#include "main/commands/NamedStyleCommands.h"
#include "main/commands/PenCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/ZoomTools.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/infrastructure/SystemResources.h"
#include "main/infrastructure/Timing.h"
#include "main/infrastructure/ToolCalls.h"

#include "platform/ui/Beep.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main {

using qx::com::Ptr;

namespace {

constexpr qint32 kTraceCommand = 257;
constexpr qint32 kTraceReturn = 513;
const QString kFrameworkEditorMacro = QStringLiteral("MAC_QXFRAMEWORKBUILDER.CREATECONTROL.EDITOR");

constexpr qint32 kStringFrameworkEditorCaption = 421;

}  // namespace

QWidget* FQXMain::activeChild() const {
  // The active child even while another application's window is active.
  QMdiSubWindow* sub = m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
  QWidget* child = sub ? sub->widget() : nullptr;
  // A child that is unloading is no longer the active one.
  return child && !child->property("unloaded").toBool() ? child : nullptr;
}

// ---- the dispatcher ---------------------------------------------------------------------------

void FQXMain::ATB_Click(QXToolbarTool* Tool) {
  if (!Tool) return;
  ProgramState& s = state();
  shellState().gPendingToolId = 0;
  if (m_tbUpdating) return;
  if (!s.gStartupDone) return;
  if (s.gHoldBackUI) {
    qx::ui::beep();
    return;
  }
  const qint32 toolId = Tool->toolID();
  if (m_dock) {
    QWidget* paneForm = m_dock->GetActiveForm();
    if (paneForm && FormClassOf(paneForm) == u"frmDgmPreview" && (toolId == 267 || toolId == 268)) return;
  }
  CountToolUsage(QString::number(toolId));

  CommandClick click;
  click.tool = Tool;
  click.name = Tool->name();
  click.toolbar = m_atb.get();
  click.window = this;
  const bool exempt = click.name == u"QXIDM_251" || click.name == u"QXIDM_10000";
  if (!exempt) {
    if (!CheckSystemResources()) return;
    s.gHoldBackUI = true;
  }
  const QString traced = click.name + u' ' + Tool->Caption();
  TraceCommand(QStringLiteral("Menu command ") + traced, kTraceCommand);

  // A failing command must not leave the busy flag set (every later click would only beep):
  // the flag is cleared and the return traced as the error passes on.
  struct Unwinding {
    const QString& traced;
    bool clearBusy;
    int exceptions = std::uncaught_exceptions();
    ~Unwinding() {
      if (std::uncaught_exceptions() <= exceptions) return;
      TraceCommand(QStringLiteral("Return from menu command ") + traced, kTraceReturn);
      if (clearBusy) state().gHoldBackUI = false;
    }
  } unwinding{traced, !exempt};

  click.focus = QApplication::focusWidget();
  if (QWidget* child = activeChild();
      child && FormClassOf(child) == u"FGenericMDI" && click.focus && child->isAncestorOf(click.focus))
    click.FocusInGeneric = true;

  if (const ToolCommand command = commandIndex().find(click.name))
    command(click);
  else
    dispatchByKind(click);

  if (toolCalls().IsInternalToolID(toolId)) {
    const Ptr<QXUI> qxui = newQXUI();
    const qint32 window = qxui->GetActiveDiagramWindow();
    if (window > 0) qxui->SetActiveDiagramWindow(window);
  }
  TraceCommand(QStringLiteral("Return from menu command ") + traced, kTraceReturn);
  s.gHoldBackUI = false;
  if (m_atb) m_atb->RecalcLayout();
}

namespace {

// The number after "QXIDM_" as Val reads it: a plain run of up to nine digits (every shipped
// tool's name) is read without Val's parse of a double, as each tool-state pass asks.
qint32 commandNumberOf(const QString& name) {
  const QStringView digits = QStringView(name).mid(6);
  if (!digits.isEmpty() && digits.size() <= 9) {
    qint32 number = 0;
    bool plain = true;
    for (const QChar c : digits) {
      if (c < u'0' || c > u'9') {
        plain = false;
        break;
      }
      number = number * 10 + (c.unicode() - u'0');
    }
    if (plain) return number;
  }
  return qx::vb::CLng(qx::vb::Val(name.mid(6)));
}

}  // namespace

qint32 FQXMain::menuCommandOf(QXToolbarTool* tool) {
  const QString name = tool->name();
  if (commandIndex().contains(name) || tool->IsExtensionTool()) return 0;
  if (name.startsWith(u"QXIDM_")) {
    CommandHandlers& handlers = commandHandlers();
    QXToolbar* atb = m_atb.get();
    const qint32 command = commandNumberOf(name);
    if (handlers.IsActiveChildCommand(atb, tool) || handlers.IsToolIdInRange(atb, tool) ||
        handlers.IsEditCommand(atb, tool) || handlers.IsBrowserCommandID(command) || handlers.IsSearchContextTool(name))
      return 0;
    return command;
  }
  if (name.startsWith(u"TB_") || menusState().AppendedTools.contains(name)) return qx::vb::CLng(qx::vb::Val(tool->ExecCommandID()));
  if (name == u"id_SymbolDepictions") return 355;
  return 0;
}

qint32 FQXMain::EngineCommandOf(QXToolbarTool* tool) {
  // The generic routine carries out leaving the program and help itself.
  const qint32 command = menuCommandOf(tool);
  if (command == kExitCommand || command == kHelpCommand) return 0;
  // A pop-up named by a command number (QXIDM_420, Workspace Merge) opens its sub-band: the
  // number only names it.
  try {
    if (tool->name().startsWith(u"QXIDM_") && tool->SubBand()) return 0;
  } catch (const qx::com::ComError&) {
  }
  return command;
}

void FQXMain::dispatchByKind(CommandClick& click) {
  CommandHandlers& handlers = commandHandlers();
  QXToolbar* atb = m_atb.get();
  QXToolbarTool* tool = click.tool;
  const QString& name = click.name;
  if (ActivateListedWindow(name)) return;
  if (tool->IsExtensionTool()) {
    handlers.RunExtensionToolCommand(atb, tool);
    return;
  }
  if (name.startsWith(u"QXIDM_")) {
    const qint32 command = commandNumberOf(name);
    if (handlers.IsActiveChildCommand(atb, tool))
      return handlers.SelectPen(atb, tool);
    if (handlers.IsToolIdInRange(atb, tool)) return handlers.RunMatrixCommand(atb, tool);
    if (handlers.IsEditCommand(atb, tool)) return handlers.RunEditCommand(atb, tool);
    if (handlers.IsBrowserCommandID(command)) return handlers.RunBrowserCommand(command);
    if (handlers.IsSearchContextTool(name)) return handlers.RunSearch(atb, tool);
    return handlers.ExecuteMenuCommand(command);
  } else if (name.startsWith(u"COLOR_")) {
    handlers.RunColorCommand(atb, tool);
    return;
  } else if (name.startsWith(u"MAC_")) {
    if (ActivateOpenFrameworkEditor(name)) return;
    QString argument;
    try {
      argument = tool->MacroArgument();
    } catch (const qx::com::ComError&) {
      argument.clear();
    }
    if (argument.isEmpty()) {
      macroHost().ExecuteMacro(name, nullptr);
    } else {
      QVariant text(argument);  // the item's text is the macro's one argument
      macroHost().ExecuteMacro(name, &text);
    }
    return;
  }
  if (const qint32 command = menuCommandOf(tool)) handlers.ExecuteMenuCommand(command);
}

bool FQXMain::ActivateOpenFrameworkEditor(const QString& name) {
  if (name != kFrameworkEditorMacro) return false;
  const QString caption = LocalString(kStringFrameworkEditorCaption);
  for (QWidget* form : QApplication::topLevelWidgets()) {
    if (form->windowTitle() != caption) continue;
    form->setFocus();
    form->resize(qx::ui::pixelsX(7540), qx::ui::pixelsY(7940));
    form->update();
    return true;
  }
  return false;
}

// ---- the commands carried out by name --------------------------------------------------------

const CommandIndex& FQXMain::commandIndex() {
  // A tool name is in one row of one table; the dispatch tests hold the tables to that.
  static const CommandIndex index{windowCommands(),    encyclopediaCommands(), outsideProgramCommands(),
                                  macroCommands(),     oslc::linkCommands(),   symbolStyleCommands(),
                                  namedStyleCommands(), penCommands(),          zoomCommands()};
  return index;
}

}  // namespace qx::main
