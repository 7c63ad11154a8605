// The main window's commands on the encyclopedia: opening it and logging in, the About box, XML
// and BPMN import and export, the file manager and the encyclopedia manager, comparing,
// switching, managing and merging workspaces, the diagram modes, the change management of the
// lifecycle links (the active change request, the work reference and its reminder) and the heat
// maps.
#include "main/shell/FQXMain.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/FileXmlCommands.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/diagram/Diagram.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"

#include "main/commands/CommandHandlers.h"
#include "main/commands/ConnectText.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/dialogs/FAbout.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/WorkspaceXml.h"

#include "platform/ado/ConnectString.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace qx::main {

using qx::com::Object;
using qx::com::Ptr;

namespace {

// Longest work reference kept, in characters: OSLCCR2_Change cuts a text of 45 to its first 39.
constexpr qint32 kWorkReferenceLength = 39;
const QString kWizardSection = QStringLiteral("Wizard");
const QString kMergeComponent = QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}");

// Numbers for LocalString. The last three name an INI section and INI keys, so the stored settings
// are found again only while those texts stay the same.
constexpr qint32 kStringProductName = 55022;
constexpr qint32 kStringModesSection = 55025;
constexpr qint32 kStringModeKey = 56389;
constexpr qint32 kStringOracleKey = 56476;

void writeWizardSetting(const QString& key, const QString& value) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {key, value, kWizardSection});
}

// An IMF call that fills a text buffer of that size; "" when it does not answer 0.
bool imfText(const char* member, qint32 size, QString* text) {
  // The buffer goes in as blanks of the stated size and comes back in element 0. Text after the
  // first NUL is leftover, so it is cut there before the blanks are trimmed.
  QVariantList args{QString(size, u' '), size};
  // A failed call returns before text is written, so callers pass in an empty string and test the
  // result.
  if (qx::com::call(state().gImfEngine, member, args).toInt() != 0) return false;
  *text = qx::vb::CutAtNul(args.value(0).toString()).trimmed();
  return true;
}

// The file manager on the open encyclopedia's connection and workspace, or on the repository
// the user selects when none is open.
void showFileManager() {
  CommandLineOptions& s = commandLineOptions();
  // 1 means go on. It stands from the start because an open encyclopedia needs no choice by the
  // user; otherwise the dialog's answer replaces it.
  qint32 result = 1;
  QString connect;
  qint32 workspace = 0;
  if (!objectModelState().gEncyclopedia) {
    // Either Oracle option is enough, and so is a "T" under the Oracle key of the main INI
    // section. The outcome changes just the last argument of the dialog call.
    const bool oracle =
        s.gOracle2 || s.gOracle2Version || GetIni(MainSection(), LocalString(kStringOracleKey), QString()) == u"T";
    // The dialog fills four variables by reference, but the connection text is the one read
    // afterwards; the other three are there to complete the call.
    QVariant text = QString(), a, b, c;
    result = qx::com::call(qx::com::createObject(QLatin1String(kEncyDialogsClass)), "SelectRepository",
                           {594, QString(), qx::com::byRef(text), qx::com::byRef(a), qx::com::byRef(b),
                            qx::com::byRef(c), oracle ? 6 : 134})
                 .toInt();
    if (result == 1) connect = CutSelectedConnectText(text.toString());
  } else {
    Encyclopedia& ency = requireOpenEncyclopedia();
    connect = qx::ado::connectPartAfterBar(ency.ConnectString());
    // Stays 0 when the encyclopedia has no workspaces, the same value the file manager gets for a
    // repository picked in the dialog.
    if (ency.IsEncyWorkspaceEnabled()) workspace = ency.GetWorkspaceID();
  }
  if (result != 1) return;
  // A file manager that is not installed or fails to start makes the command end quietly. Errors
  // of the selection dialog above lie outside this guard and reach the caller.
  qx::com::ignoreComError([&] {
    const Ptr<Object> manager = qx::com::createObject(QStringLiteral("QXUtils.QXFileManager"));
    qx::com::call(manager, "Init", {LocalString(kStringProductName), QVariant(), connect, workspace});
    qx::com::call(manager, "Show", {true});
  });
}

// A mode picked in the Modes combo is set at once, as the band's Set Diagram Mode does.
void setDiagramMode(CommandClick& c) {
  const Ptr<Diagram> diagram = CurrentDiagram();
  if (!diagram) return;
  // Both mode tools end in this handler, yet the mode is read from the QXIDM_10051 combo whichever
  // of them was used.
  const Ptr<QXToolbarTool> modes = c.toolbar->Tools()->item(QStringLiteral("QXIDM_10051"));
  // The picked index counts from 1 and the items from 0, so index 3 reads item 2.
  const QString mode = modes ? modes->CBListItem(modes->CBListIndex() - 1) : QString();
  const qint32 type = diagram->QXType();
  // The mode is kept per diagram type, with the type number appended to the key: type 5 uses the
  // key text followed by 5. It has to be stored before the engine is called, because that call
  // passes the handle and type but not the mode.
  WriteIni(LocalString(kStringModesSection), LocalString(kStringModeKey) + QString::number(type), mode);
  qx::com::call(state().gServicesEngine, "DiagramModeChanged", {diagram->Handle(), type});
  RefreshPropertyEditor();
}

}  // namespace

// Pairs tool names with their handlers. The rows are static, so the returned table stays valid
// after the call, and the handlers capture nothing: the window, toolbar and tool name come from
// the click passed to them.
CommandTable FQXMain::encyclopediaCommands() {
  using C = CommandClick;
  static constexpr CommandRow rows[] = {
      // Encyclopedia, login and about.
      {"QXIDM_164", [](C&) { OpenEncyclopediaCommand(); }},
      // Tools > Spelling: the engine checks the open diagram's names and texts.
      {"QXIDM_798", [](C&) { commandHandlers().ExecuteMenuCommand(798); }},
      {"QXIDM_124", [](C&) { ShowLoginDialog(true); }},
      {"QXIDM_1",
       [](C& c) {
         // The engine runs its own command 1 first; the program's About box follows once that call
         // has returned.
         commandHandlers().ExecuteMenuCommand(1);
         ShowAboutBox(&of(c));
       }},

      // File > Import and File > Export: XML (or an asset) and BPMN.
      {"QXIDM_344", [](C&) { RunFileImport(false); }},
      {"QXIDM_10069", [](C&) { RunFileImport(true); }},
      {"QXIDM_345", [](C& c) { RunFileExport(of(c).m_dock->GetActiveForm(), false); }},
      {"QXIDM_10070", [](C& c) { RunFileExport(of(c).m_dock->GetActiveForm(), true); }},

      // The file manager and the encyclopedia manager.
      {"QXIDM_352", [](C&) { showFileManager(); }},
      {"QXIDM_731",
       [](C&) {
         qx::com::call(qx::com::createObject(QLatin1String(kEncyDialogsClass)), "ShowEncyclopediaDialog",
                       {qx::com::toVariant(qx::com::ObjectRef(objectModelState().gEncyclopedia))});
       }},

      // Comparing, switching, managing and merging workspaces.
      {"QXIDM_819",
       [](C& c) {
         // An active diagram takes precedence over the docked pane. With neither a diagram nor a
         // views explorer active, the click does nothing.
         if (const Ptr<Diagram> diagram = CurrentDiagram()) {
           qint32 id = diagram->ddId();
           QString name = diagram->name();
           objectModelState().gEncyclopedia->CompareWorkspace(id, name);
         } else if (QWidget* pane = of(c).m_dock->GetActiveForm(); FormClassOf(pane) == u"FViewBrowser") {
           // The views browser control is a component made by its ProgID: its compare goes by name.
           qx::com::call(paneOf<ViewsExplorerPane>(pane).uctViewBrowserctl(), "CompareWorkspaces");
         }
       }},
      {"QXIDM_813", [](C& c) { of(c).runWorkspaceCommand(c.name); }},
      {"QXIDM_814", [](C& c) { of(c).runWorkspaceCommand(c.name); }},
      {"QXIDM_421", [](C& c) { of(c).RunWorkspaceMergeCommand(c.name); }},
      {"QXIDM_422", [](C& c) { of(c).RunWorkspaceMergeCommand(c.name); }},
      {"QXIDM_423", [](C& c) { of(c).RunWorkspaceMergeCommand(c.name); }},

      // Diagram modes.
      {"QXIDM_10051", setDiagramMode},
      {"QXIDM_10052", setDiagramMode},

      // Change management: the active change request, the work reference and its reminder.
      {"QXIDM_10053",
       [](C& c) {
         const Ptr<QXToolbarTool> combo = c.toolbar->Tools()->item(QStringLiteral("QXIDM_10053"));
         // An index of 0 means nothing is picked, and without this exit the next line would ask
         // for item -1.
         if (!combo || combo->CBListIndex() <= 0) return;
         const QString text = combo->CBListItem(combo->CBListIndex() - 1);
         combo->setToolTipText(text);
         commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {text});
       }},
      {"QXIDM_10055", [](C& c) { of(c).OSLCCR2_Change(); }},
      {"QXIDM_10056",
       [](C& c) {
         const Ptr<QXToolbarTool> check = c.toolbar->Tools()->item(QStringLiteral("QXIDM_10056"));
         if (!check) return;
         // The handler flips the check mark itself and then saves the new state, so the setting
         // and the toolbar agree.
         check->setChecked(!check->Checked());
         writeWizardSetting(QStringLiteral("WorkReferenceReminder"),
                            check->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
       }},

      // Heat maps: the manager opened, or focused while it is open.
      {"QXIDM_10048",
       [](C&) {
         commandHandlers().RunRoutine(
             commandBarsState().bDVMOpen ? QStringLiteral("FocusHeatMapManager") : QStringLiteral("LoadHeatMapManager"), {});
       }},
  };
  return rows;
}

// Takes over the work reference in the QXIDM_10055 combo: cuts it to length, and when it differs
// from the last one adds it to the list, saves it with the reminder setting and hands it to
// SetActiveChangeRequest. Without a toolbar or the tool it just logs the call.
void FQXMain::OSLCCR2_Change() {
  WriteLog(QStringLiteral("OSLCCR2_Change"));
  if (!m_atb) return;
  const Ptr<QXToolbarTool> tool = m_atb->Tools()->item(QStringLiteral("QXIDM_10055"));
  if (!tool) return;
  const QString text = tool->Text();
  const QString reference = text.left(kWorkReferenceLength);
  if (text.size() > kWorkReferenceLength) tool->setText(reference);
  // Compared after the cut, so two texts that differ only from the 40th character on count as the
  // same reference and nothing is saved again.
  if (reference == m_lastWorkReference) return;
  WriteLog(QStringLiteral("OSLCCR2_Change: changed to ") + reference);
  // CBListFindItem answers 0 for a text not in the list, which keeps duplicates out. An emptied
  // reference is not listed, but it is still saved and sent on below.
  if (!reference.isEmpty() && tool->CBListFindItem(reference) == 0) tool->CBListAddItem(reference);
  writeWizardSetting(QStringLiteral("WorkReference"), reference);
  // Without an open encyclopedia the reminder is saved as "0".
  bool reminder = false;
  if (Encyclopedia* ency = objectModelState().gEncyclopedia.get()) reminder = ency->CRRefWarningOn();
  writeWizardSetting(QStringLiteral("WorkReferenceReminder"), reminder ? QStringLiteral("1") : QStringLiteral("0"));
  commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {reference});
  // Remembered last, so when one of the calls above raises an error the same text still counts as
  // changed next time.
  m_lastWorkReference = reference;
}

// Runs one of the three merge steps on the merge component. QXIDM_421 sets the merge up and may
// change the workspace; the other two pass one command each and do not use the values that come
// back.
void FQXMain::RunWorkspaceMergeCommand(const QString& toolName) {
  // Created before the tool states are touched, so a component that cannot be created leaves them
  // unchanged.
  const Ptr<Object> merge = qx::com::createObject(kMergeComponent);
  UpdateTool421State(false, false);
  if (toolName == u"QXIDM_421") {
    engineRequests().MergeExtractPreparation();
    Encyclopedia& ency = requireOpenEncyclopedia();
    // The current workspace is offered as the starting value and may be replaced by the setup,
    // since it goes in by reference.
    QVariant cancelled = false, workspace = qint32(ency.GetWorkspaceID()), first, second, unused;
    qx::com::call(merge, "SetUpMerge",
                  {qx::com::byRef(cancelled), qx::com::byRef(workspace), qx::com::byRef(first), qx::com::byRef(second),
                   QString(), true, qx::com::byRef(unused)});
    // The order matters: after a cancel SetWorkspaceID is not called, so the current workspace
    // stays. The merge starts only when the switch answers 0.
    if (!cancelled.toBool() && ency.SetWorkspaceID(qint16(workspace.toInt())) == 0) {
      QVariant paneValue;
      qx::com::call(merge, "MergePaneValue", {qx::com::byRef(paneValue)});
      newQXUI()->InitMerge(workspace.toInt(), qx::vb::CLng(first), qx::vb::CStr(second), true, qx::vb::CInt(paneValue));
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

// Switches or manages workspaces through the lookup component. The whole body ignores COM errors,
// so a failed query, a missing component or a closed encyclopedia ends the command without a
// message.
void FQXMain::runWorkspaceCommand(const QString& toolName) {
  qx::com::ignoreComError([&] {
    if (!commandHandlers().IsWorkspaceEnabled() || !commandLineOptions().gWorkspacesOn) return;
    QString auditId, connect;
    if (!imfText("QXGetCurrentAuditId", 32, &auditId)) return;
    if (!imfText("QXGetEncyConnectionString", 1024, &connect)) return;
    // The component is given the part after the bar, so a connection text without one cannot be
    // used.
    if (!connect.contains(u'|')) return;
    const QString part = qx::ado::connectPartAfterBar(connect);
    const Ptr<Object> component = qx::com::createObject(QLatin1String(kWorkspaceLookupClass));
    if (toolName == u"QXIDM_813") {
      QVariant workspace = 0;
      const qint32 result =
          qx::com::call(component, "SwitchWorkspace", {auditId, part, 0, qx::com::byRef(workspace)}).toInt();
      // The lowest bit of the answer blocks the switch: 0 and 2 set the workspace, 1 and 3 leave
      // it.
      if ((result & 1) == 0) requireOpenEncyclopedia().SetWorkspaceID(qint16(workspace.toInt()));
    } else {
      QVariant connection;
      qx::com::call(component, "ManageWorkspaces", {auditId, part, 0, qx::com::byRef(connection)});
      // Managing may add or remove workspaces, so the tools are brought up to date afterwards; the
      // returned connection is not used.
      UpdateWorkspaceTools();
    }
  });
}

}  // namespace qx::main
