// The main window's command dispatcher and the commands it carries out itself: every executed
// tool ends in ATB_Click, which guards, counts, traces and then runs the command by its exact
// name (the table below) or by the kind of tool (command handlers, the generic command routine,
// macros).
#include "main/shell/FQXMain.h"
#include "main/shell/DiagramForms.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/macros/MacroState.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLine.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ConnectText.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/menus/MenusState.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/ShellState.h"
#include "main/shell/ThreadHooks.h"
#include "main/shell/EncyToolStates.h"
#include "main/shell/FileXmlCommands.h"
#include "main/shell/LodestarIntegration.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/dialogs/FAbout.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/dialogs/QTips.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"
#include "main/shell/WindowList.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/infrastructure/SystemResources.h"
#include "main/infrastructure/Timing.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/browser/FBrowse.h"
#include "main/browser/FViewBrowser.h"

#include "platform/ui/Beep.h"
#include "platform/ado/ConnectString.h"
#include "platform/vb/Strings.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main {

using qx::com::Object;
using qx::com::Ptr;

namespace {

constexpr qint32 kTraceCommand = 257;
constexpr qint32 kTraceReturn = 513;
constexpr qint32 kWorkReferenceLength = 39;
const QString kWizardSection = QStringLiteral("Wizard");
const QString kMergeComponent = QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}");
const QString kHtmlPublisherClass = QStringLiteral("QXHtml.clsHtml");
const QString kDiffEngineClass = QStringLiteral("QXDiffEngine.Application");
const QString kRequirementsLinkClass = QStringLiteral("VavuZerER.clsInit_COM");
const QString kLayoutClass = QStringLiteral("QXDgmLayout.Application");
const QString kFrameworkEditorMacro = QStringLiteral("MAC_QXFRAMEWORKBUILDER.CREATECONTROL.EDITOR");

constexpr qint32 kStringWebPageFailed = 321;
constexpr qint32 kStringWizardFailed = 322;
constexpr qint32 kStringFrameworkEditorCaption = 421;
constexpr qint32 kStringNoPortal = 805;
constexpr qint32 kStringProductName = 55022;
constexpr qint32 kStringModesSection = 55025;
constexpr qint32 kStringWebAddress = 55902;
constexpr qint32 kStringModeKey = 56389;
constexpr qint32 kStringOracleKey = 56476;

QString formClass(const QWidget* form) {
  return form ? qx::ui::windowClassName(qx::ui::handleOf(const_cast<QWidget*>(form))) : QString();
}
bool isDiagramWindow(const QWidget* form) {
  const QString c = formClass(form);
  return c == u"FQXDgmWnd" || c == u"FQXDgmWnd2";
}
bool isViewsExplorer(const QWidget* form) { return formClass(form) == u"FViewBrowser"; }
bool isGenericChild(const QWidget* form) { return formClass(form) == u"FGenericMDI"; }

void writeWizardSetting(const QString& key, const QString& value) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {key, value, kWizardSection});
}

// An IMF call that fills a text buffer of that size; "" when it does not answer 0.
bool imfText(const char* member, qint32 size, QString* text) {
  QVariantList args{QString(size, u' '), size};
  if (qx::com::call(state().gImfEngine, member, args).toInt() != 0) return false;
  *text = qx::vb::CutAtNul(args.value(0).toString()).trimmed();
  return true;
}

}  // namespace

// What one click carries from the dispatcher into the command it runs.
struct FQXMain::CommandClick {
  QXToolbarTool* tool = nullptr;
  QString name;
  QWidget* focus = nullptr;     // the widget with the keyboard focus at the click
  bool FocusInGeneric = false;  // ... and it lies inside the active generic MDI child
  Ptr<QXUI> qxui;               // a QXUI object, made on first use within the click
  QXUI& Ui() {
    if (!qxui) qxui = newQXUI();
    return *qxui;
  }
};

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
    if (paneForm && formClass(paneForm) == u"frmDgmPreview" && (toolId == 267 || toolId == 268)) return;
  }
  CountToolUsage(QString::number(toolId));

  CommandClick click;
  click.tool = Tool;
  click.name = Tool->name();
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
  if (QWidget* child = activeChild(); child && isGenericChild(child) && click.focus && child->isAncestorOf(click.focus))
    click.FocusInGeneric = true;

  const auto& named = namedCommands();
  const auto& routines = routineCommands();
  if (const auto it = named.constFind(click.name); it != named.constEnd())
    it.value()(*this, click);
  else if (const auto r = routines.constFind(click.name); r != routines.constEnd())
    commandHandlers().RunRoutine(r.value(), {});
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

qint32 FQXMain::menuCommandOf(QXToolbarTool* tool) {
  const QString name = tool->name();
  if (namedCommands().contains(name) || routineCommands().contains(name) || tool->IsExtensionTool()) return 0;
  if (name.startsWith(u"QXIDM_")) {
    CommandHandlers& handlers = commandHandlers();
    QXToolbar* atb = m_atb.get();
    const qint32 command = qx::vb::CLng(qx::vb::Val(name.mid(6)));
    if (handlers.IsActiveChildCommand(atb, tool) || handlers.IsToolIdInRange(atb, tool) ||
        handlers.IsEditCommand(atb, tool) || handlers.IsBrowserCommandID(command) || handlers.IsSearchContextTool(name))
      return 0;
    return command;
  }
  if (name.startsWith(u"TB_") || menusState().AppendedTools.contains(name)) return qx::vb::CLng(qx::vb::Val(tool->ExecCommandID()));
  if (name == u"id_SymbolDepictions") return 355;
  return 0;
}

namespace {

// The commands that are the work of an outside program's component (the HTML publisher, the
// diagram comparison, the requirements link, the planning tool and the SAP bridge), by the
// component's ProgID.
const QHash<QString, QString>& componentTools() {
  static const QHash<QString, QString> components{{QStringLiteral("QXIDM_257"), kHtmlPublisherClass},
                                                  {QStringLiteral("QXIDM_228"), kDiffEngineClass},
                                                  {QStringLiteral("QXIDM_229"), kDiffEngineClass},
                                                  {QStringLiteral("QXIDM_230"), kDiffEngineClass},
                                                  {QStringLiteral("QXIDM_818"), kRequirementsLinkClass},
                                                  {QStringLiteral("QXIDM_817"), QLatin1String(kLodestarDialogClass)},
                                                  {QStringLiteral("QXIDM_824"), QLatin1String(kSapBridgeClass)}};
  return components;
}

// Tools carried out by a routine of another module under another name than their own.
const QHash<QString, QString>& otherModuleRoutines() {
  static const QHash<QString, QString> routines{{QStringLiteral("QXIDM_10048"), QStringLiteral("LoadHeatMapManager")},
                                                {QStringLiteral("QXIDM_10053"), QStringLiteral("SetActiveChangeRequest")},
                                                {QStringLiteral("QXIDM_10055"), QStringLiteral("SetActiveChangeRequest")}};
  return routines;
}

// The tools MissingComponentOf judges one by one (each has its case there).
const QStringList kNamedComponentChecks{QStringLiteral("QXIDM_173"), QStringLiteral("QXIDM_731"),
                                        QStringLiteral("QXIDM_422"), QStringLiteral("QXIDM_423"),
                                        QStringLiteral("QXIDM_421")};

}  // namespace

QString FQXMain::MissingComponentOf(const QString& toolName) {
  const QString component = componentTools().value(toolName);
  if (!component.isEmpty()) return qx::com::isRegistered(component) ? QString() : component;
  // The help topics: the engine has no help viewer (it only notes the request).
  if (toolName == u"QXIDM_173") return QStringLiteral("help viewer");
  // The encyclopedia manager is a member of the repository dialogs component, which this build's
  // may not publish.
  if (toolName == u"QXIDM_731") {
    bool present = false;
    qx::com::ignoreComError([&] {
      const Ptr<Object> dialogs = qx::com::createObject(QLatin1String(kEncyDialogsClass));
      present = dialogs && qx::com::hasMember(dialogs.get(), "ShowEncyclopediaDialog");
    });
    return present ? QString() : QStringLiteral("ShowEncyclopediaDialog");
  }
  // The merge component of this build starts a merge only: merging and comparing the
  // workspaces outside a started merge are not carried out.
  if (toolName == u"QXIDM_422") return QStringLiteral("MergeCommand2");
  if (toolName == u"QXIDM_423") return QStringLiteral("MergeCommand3");
  // Merging workspaces starts with the engine library's merge preparation.
  if (toolName == u"QXIDM_421") {
    try {
      EngineLibraryFunction("MergeExtractPreparation");
      return {};
    } catch (const qx::com::ComError&) {
      return QStringLiteral("MergeExtractPreparation");
    }
  }
  // A command carried out by a routine of a module this build does not have.
  QString routine = routineCommands().value(toolName);
  if (const auto other = otherModuleRoutines().constFind(toolName); other != otherModuleRoutines().constEnd())
    routine = other.value();
  return routine.isEmpty() || commandHandlers().HasRoutine(routine) ? QString() : routine;
}

QMap<QString, QString> FQXMain::MissingComponents() {
  // Every name MissingComponentOf answers for: the outside components' tools, its named cases
  // and the tools carried out by routines.
  QMap<QString, QString> missing;  // a few entries: no table of spans to allocate per pass
  const auto check = [&missing](const QString& name) {
    if (QString component = MissingComponentOf(name); !component.isEmpty()) missing.insert(name, std::move(component));
  };
  for (const auto* names : {&componentTools(), &routineCommands(), &otherModuleRoutines()})
    for (auto it = names->keyBegin(); it != names->keyEnd(); ++it) check(*it);
  for (const QString& name : kNamedComponentChecks) check(name);
  return missing;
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
    const qint32 command = qx::vb::CLng(qx::vb::Val(name.mid(6)));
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

// ---- commands of several steps ---------------------------------------------------------------

void FQXMain::runClipboardCommand(CommandClick& click, qint32 command, const char* logText) {
  QWidget* diagram = ActiveDiagramForm();
  if (!diagram) return;
  if (isDiagramWindow(diagram)) {
    QWidget* control = DiagramControlOf(diagram);
    if (click.focus && (click.focus == diagram || (control && click.focus == control)))
      commandHandlers().ExecuteMenuCommand(command);
    return;
  }
  if (commandHandlers().IsEditCommand(m_atb.get(), click.tool) && click.FocusInGeneric)
    commandHandlers().RunEditCommand(m_atb.get(), click.tool);
  else
    WriteLog(QLatin1String(logText));
}

void FQXMain::runNewObjectRequest(qint32 kind) {
  CommandBarsState& s = commandBarsState();
  QWidget* pane = m_dock ? m_dock->GetActiveForm() : nullptr;
  if (isViewsExplorer(pane)) {
    if (auto* explorer = qobject_cast<FViewBrowser*>(pane)) explorer->NewRequested(kind);
    return;
  }
  if (s.gClassicExplorerForm) {
    paneOf<ClassicExplorerPane>(s.gClassicExplorerForm.data()).NewRequested(kind);
    return;
  }
  if (s.gViewsExplorers->Count() == 0) {
    const bool before = s.gShowExplorer;
    s.gShowExplorer = true;
    struct Restore {
      bool value;
      ~Restore() { commandBarsState().gShowExplorer = value; }
    } restore{before};
    dockServices().OpenViewsExplorer(0);
  }
  commandHandlers().RunRoutine(QStringLiteral("NewFormRequested"), {kind});
}

void FQXMain::OSLCCR2_Change() {
  WriteLog(QStringLiteral("OSLCCR2_Change"));
  if (!m_atb) return;
  const Ptr<QXToolbarTool> tool = m_atb->Tools()->item(QStringLiteral("QXIDM_10055"));
  if (!tool) return;
  const QString text = tool->Text();
  const QString reference = text.left(kWorkReferenceLength);
  if (text.size() > kWorkReferenceLength) tool->setText(reference);
  if (reference == m_lastWorkReference) return;
  WriteLog(QStringLiteral("OSLCCR2_Change: changed to ") + reference);
  if (!reference.isEmpty() && tool->CBListFindItem(reference) == 0) tool->CBListAddItem(reference);
  writeWizardSetting(QStringLiteral("WorkReference"), reference);
  bool reminder = false;
  if (Encyclopedia* ency = objectModelState().gEncyclopedia.get()) reminder = ency->CRRefWarningOn();
  writeWizardSetting(QStringLiteral("WorkReferenceReminder"), reminder ? QStringLiteral("1") : QStringLiteral("0"));
  commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {reference});
  m_lastWorkReference = reference;
}

void FQXMain::RunWorkspaceMergeCommand(const QString& toolName, CommandClick& click) {
  const Ptr<Object> merge = qx::com::createObject(kMergeComponent);
  UpdateTool421State(false, false);
  if (toolName == u"QXIDM_421") {
    engineRequests().MergeExtractPreparation();
    Encyclopedia& ency = requireOpenEncyclopedia();
    QVariant cancelled = false, workspace = qint32(ency.GetWorkspaceID()), first, second, unused;
    qx::com::call(merge, "SetUpMerge",
                  {qx::com::byRef(cancelled), qx::com::byRef(workspace), qx::com::byRef(first), qx::com::byRef(second),
                   QString(), true, qx::com::byRef(unused)});
    if (!cancelled.toBool() && ency.SetWorkspaceID(qint16(workspace.toInt())) == 0) {
      QVariant paneValue;
      qx::com::call(merge, "MergePaneValue", {qx::com::byRef(paneValue)});
      click.Ui().InitMerge(workspace.toInt(), qx::vb::CLng(first), qx::vb::CStr(second), true,
                           qx::vb::CInt(paneValue));
    }
  } else if (toolName == u"QXIDM_422") {
    QVariant result, value;
    qx::com::call(merge, "MergeCommand2", {qx::com::byRef(result), 0, qx::com::byRef(value), false, 1});
  } else if (toolName == u"QXIDM_423") {
    QVariant result, first, value;
    qx::com::call(merge, "MergeCommand3",
                  {qx::com::byRef(result), qx::com::byRef(first), 0, qx::com::byRef(value), false, 1});
  }
  UpdateTool421State(true, true);
}

void FQXMain::runWorkspaceCommand(const QString& toolName) {
  qx::com::ignoreComError([&] {
    if (!commandHandlers().IsWorkspaceEnabled() || !commandLineOptions().gWorkspacesOn) return;
    QString auditId, connect;
    if (!imfText("QXGetCurrentAuditId", 32, &auditId)) return;
    if (!imfText("QXGetEncyConnectionString", 1024, &connect)) return;
    if (!connect.contains(u'|')) return;
    const QString part = qx::ado::connectPartAfterBar(connect);
    const Ptr<Object> component = qx::com::createObject(QLatin1String(kWorkspaceLookupClass));
    if (toolName == u"QXIDM_813") {
      QVariant workspace = 0;
      const qint32 result =
          qx::com::call(component, "SwitchWorkspace", {auditId, part, 0, qx::com::byRef(workspace)}).toInt();
      if ((result & 1) == 0) requireOpenEncyclopedia().SetWorkspaceID(qint16(workspace.toInt()));
    } else {
      QVariant connection;
      qx::com::call(component, "ManageWorkspaces", {auditId, part, 0, qx::com::byRef(connection)});
      UpdateWorkspaceTools();
    }
  });
}

// ---- the commands carried out by name --------------------------------------------------------

// Commands that hand over to a routine of another module, without arguments.
const QHash<QString, QString>& FQXMain::routineCommands() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const char* row : {"QXIDM_204=CloseAllChildWindows", "QXIDM_409=ShowFeedbackDialog",
                            "miWReportsClear=ClearReportWindows", "QXIDM_411=RunSupportInfoTool",
                            "QXIDM_10054=ConfigureOSLCChangeManagement", "QXIDM_825=ConfigureOSLCProviders",
                            "QXIDM_921=SelectOSLCGlobalConfiguration", "QXIDM_826=CreateSymbolCMLinks",
                            "QXIDM_827=CreateDiagramCMLink", "QXIDM_828=CreateSymbolAMLinks",
                            "QXIDM_829=CreateDiagramAMLink", "QXIDM_831=CreateSymbolRMLinks",
                            "QXIDM_832=CreateDiagramRMLink", "QXIDM_833=ShowSymbolIncomingOSLCLinks",
                            "QXIDM_834=ShowDiagramIncomingOSLCLinks", "QXIDM_836=RemoveSymbolOSLCLinks",
                            "QXIDM_837=RemoveDiagramOSLCLinks", "QXIDM_824=ImportSapProject",
                            "QXIDM_798=RunSpellChecker"}) {
      const QString text = QLatin1String(row);
      t.insert(text.section(u'=', 0, 0), text.section(u'=', 1));
    }
    return t;
  }();
  return table;
}

// The commands the window carries out itself --------------------------------------------------------

const QHash<QString, FQXMain::NamedCommand>& FQXMain::namedCommands() {
  static const QHash<QString, NamedCommand> table = [] {
    QHash<QString, NamedCommand> t;
    auto add = [&t](std::initializer_list<const char*> names, NamedCommand run) {
      for (const char* n : names) {
        Q_ASSERT(!t.contains(QLatin1String(n)) && !routineCommands().contains(QLatin1String(n)));
        t.insert(QLatin1String(n), run);
      }
    };
    using F = FQXMain;
    using C = CommandClick;
    // Line-type picker.
    add({"id_HelpMePickALineType", "QXIDM_10"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(0); });
    add({"QXIDM_11"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(1); });
    add({"QXIDM_12"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(2); });
    add({"QXIDM_13"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(3); });
    add({"QXIDM_14"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(4); });
    add({"QXIDM_68"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(5); });
    add({"QXIDM_69"}, [](F&, C& c) { c.Ui().HelpMePickALineType2(6); });

    // Clipboard and delete.
    add({"QXIDM_83"}, [](F& f, C& c) { f.runClipboardCommand(c, 83, "Cut command - no known form"); });
    add({"QXIDM_84"}, [](F& f, C& c) { f.runClipboardCommand(c, 84, "Copy command - no known form"); });
    add({"QXIDM_85"}, [](F& f, C& c) { f.runClipboardCommand(c, 85, "Paste command - no known form"); });
    add({"QXIDM_86"}, [](F& f, C& c) { f.runClipboardCommand(c, 86, "Delete command - no known form"); });

    // Encyclopedia, login and about.
    add({"QXIDM_164"}, [](F&, C&) { OpenEncyclopediaCommand(); });
    add({"QXIDM_124"}, [](F&, C&) { ShowLoginDialog(true); });
    add({"QXIDM_1"}, [](F& f, C&) {
      commandHandlers().ExecuteMenuCommand(1);
      ShowAboutBox(&f);
    });

    // File > Import and File > Export: XML (or an asset) and BPMN.
    add({"QXIDM_344"}, [](F&, C&) { RunFileImport(false); });
    add({"QXIDM_10069"}, [](F&, C&) { RunFileImport(true); });
    add({"QXIDM_345"}, [](F& f, C&) { RunFileExport(f.m_dock->GetActiveForm(), false); });
    add({"QXIDM_10070"}, [](F& f, C&) { RunFileExport(f.m_dock->GetActiveForm(), true); });

    // New object.
    add({"QXIDM_140"}, [](F& f, C&) { f.runNewObjectRequest(3); });
    add({"QXIDM_145"}, [](F& f, C&) { f.runNewObjectRequest(1); });

    // Windows and docking panes.
    add({"QXIDM_500"}, [](F& f, C& c) {
      c.tool->setChecked(!c.tool->Checked());
      f.m_dock->AutoHideAllPanes(c.tool->Checked());
    });
    add({"QXIDM_501"}, [](F& f, C&) { f.m_dock->HideActivePane(); });
    add({"QXIDM_502"}, [](F& f, C&) { f.m_dock->FloatActivePane(); });
    add({"QXIDM_503"}, [](F& f, C&) { f.m_dock->HideWorkspace(); });
    add({"QXIDM_504"}, [](F& f, C&) { f.m_dock->SetFocusToNextPane(); });
    add({"QXIDM_506"}, [](F& f, C&) {
      if (f.m_dock->IsActivePane())
        f.m_dock->CloseActivePane();
      else if (QWidget* child = f.activeChild())
        commandHandlers().RunRoutine(QStringLiteral("CloseMDIChild"), {qx::com::toVariant(qx::com::ObjectRef(child))});
    });
    add({"QXIDM_259"}, [](F& f, C&) {
      QWidget* diagram = f.ActiveDiagramForm();
      if (!diagram) return;
      QWidget* child = f.activeChild();
      const bool voxEditor = isGenericChild(child) && child->property("Tag").toString().startsWith(u"VOX");
      if (isDiagramWindow(diagram) || voxEditor)
        commandHandlers().RunRoutine(QStringLiteral("CloseMDIChild"), {qx::com::toVariant(qx::com::ObjectRef(diagram))});
    });
    add({"QXIDM_9"}, [](F&, C&) { dockServices().OpenPictureBrowser(); });
    add({"QXIDM_761"}, [](F&, C&) { dockServices().OpenReferencedByPane(); });
    add({"QXIDM_10041"}, [](F&, C&) { dockServices().OpenPreviewPane(); });
    add({"QXIDM_60299"}, [](F&, C&) { objectModelState().gShowClassicExplorerRequest = true; });
    add({"QXIDM_30005"}, [](F&, C&) { objectModelState().gShowViewsExplorerRequest = true; });
    add({"QXIDM_10034"}, [](F&, C&) { shellState().gShowPropertiesRequest = true; });
    add({"QXIDM_10007"}, [](F& f, C&) {
      qx::com::ignoreComError([&] {
        QWidget* pane = f.m_dock->GetActiveForm();
        if (isViewsExplorer(pane)) {
          if (auto* explorer = qobject_cast<FViewBrowser*>(pane)) {
            explorer->RefreshViewBrowser();
            explorer->SetFocusToBrowserTree();
          }
        } else if (auto* classic = qobject_cast<FBrowse*>(commandBarsState().gClassicExplorerForm.data())) {
          classic->RefreshFromTool();
          classic->RefreshDetail();
          classic->RefreshReferencedByBrowser();
        }
        SetStatusPanelText(1, QCoreApplication::translate("FQXMain", "The explorer is read again."));
      });
    });
    add({"QXIDM_9100"}, [](F&, C&) { ShowNextTip(); });
    add({"QXIDM_10043"}, [](F&, C&) { newQXUI()->ShowHistory(); });
    add({"QXIDM_10048"}, [](F&, C&) {
      commandHandlers().RunRoutine(commandBarsState().bDVMOpen ? QStringLiteral("FocusHeatMapManager")
                                                    : QStringLiteral("LoadHeatMapManager"),
                                   {});
    });

    // Comparing workspaces.
    add({"QXIDM_819"}, [](F& f, C&) {
      if (const Ptr<Diagram> diagram = CurrentDiagram()) {
        qint32 id = diagram->ddId();
        QString name = diagram->name();
        objectModelState().gEncyclopedia->CompareWorkspace(id, name);
      } else if (QWidget* pane = f.m_dock->GetActiveForm(); isViewsExplorer(pane)) {
        // The views browser control is a component made by its ProgID: its compare goes by name.
        qx::com::call(paneOf<ViewsExplorerPane>(pane).uctViewBrowserctl(), "CompareWorkspaces");
      }
    });

    // Macros.
    add({"QXIDM_10000"}, [](F& f, C&) {
      if (menusState().gAuditIDSeen && f.m_vbaPresent) macroHost().ShowMacrosDialog();
    });
    add({"QXIDM_10001"}, [](F&, C&) {
      if (menusState().gAuditIDSeen) macroHost().ShowProjectManager();
    });
    add({"QXIDM_10002"}, [](F& f, C&) {
      if (f.m_vbaPresent) macroHost().ShowProjectExplorer();
    });
    add({"QXIDM_10003"}, [](F& f, C&) {
      if (menusState().gAuditIDSeen && f.m_vbaPresent) f.m_showMacroEditorPending = true;
    });

    // Symbol style, text and pens.
    add({"QXIDM_10049"}, [](F& f, C&) {
      commandHandlers().RunToolRoutine(QStringLiteral("UpdateSymbolStyleToolbar"), f.m_atb.get(), nullptr);
    });
    add({"QXIDM_10060", "QXIDM_10066", "QXIDM_10068", "QXIDM_10063", "QXIDM_10065"},
        [](F& f, C& c) { commandHandlers().RunToolRoutine(QStringLiteral("ManageNamedStyles"), f.m_atb.get(), c.tool); });
    add({"QXIDM_10012", "QXIDM_10013", "QXIDM_10014", "QXIDM_10010", "QXIDM_10011"},
        [](F& f, C& c) { commandHandlers().RunToolRoutine(QStringLiteral("ApplySymbolStyle"), f.m_atb.get(), c.tool); });
    add({"QXIDM_10016", "QXIDM_10015", "QXIDM_10017"}, [](F& f, C& c) {
      for (const char* n : {"QXIDM_10016", "QXIDM_10015", "QXIDM_10017"})
        if (const Ptr<QXToolbarTool> t = f.m_atb->Tools()->item(QLatin1String(n))) t->setChecked(false);
      c.tool->setChecked(true);
      commandHandlers().RunToolRoutine(QStringLiteral("ApplyTextAlignment"), f.m_atb.get(), c.tool);
    });
    add({"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"}, [](F& f, C& c) {
      for (const char* n : {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"})
        if (const Ptr<QXToolbarTool> t = f.m_atb->Tools()->item(QLatin1String(n))) t->setChecked(false);
      c.tool->setChecked(true);
      commandHandlers().RunToolRoutine(QStringLiteral("ApplyTextAlignment"), f.m_atb.get(), c.tool);
      commandHandlers().RunRoutine(QStringLiteral("ChangeDetailForPendingSelection"), {});
    });
    add({"QXIDM_10032"}, [](F& f, C& c) {
      commandHandlers().RunToolRoutine(QStringLiteral("RunSelectedSymbolCommand"), f.m_atb.get(), c.tool);
    });
    add({"id_Pens"}, [](F&, C&) { commandHandlers().RunToolRoutine(QStringLiteral("ApplyPenToSelection"), nullptr, nullptr); });
    add({"QXIDM_10033"}, [](F&, C&) { commandHandlers().RunToolRoutine(QStringLiteral("ApplyZoom"), nullptr, nullptr); });

    // Command bars, help and support.
    add({"QXIDM_10008"}, [](F& f, C&) {
      if (!f.m_atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      f.m_atb->ShowCustomizeToolbarsDialog();
    });
    add({"QXIDM_10009"}, [](F& f, C&) { f.ConfirmResetToolbars(); });
    add({"QXIDM_173"}, [](F&, C&) { commandHandlers().ExecuteMenuCommand(173); });

    // Workspaces, merge and change management.
    add({"QXIDM_421", "QXIDM_422", "QXIDM_423"}, [](F& f, C& c) { f.RunWorkspaceMergeCommand(c.name, c); });
    add({"QXIDM_10055"}, [](F& f, C&) { f.OSLCCR2_Change(); });
    add({"QXIDM_10053"}, [](F& f, C&) {
      const Ptr<QXToolbarTool> combo = f.m_atb->Tools()->item(QStringLiteral("QXIDM_10053"));
      if (!combo || combo->CBListIndex() <= 0) return;
      const QString text = combo->CBListItem(combo->CBListIndex() - 1);
      combo->setToolTipText(text);
      commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {text});
    });
    add({"QXIDM_10056"}, [](F& f, C&) {
      const Ptr<QXToolbarTool> check = f.m_atb->Tools()->item(QStringLiteral("QXIDM_10056"));
      if (!check) return;
      check->setChecked(!check->Checked());
      writeWizardSetting(QStringLiteral("WorkReferenceReminder"),
                         check->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // A mode picked in the Modes combo is set at once, as the band's Set Diagram Mode does.
    add({"QXIDM_10051", "QXIDM_10052"}, [](F& f, C&) {
      const Ptr<Diagram> diagram = CurrentDiagram();
      if (!diagram) return;
      const Ptr<QXToolbarTool> modes = f.m_atb->Tools()->item(QStringLiteral("QXIDM_10051"));
      const QString mode = modes ? modes->CBListItem(modes->CBListIndex() - 1) : QString();
      const qint32 type = diagram->QXType();
      WriteIni(LocalString(kStringModesSection), LocalString(kStringModeKey) + QString::number(type), mode);
      qx::com::call(state().gServicesEngine, "DiagramModeChanged", {diagram->Handle(), type});
      commandHandlers().RunRoutine(QStringLiteral("RefreshPropertyEditor"), {});
    });

    // Planning tool.
    add({"QXIDM_817"}, [](F&, C&) { commandHandlers().RunRoutine(QStringLiteral("ShowLodestarIntegration"), {true, 0, 0}); });

    // Outside components and programs.
    add({"QXIDM_77"}, [](F& f, C&) {
      // The outside layout program first, where it is installed; then the engine's layout.
      if (qx::com::isRegistered(kLayoutClass))
        qx::com::call(qx::com::createObject(kLayoutClass), "Run", {QString::number(qint64(qx::ui::handleOf(&f)))});
      commandHandlers().ExecuteMenuCommand(77);
    });
    add({"QXIDM_257"}, [](F&, C&) {
      qx::com::ignoreComError([] {
        const Ptr<Object> publisher = qx::com::createObject(kHtmlPublisherClass);
        qx::com::put(publisher, "ShowMessages", true);
        qx::com::call(publisher, "Launch");
      });
    });
    add({"QXIDM_228"}, [](F&, C&) {
      qx::com::call(qx::com::createObject(kDiffEngineClass), "Run", {QStringLiteral("2")});
    });
    add({"QXIDM_229"}, [](F&, C&) {
      qx::com::call(qx::com::createObject(kDiffEngineClass), "Run", {QStringLiteral("3")});
    });
    add({"QXIDM_230"}, [](F&, C&) {
      qx::com::call(qx::com::createObject(kDiffEngineClass), "Run",
                    {QStringLiteral("5 ") + GetAppPath()});
    });
    add({"QXIDM_818"}, [](F&, C&) {
      qx::com::ignoreComError([] { qx::com::call(qx::com::createObject(kRequirementsLinkClass), "Launch"); });
    });
    add({"QXIDM_283"}, [](F& f, C&) {
      const int result = qx::win::ShellExecute(qx::ui::handleOf(&f), QStringLiteral("open"), LocalString(kStringWebAddress),
                                               QString(), QString(), 5);
      if (result <= 32) ShowMessage(LocalString(kStringWebPageFailed), qx::win::vbCritical);
    });
    add({"QXIDM_286"}, [](F& f, C&) {
      int result = 0;
      qx::com::ignoreComError([&] {
        result = qx::win::ShellExecute(qx::ui::handleOf(&f), shellState().gShellVerb, GetAppPath() + QStringLiteral("/QXWizard.exe"),
                                       QStringLiteral("LaunchedFromQX"), QString(), 1);
      });
      if (result <= 32) ShowMessage(LocalString(kStringWizardFailed), 0);
    });
    add({"QXIDM_821"}, [](F&, C&) {
      const QString address = commandHandlers().OpenKorvanePortal();
      if (address.isEmpty())
        ShowMessage(LocalString(kStringNoPortal), qx::win::vbInformation);
      else
        commandHandlers().RunRoutine(QStringLiteral("OpenURL"), {address});
    });
    add({"QXIDM_731"}, [](F&, C&) {
      qx::com::call(qx::com::createObject(QLatin1String(kEncyDialogsClass)), "ShowEncyclopediaDialog",
                    {qx::com::toVariant(qx::com::ObjectRef(objectModelState().gEncyclopedia))});
    });
    add({"QXIDM_352"}, [](F&, C&) {
      CommandLineOptions& s = commandLineOptions();
      qint32 result = 1;
      QString connect;
      qint32 workspace = 0;
      if (!objectModelState().gEncyclopedia) {
        const bool oracle = s.gOracle2 || s.gOracle2Version ||
                            GetIni(MainSection(), LocalString(kStringOracleKey), QString()) == u"T";
        QVariant text = QString(), a, b, c;
        result = qx::com::call(qx::com::createObject(QLatin1String(kEncyDialogsClass)), "SelectRepository",
                               {594, QString(), qx::com::byRef(text), qx::com::byRef(a), qx::com::byRef(b),
                                qx::com::byRef(c), oracle ? 6 : 134})
                     .toInt();
        if (result == 1) connect = CutSelectedConnectText(text.toString());
      } else {
        Encyclopedia& ency = requireOpenEncyclopedia();
        connect = qx::ado::connectPartAfterBar(ency.ConnectString());
        if (ency.IsEncyWorkspaceEnabled()) workspace = ency.GetWorkspaceID();
      }
      if (result != 1) return;
      qx::com::ignoreComError([&] {
        const Ptr<Object> manager = qx::com::createObject(QStringLiteral("QXUtils.QXFileManager"));
        qx::com::call(manager, "Init", {LocalString(kStringProductName), QVariant(), connect, workspace});
        qx::com::call(manager, "Show", {true});
      });
    });
    add({"QXIDM_813", "QXIDM_814"}, [](F& f, C& c) { f.runWorkspaceCommand(c.name); });
    return t;
  }();
  return table;
}

}  // namespace qx::main
