/*
 * Test doubles for the engine, macro host and status bar that the main program calls through,
 * together with the fixture that installs them. The doubles note what they are asked as text or
 * plain values in call order, answer from fields a test fills in beforehand, and raise COM errors
 * when the matching failure switch is set. One function goes further and plays the whole opening
 * of an encyclopedia against the services object held in program state. The fixture registers the
 * COM classes, resets program state and plugs the doubles in before a test, then unplugs them and
 * resets again afterwards.
 */
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/Registration.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <utility>
#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

namespace qx::main::test {

void RecordingEngine::QXWinHelp(qint32 hwnd, const QString& helpFile, qint32 command, qint32 data) {
  helpCalls << QStringLiteral("QXWinHelp %1 %2 %3 %4").arg(hwnd).arg(helpFile).arg(command).arg(data);
}

// A window without an entry in dialogHelpIds gets 0.
qint32 RecordingEngine::GetDialogHelpID(qint32 topLevelHwnd) { return dialogHelpIds.value(topLevelHwnd); }

qint32 RecordingEngine::GetActiveSubMenuHelpID() { return menuHelpId; }

void RecordingEngine::WriteTraceLog(const QByteArray& message, qint32 level) {
  // The name goes into the list before the failure check, so a trace that fails still shows in
  // calls but leaves nothing in traces. The other methods with a failure switch keep the same
  // order.
  calls << QStringLiteral("WriteTraceLog");
  if (failTrace) qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("qxdesign"));
  traces.append({message, level});
}

qint32 RecordingEngine::SetStatusTextCallback(StatusTextCallbackProc callback) {
  calls << QStringLiteral("SetStatusTextCallback");
  // Callbacks are appended rather than overwritten, so a test can see a repeated registration and
  // still invoke an earlier callback.
  textCallbacks << callback;
  return 0;
}

qint32 RecordingEngine::SetStatusPanelCallback(StatusPanelCallbackProc callback) {
  calls << QStringLiteral("SetStatusPanelCallback");
  panelCallbacks << callback;
  return 0;
}

bool RecordingEngine::bCloseAllWindowsInner(bool) {
  calls << QStringLiteral("bCloseAllWindowsInner");
  return !engineWindowsRefuse;
}

qint32 RecordingEngine::GetEncyLockCount() {
  calls << QStringLiteral("GetEncyLockCount");
  // Raised before lockCounts is touched, so a failing query uses up none of the prepared answers.
  if (failLockCount) qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
  // Prepared answers are handed out one per call and the last one stays. With 2, 1, 0 the calls
  // return 2, 1, 0, 0 and so on; an empty list gives 0.
  return lockCounts.size() > 1 ? lockCounts.takeFirst() : lockCounts.value(0);
}

void RecordingEngine::QXSetIsQuietMode() {
  calls << QStringLiteral("QXSetIsQuietMode");
  // The same switch makes QXSetIsNoisyMode fail too.
  if (failMode) qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
}

void RecordingEngine::QXSetIsNoisyMode() {
  calls << QStringLiteral("QXSetIsNoisyMode");
  if (failMode) qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
}

QString RecordingEngine::GetWorkspaceTree() {
  calls << QStringLiteral("GetWorkspaceTree");
  if (failWorkspaceTree) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("No workspaces"), QStringLiteral("Encyclopedia"));
  return workspaceTree;
}

// Common path of ShowTool, EnableTool and SetToolChecked. Kind "Show" with tool "X" and true puts
// "ShowTool" into calls and "Show X 1" into toolRequests; on failure only the first is written.
void RecordingEngine::toolRequest(const QString& kind, const QString& toolName, bool value) {
  calls << kind + QStringLiteral("Tool");
  if (failToolRequest) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  toolRequests << QStringLiteral("%1 %2 %3").arg(kind, toolName).arg(value ? 1 : 0);
}

void RecordingEngine::ShowTool(const QString& toolName, bool visible) { toolRequest(QStringLiteral("Show"), toolName, visible); }
void RecordingEngine::EnableTool(const QString& toolName, bool enable) {
  toolRequest(QStringLiteral("Enable"), toolName, enable);
}

// This leaves "CheckTool" in calls, the same text that CheckTool itself writes. The two are told
// apart by the detail: here it lands in toolRequests, there in checkRequests.
void RecordingEngine::SetToolChecked(const QString& toolName, bool checked) {
  toolRequest(QStringLiteral("Check"), toolName, checked);
}

void RecordingEngine::SetToolbarUpdating(bool updating) {
  calls << QStringLiteral("SetToolbarUpdating");
  if (failToolRequest) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  toolRequests << QStringLiteral("Updating %1").arg(updating ? 1 : 0);
}

bool RecordingEngine::CEPDisabled() {
  calls << QStringLiteral("CEPDisabled");
  return cepDisabled;
}

void RecordingEngine::UnloadMainForm() {
  calls << QStringLiteral("UnloadMainForm");
  ++unloads;
}

void RecordingEngine::OSLCCR2_Change() {
  calls << QStringLiteral("OSLCCR2_Change");
  mainWindowRequests << QStringLiteral("OSLCCR2_Change");
}

void RecordingEngine::SetActiveDiagramForm(QWidget* form) {
  calls << QStringLiteral("SetActiveDiagramForm");
  // The form is noted by its window handle, a plain number, so the entry can still be compared
  // once the form is gone.
  mainWindowRequests << QStringLiteral("ActiveDiagramForm %1").arg(qx::ui::handleOf(form));
}

void RecordingEngine::CheckTool(const QString& toolName, bool check) {
  calls << QStringLiteral("CheckTool");
  // Put together in one piece: a restore of the draw bands records one per tool below them.
  QString line;
  // The 8 extra characters are the six of "Check " and the two of " 1" or " 0", so the line is
  // built with a single allocation.
  line.reserve(toolName.size() + 8);
  line.append(u"Check ").append(toolName).append(check ? u" 1" : u" 0");
  checkRequests << line;
}

bool RecordingEngine::IsInternalToolID(qint32 toolId) {
  // Both ends of each range count as inside, and the gaps matter: 13998 and 14000 are internal,
  // 13999 is not. Questions about tool numbers are not written to calls.
  return toolId == 299 || (toolId >= 11000 && toolId <= 13998) || (toolId >= 14000 && toolId <= 16998) ||
         (toolId >= 39001 && toolId <= 59998);
}

bool RecordingEngine::IsNonCommandToolID(qint32 toolId) {
  return toolId == -1 || toolId == 0 || toolId == 60001 || (toolId >= 35000 && toolId <= 35002);
}

bool RecordingEngine::IsColorTool(const QString& toolName) { return toolName.startsWith(QStringLiteral("COLOR_")); }

QString RecordingEngine::GetUserToolbarFile() {
  calls << QStringLiteral("GetUserToolbarFile");
  return userToolbarFile;
}

// Answers whether the second version is the greater one. The first character of each is dropped
// and the rest split at underscores, then compared as numbers: "V1_2_0" against "V1_10_0" ties on
// 1, then 10 > 2 gives true. Equal versions give false.
bool RecordingEngine::IsVersionGreater(const QString& first, const QString& second) {
  calls << QStringLiteral("IsVersionGreater");
  const QStringList a = first.mid(1).split(u'_');
  const QStringList b = second.mid(1).split(u'_');
  for (int i = 0; i < 3; ++i) {
    bool okA = false, okB = false;
    const qint32 x = a.value(i).toInt(&okA);
    const qint32 y = b.value(i).toInt(&okB);
    // A missing part reads as an empty string, which toInt rejects, so it raises like a
    // non-numeric part does. This happens only if the comparison gets that far: "V1" against "V2"
    // is already decided by the first part.
    if (!okA || !okB) qx::com::raiseError(qx::com::TypeMismatch);
    if (y != x) return y > x;
  }
  return false;
}

QString RecordingEngine::GetToolCaption(const QString& toolName, bool usEnglish) {
  calls << QStringLiteral("GetToolCaption");
  // The language flag is only noted here; it has no influence on the caption returned. A tool
  // without a prepared caption gives an empty string.
  captionRequests << QStringLiteral("%1 %2").arg(toolName).arg(usEnglish ? 1 : 0);
  return toolCaptions.value(toolName);
}

void RecordingEngine::KillUserTBF() {
  calls << QStringLiteral("KillUserTBF");
  ++userFileDeletions;
  // This deletes from the disk, so userToolbarFile must name a file that belongs to the test. A
  // file that does not exist is no error, as the result of remove is ignored.
  QFile::remove(userToolbarFile);
}

void RecordingEngine::EndProgram() {
  calls << QStringLiteral("EndProgram");
  // Only counted: the process keeps running and control returns to the caller, so code after the
  // call is executed in a test.
  ++programEnds;
}

void RecordingEngine::RegisterDiagramMaximized(bool maximised) {
  engineRequests << QStringLiteral("RegisterDiagramMaximized %1").arg(maximised ? 1 : 0);
}

void RecordingEngine::SaveUndoStateInINIFile() { engineRequests << QStringLiteral("SaveUndoStateInINIFile"); }

qint32 RecordingEngine::StatusClick(qint32 pane) {
  engineRequests << QStringLiteral("StatusClick %1").arg(pane);
  // The switch clears itself as it fires, so one call fails and the next succeeds. StatusClick,
  // QXPokeDWord, QXUpdateEditDialogsMenuItems and QueryShutdown share it, and whichever is called
  // first uses it up.
  if (std::exchange(failEngineCall, false)) qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("qxdesign"));
  return statusClickAnswer;
}

qint32 RecordingEngine::QXPokeDWord(qint32 object, qint32 item, qint32 value) {
  engineRequests << QStringLiteral("QXPokeDWord %1 %2 %3").arg(object).arg(item).arg(value);
  if (std::exchange(failEngineCall, false)) qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("IMF"));
  return 0;
}

qint32 RecordingEngine::QXUpdateEditDialogsMenuItems() {
  engineRequests << QStringLiteral("QXUpdateEditDialogsMenuItems");
  if (std::exchange(failEngineCall, false)) qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("IMF"));
  if (onUpdateEditDialogs) onUpdateEditDialogs();
  return 0;
}

void RecordingEngine::QueryShutdown(qint32& value) {
  engineRequests << QStringLiteral("QueryShutdown");
  if (std::exchange(failEngineCall, false)) qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("Services"));
  // The hook runs before the answer is read, so it can still change shutdownRefusal for this very
  // call. When the call fails instead, value keeps what the caller put in.
  if (onQueryShutdown) onQueryShutdown();
  value = shutdownRefusal;
}

void RecordingEngine::NotifyShutdown() { engineRequests << QStringLiteral("NotifyShutdown"); }

bool RecordingMacroProject::QueryTerminate() {
  // Projects made by the macro host write into the host's own calls list, so the queries appear in
  // order among the host's calls. That list must therefore outlive any use of the project.
  if (journal) *journal << QStringLiteral("QueryTerminate ") + storageName;
  return !refuseTerminate;
}

void RecordingEngine::RBACL_BackupPermissions() { calls << QStringLiteral("RBACL_BackupPermissions"); }
void RecordingEngine::RBACL_RestorePermissions() { calls << QStringLiteral("RBACL_RestorePermissions"); }
void RecordingEngine::RBACL_ClearPermissionsBackup() { calls << QStringLiteral("RBACL_ClearPermissionsBackup"); }

QVariant RecordingEngine::bBrowseOpenEncyInner(BrowseOpenEncyInnerArgs& args) {
  calls << QStringLiteral("bBrowseOpenEncyInner");
  // The arguments are noted before the hook runs, so the entry shows what the caller passed and
  // not what the hook wrote into args.
  browseOpenRequests << args;
  return browseOpenInner ? browseOpenInner(args) : QVariant(browseOpenResult);
}

bool RecordingEngine::HasOpenEncyclopedia() {
  calls << QStringLiteral("HasOpenEncyclopedia");
  // A hook, when set, takes precedence over the fixed flag, which lets the answer change in the
  // course of a test.
  return hasEncyclopedia ? hasEncyclopedia() : encyclopediaOpen;
}

void RecordingEngine::EncyAboutToChange(qint32& cancel) {
  calls << QStringLiteral("EncyAboutToChange");
  cancel = aboutToChangeCancel;
}

qint32 RecordingEngine::MainWindowHandle() { return mainWindowHandle; }

void RecordingEngine::SetToolEnabled(const QString& toolName, bool enabled) {
  calls << QStringLiteral("SetToolEnabled");
  // Written as "Enabled", unlike the "Enable" of EnableTool, so the two requests can be told
  // apart. failToolRequest has no effect here.
  toolRequests << QStringLiteral("Enabled %1 %2").arg(toolName).arg(enabled ? 1 : 0);
}

qint32 RecordingEngine::GetSpecialPanesCount() {
  calls << QStringLiteral("GetSpecialPanesCount");
  return specialPanes;
}

void RecordingEngine::LoadSpecialPanesState(qint32 mode) {
  calls << QStringLiteral("LoadSpecialPanesState");
  loadedPaneStates << mode;
}

void RecordingEngine::BrowserTabsStartUpConfigSave(const QString& encyclopediaPath) {
  browserTabRequests << QStringLiteral("StartUpConfigSave ") + encyclopediaPath;
}

bool RecordingEngine::BrowserTabOverridesExist(QString& overrideFile) {
  browserTabRequests << QStringLiteral("OverridesExist");
  // The caller's string is overwritten in either case; without a prepared file it becomes empty
  // and the answer is false.
  overrideFile = browserTabOverrideFile;
  return !browserTabOverrideFile.isEmpty();
}

void RecordingEngine::RedoBrowserTabsUsingOverrides(const QString& overrideFile) {
  browserTabRequests << QStringLiteral("Redo ") + overrideFile;
}

void RecordingEngine::UnloadBrowserTabConfig() { browserTabRequests << QStringLiteral("Unload"); }

void RecordingEngine::UpdateEncyclopediaToolStates() { calls << QStringLiteral("UpdateEncyclopediaToolStates"); }

namespace {

// The value does not fit a positive 32-bit signed number, so it is written unsigned and cast,
// which makes it negative.
constexpr qint32 kObjectErrorPlusOne = qint32(0x80040001u);

// Builds the request in TempXml from nothing, one SetParam per pair. A failed write does not stop
// the loop; the error is raised after it. bXmlFail is not cleared here, so a failure noted by an
// earlier read also raises, even if each write succeeded. The function returns true or raises.
bool writeKeys(BrowseOpenEncyInnerArgs& a, const QList<QPair<const char*, QString>>& keys) {
  a.TempXml.clear();
  for (const auto& [key, value] : keys) {
    // SetParam changes the XML through a reference to a variant, so the text is copied into one
    // for each pair and taken back afterwards.
    QVariant text = a.TempXml;
    if (!qx::com::call(a.qxxml, "SetParam", {QLatin1String(key), value, qx::com::byRef(text)}).toBool())
      a.bXmlFail = true;
    a.TempXml = text.toString();
  }
  if (a.bXmlFail) qx::com::raiseError(kObjectErrorPlusOne, QString(), ProductName());
  return true;
}

// ShowParamsError on the reply: raises when it has no "ErrorNumber"; the number otherwise.
qint32 replyCheck(const QString& reply) {
  qint32 number = 0;
  if (!ShowParamsError(reply, &number, true)) qx::com::raiseError(kObjectErrorPlusOne, QString(), ProductName());
  return number;
}

qint32 services(const char* member, BrowseOpenEncyInnerArgs& a) {
  // The second element receives the reply, which is why the arguments live in a named list that
  // can be read after the call. RetXml is replaced whatever the return code is.
  QVariantList args{a.TempXml, QString()};
  const qint32 rc = qx::com::call(state().gServicesEngine, member, args).toInt();
  a.RetXml = args.value(1).toString();
  return rc;
}

}  // namespace

// Runs browse, an optional create and then open, each as request XML in TempXml and reply XML in
// RetXml. A browse or open that fails, by return code or by a non-zero "ErrorNumber", gives false;
// a reply without that number raises.
QVariant BrowseOpenEncyInnerThroughServices(BrowseOpenEncyInnerArgs& a) {
  if (services("BrowseEncyclopediaXml", a) != 0) {
    ShowMessage(LocalString(26), 16);
    return false;
  }
  if (replyCheck(a.RetXml) != 0) return false;
  QVariant connect = QString(), version = QString();
  // A failed read leaves ConnectString as the caller passed it and only sets the flag. The next
  // writeKeys then raises, so the open request is not sent.
  if (!qx::com::call(a.qxxml, "GetParam", {a.RetXml, QStringLiteral("ConnectString"), qx::com::byRef(connect)}).toBool())
    a.bXmlFail = true;
  else a.ConnectString = connect.toString();
  if (!qx::com::call(a.qxxml, "GetParam", {a.RetXml, QStringLiteral("Version"), qx::com::byRef(version)}).toBool())
    a.bXmlFail = true;
  // The separate create call needs sCreate to be exactly "TRUE" and no forced automatic creation.
  // Its outcome does not end the sequence: after a failed call or an error number the open request
  // still follows, and only a reply without "ErrorNumber" raises.
  if (a.sCreate == QLatin1String("TRUE") && !a.bForceAutoCreate) {
    writeKeys(a, {{"ConnectSource", a.ConnectStringSrc}, {"ConnectString", a.ConnectString},
                  {"OutputPath", a.OutputPath}, {"bNewEncy", a.sCreate}});
    if (services("CreateEncyclopediaXml", a) != 0) ShowMessage(LocalString(27), 16);
    else replyCheck(a.RetXml);
  }
  // writeKeys starts with an empty TempXml, so keys of the create request, such as "bNewEncy", do
  // not carry over into this one.
  writeKeys(a, {{"ConnectSource", a.ConnectStringSrc},
                {"ConnectString", a.ConnectString},
                {"OutputPath", a.OutputPath},
                {"bUseADO", a.bADO ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                {"EncyType", a.EncyType},
                {"bCreate", a.sCreate},
                {"Version", LocalString(54540)},
                {"Password", QString()},
                {"bUpdateWinINI", a.retSaveTxt},
                {"hWnd_DONTUSE", QString::number(windowCalls().MainWindowHandle())},
                {"ConnectionName", a.strConnectionName},
                {"WorkspaceID", QString::number(a.lngWID)}});
  SetStatusPanelText(1, LocalString(343));
  if (services("OpenEncyclopediaXml", a) != 0) {
    ShowMessage(LocalString(28), 16);
    return false;
  }
  if (replyCheck(a.RetXml) != 0) return false;
  // Reached only after a successful open, so a failed attempt leaves the remembered encyclopedia
  // unchanged. With ADO the connection source and the workspace are kept, otherwise just the path.
  if (a.bADO) {
    WriteIni(QStringLiteral("Wizard"), QStringLiteral("LastEncyclopedia"), a.ConnectStringSrc);
    WriteIni(QStringLiteral("Wizard"), QStringLiteral("LastWorkspace"), QString::number(a.lngWID));
  } else {
    QString last = a.ConnectString;
    // One trailing separator is dropped, so "C:\Ency\" is stored as "C:\Ency".
    if (last.endsWith(QLatin1Char('\\')) || last.endsWith(QLatin1Char('/'))) last.chop(1);
    WriteIni(QStringLiteral("Wizard"), QStringLiteral("LastEncyclopedia"), last);
  }
  return true;
}

qint32 RecordingMacroHost::AllocateMacroToolId() {
  allocated << nextMacroToolId;
  // The caller gets the number before the increment: with nextMacroToolId at 100 this returns 100,
  // and the following call 101.
  return nextMacroToolId++;
}

void RecordingMacroHost::RecomputeNextMacroToolId() { calls << QStringLiteral("RecomputeNextMacroToolId"); }

void RecordingMacroHost::StartHost(qint32, const QString& name, const qx::com::ObjectRef&) {
  calls << QStringLiteral("StartHost ") + name;
  // Raised before hostRunning is set, so after a failed start the security level can be neither
  // read nor set.
  if (failStart) qx::com::raiseError(qx::com::CantCreateObject);
  hostRunning = true;
}

qint32 RecordingMacroHost::SecurityLevel() {
  if (!hostRunning) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return securityLevel;
}

void RecordingMacroHost::SetSecurityLevel(qint32 level) {
  calls << QStringLiteral("SetSecurityLevel %1").arg(level);
  // A host that is not running and the failure switch raise the same error, and in both cases the
  // attempt is already in calls while the level stays as it was.
  if (!hostRunning || failSecurityLevel) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  securityLevel = level;
}

void RecordingMacroHost::EndHost() {
  calls << QStringLiteral("EndHost");
  hostRunning = false;
}

// A list of derived pointers does not convert to a list of base pointers, so a new one is filled.
// It shares the project objects, but adding to it or removing from it does not affect the host.
QList<std::shared_ptr<MacroProject>> RecordingMacroHost::MacroProjects() {
  QList<std::shared_ptr<MacroProject>> list;
  for (const auto& p : projects) list << p;
  return list;
}

// Returns a project without adding it to the host; that takes a separate AddMacroProject. A file
// listed in failOpen gives null, though the attempt is noted.
std::shared_ptr<MacroProject> RecordingMacroHost::OpenMacroProject(const QString& file, qint16 storageFlags,
                                                                   qint16 projectFlags, bool, bool active, bool) {
  calls << QStringLiteral("OpenMacroProject %1 %2 %3 %4").arg(file).arg(storageFlags).arg(projectFlags).arg(active ? 1 : 0);
  // Keeps the security level in force at the moment of opening, so a test can check that the level
  // was changed before the file was opened and not after.
  openedAtLevel << QStringLiteral("%1 %2").arg(file).arg(securityLevel);
  if (failOpen.contains(file)) return nullptr;
  auto project = std::make_shared<RecordingMacroProject>();
  project->storageName = file;
  project->flagsStorage = storageFlags;
  project->projectFlags = projectFlags;
  project->active = active;
  project->journal = &calls;
  return project;
}

void RecordingMacroHost::AddMacroProject(const std::shared_ptr<MacroProject>& project) {
  calls << QStringLiteral("AddMacroProject ") + project->StorageName();
  // The cast is unchecked, so the project must be a RecordingMacroProject, as those from
  // OpenMacroProject and addProject are.
  projects << std::static_pointer_cast<RecordingMacroProject>(project);
}

void RecordingMacroHost::RemoveMacroProject(const QString& key) {
  calls << QStringLiteral("RemoveMacroProject ") + key;
  // Only the stored name is lowercased, so the key must already be lowercase: "c:/a.mac" removes
  // "C:/A.mac". The first match is removed and the loop left at once; an unknown key changes
  // nothing.
  for (qsizetype i = 0; i < projects.size(); ++i)
    if (projects.at(i)->storageName.toLower() == key) {
      projects.removeAt(i);
      return;
    }
}

void RecordingMacroHost::ReleaseMacroProjects() {
  calls << QStringLiteral("ReleaseMacroProjects");
  projects.clear();
}

void RecordingMacroHost::RunProjectsStartupMacro() {
  calls << QStringLiteral("RunProjectsStartupMacro");
  if (failStartupMacros) qx::com::raiseError(qx::com::E_FAIL);
}

void RecordingMacroHost::RunMacrogen() {
  calls << QStringLiteral("RunMacrogen");
  if (failMacrogen) qx::com::raiseError(qx::com::E_FAIL);
}

void RecordingMacroHost::ExecuteVBAMacroCommand2(const QString& command, QVariant& argument, bool& flag) {
  calls << QStringLiteral("ExecuteVBAMacroCommand2 %1 %2 %3").arg(command, argument.toString()).arg(flag ? 1 : 0);
  if (failMacroCommand) qx::com::raiseError(qx::com::E_FAIL);
}

QString RecordingMacroHost::NormaliseAddInProjectName(const QString& name) { return name; }

bool RecordingMacroHost::IsStandardAddInProject(const QString& name) { return standardAddIns.contains(name); }

void RecordingMacroHost::LoadExternalProject(const QString& name, const QString& library, const QString& className,
                                             const QString& file, const QString& listKind) {
  calls << QStringLiteral("LoadExternalProject %1 %2 %3 %4 %5").arg(name, library, className, file, listKind);
  if (failLoad.contains(name)) qx::com::raiseError(qx::com::CantCreateObject, QStringLiteral("No such class"), name);
  // Without a class the key is the project name, with one it is the library: name "Tools" alone
  // gives "tools", while library "MyLib" with a class gives "mylib". HasExternalProject compares
  // exactly, so it has to be asked in lowercase.
  const QString key = className.isEmpty() ? name.toLower() : library.toLower();
  // Only temporary projects keep their file, library and class, which TemporaryExternalProjects
  // hands out later. For any other kind of list just the key is remembered.
  if (listKind == QStringLiteral("TemporaryAutoLoad"))
    temporaryExternal.append({key, file, !className.isEmpty(), library, className});
  else
    permanentExternal << key;
}

bool RecordingMacroHost::HasExternalProject(const QString& key) {
  if (permanentExternal.contains(key)) return true;
  for (const TemporaryExternalProject& p : temporaryExternal)
    if (p.key == key) return true;
  return false;
}

QList<TemporaryExternalProject> RecordingMacroHost::TemporaryExternalProjects() { return temporaryExternal; }

void RecordingMacroHost::ClearExternalProjects() {
  calls << QStringLiteral("ClearExternalProjects");
  temporaryExternal.clear();
  permanentExternal.clear();
}

// Arranges a project that the host already holds, without leaving an entry in calls or
// openedAtLevel. The returned pointer is the object in the host's list, so later changes through
// it are seen there.
std::shared_ptr<RecordingMacroProject> RecordingMacroHost::addProject(const QString& file, qint16 flags, bool active) {
  auto project = std::make_shared<RecordingMacroProject>();
  project->storageName = file;
  project->flagsStorage = flags;
  project->active = active;
  project->journal = &calls;
  projects << project;
  return project;
}

void RecordingStatusBar::SetText(qint32 panel, const QString& text) {
  // Counts the calls of all four setters together, so a test can notice an update even when it
  // repeats the value already shown.
  ++calls;
  panels[panel].text = text;
}
void RecordingStatusBar::SetState(qint32 panel, bool visible) {
  ++calls;
  panels[panel].visible = visible;
}
void RecordingStatusBar::SetTextColor(qint32 panel, qint32 colour) {
  ++calls;
  panels[panel].textColour = colour;
}
void RecordingStatusBar::SetBackgroundColor(qint32 panel, qint32 colour) {
  ++calls;
  panels[panel].backColour = colour;
}

QString installFolder() { return qx::test::testRoot() + QStringLiteral("/install"); }
QString binFolder() { return QString::fromUtf8(QX_BIN_DIR); }
QString logFileIn(const QString& folder) { return folder + QStringLiteral("/qxmodeler.log"); }

QString readFile(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives an empty string, just as an empty file does.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void MainTest::SetUp() {
  QDir().mkpath(installFolder());
  // Both registrations run before the check, so the message lists the failures of both. A failed
  // assertion leaves SetUp early: the doubles are not installed and GoogleTest skips the test
  // body, but TearDown still runs.
  const QStringList failures =
      registerProgram(installFolder() + QStringLiteral("/qxmodeler")) + registerServerLibraries(binFolder());
  ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
  resetProgramState();
  setEngineCalls(engine);
  // The same engine object serves both interfaces, so its calls list shows the order of calls
  // across the two.
  setEncyOpenCalls(engine);
  setMacroHost(macros);
  setStatusBar(&statusBar);
  setAutoMacroSwitches(hostContainerSwitches());
  qx::win::MessageBoxService::reset();
}

// The installed pointers are global and would outlive the fixture. They are cleared here while its
// members still exist; otherwise the status bar pointer, for one, would dangle after the test.
// This must also work when SetUp stopped early and nothing was installed.
void MainTest::TearDown() {
  setAutoMacroSwitches(nullptr);
  setEncyOpenCalls(nullptr);
  setStatusBar(nullptr);
  setMacroHost(nullptr);
  setEngineCalls(nullptr);
  resetProgramState();
}

}  // namespace qx::main::test
