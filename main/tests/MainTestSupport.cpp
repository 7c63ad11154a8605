#include "MainTestSupport.h"

#include "ProgramState.h"
#include "Registration.h"

#include "ClassRegistry.h"
#include "ComError.h"
#include "MessageBox.h"
#include "WindowHandles.h"

#include <TestEnvironment.h>

#include <QDir>
#include <QFile>

namespace qx::main::test {

void RecordingEngine::WriteTraceLog(const QByteArray& message, qint32 level) {
  calls << QStringLiteral("WriteTraceLog");
  if (failTrace) qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("qxdesign"));
  traces.append({message, level});
}

qint32 RecordingEngine::SetStatusTextCallback(StatusTextCallbackProc callback) {
  calls << QStringLiteral("SetStatusTextCallback");
  textCallbacks << callback;
  return 0;
}

qint32 RecordingEngine::SetStatusPanelCallback(StatusPanelCallbackProc callback) {
  calls << QStringLiteral("SetStatusPanelCallback");
  panelCallbacks << callback;
  return 0;
}

qint32 RecordingEngine::GetEncyLockCount() {
  calls << QStringLiteral("GetEncyLockCount");
  if (failLockCount) qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), QStringLiteral("qxdesign"));
  return lockCounts.size() > 1 ? lockCounts.takeFirst() : lockCounts.value(0);
}

void RecordingEngine::QXSetIsQuietMode() {
  calls << QStringLiteral("QXSetIsQuietMode");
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

void RecordingEngine::toolRequest(const QString& kind, const QString& toolName, bool value) {
  calls << kind + QStringLiteral("Tool");
  if (failToolRequest) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  toolRequests << QStringLiteral("%1 %2 %3").arg(kind, toolName).arg(value ? 1 : 0);
}

void RecordingEngine::ShowTool(const QString& toolName, bool visible) { toolRequest(QStringLiteral("Show"), toolName, visible); }
void RecordingEngine::EnableTool(const QString& toolName, bool enable) {
  toolRequest(QStringLiteral("Enable"), toolName, enable);
}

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
  mainWindowRequests << QStringLiteral("ActiveDiagramForm %1").arg(qx::ui::handleOf(form));
}

void RecordingEngine::CheckTool(const QString& toolName, bool check) {
  calls << QStringLiteral("CheckTool");
  checkRequests << QStringLiteral("Check %1 %2").arg(toolName).arg(check ? 1 : 0);
}

bool RecordingEngine::IsInternalToolID(qint32 toolId) {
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

bool RecordingEngine::IsVersionGreater(const QString& first, const QString& second) {
  calls << QStringLiteral("IsVersionGreater");
  const QStringList a = first.mid(1).split(u'_');
  const QStringList b = second.mid(1).split(u'_');
  for (int i = 0; i < 3; ++i) {
    bool okA = false, okB = false;
    const qint32 x = a.value(i).toInt(&okA);
    const qint32 y = b.value(i).toInt(&okB);
    if (!okA || !okB) qx::com::raiseError(qx::com::TypeMismatch);
    if (y != x) return y > x;
  }
  return false;
}

QString RecordingEngine::GetToolCaption(const QString& toolName, bool usEnglish) {
  calls << QStringLiteral("GetToolCaption");
  captionRequests << QStringLiteral("%1 %2").arg(toolName).arg(usEnglish ? 1 : 0);
  return toolCaptions.value(toolName);
}

void RecordingEngine::KillUserTBF() {
  calls << QStringLiteral("KillUserTBF");
  ++userFileDeletions;
  QFile::remove(userToolbarFile);
}

void RecordingEngine::EndProgram() {
  calls << QStringLiteral("EndProgram");
  ++programEnds;
}

qint32 RecordingMacroHost::AllocateMacroToolId() {
  allocated << nextMacroToolId;
  return nextMacroToolId++;
}

void RecordingStatusBar::SetText(qint32 panel, const QString& text) {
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
QString binFolder() { return QStringLiteral(QX_BIN_DIR); }
QString logFileIn(const QString& folder) { return folder + QStringLiteral("/qxmodeler.log"); }

QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void MainTest::SetUp() {
  QDir().mkpath(installFolder());
  const QStringList failures =
      registerProgram(installFolder() + QStringLiteral("/qxmodeler")) + registerServerLibraries(binFolder());
  ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
  resetProgramState();
  setEngineCalls(engine);
  setMacroHost(macros);
  setStatusBar(&statusBar);
  setHostContainerFactory([] { return qx::com::Ptr<qx::com::Object>(new FakeHostContainer); });
  qx::win::MessageBoxService::reset();
}

void MainTest::TearDown() {
  setHostContainerFactory({});
  setStatusBar(nullptr);
  setMacroHost(nullptr);
  setEngineCalls(nullptr);
  resetProgramState();
}

}  // namespace qx::main::test
