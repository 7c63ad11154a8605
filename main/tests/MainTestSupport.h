#pragma once
// Shared pieces of the main program's tests: an engine that records the calls it gets, a
// status bar that keeps what it is told, a macro host that hands out macro tool ids, a
// stand-in macro host container, and the fixture MainTest, which registers the real libraries
// (QXDUtils, QXUtils, QXXRes) and the program in the test's own machine root, starts from a
// cleared program state and installs the recording engine, macro host and status bar.
#include "EngineCalls.h"
#include "MacroHost.h"
#include "Object.h"
#include "Statline.h"

#include <QList>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::main::test {

class RecordingEngine : public EngineCalls {
 public:
  struct Trace {
    QByteArray message;
    qint32 level;
  };
  QList<Trace> traces;
  QList<StatusTextCallbackProc> textCallbacks;    // every registration, in order
  QList<StatusPanelCallbackProc> panelCallbacks;
  QStringList calls;                              // member names in call order
  bool failTrace = false;                         // WriteTraceLog raises E_FAIL

  void WriteTraceLog(const QByteArray& message, qint32 level) override;
  qint32 SetStatusTextCallback(StatusTextCallbackProc callback) override;
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc callback) override;

  // Lock counts answered in turn (the last one again once the list is used up); with
  // failLockCount set the call raises 53 as a missing engine library does.
  QList<qint32> lockCounts{0};
  bool failLockCount = false;
  // The workspace tree; with failWorkspaceTree set the call raises E_FAIL.
  QString workspaceTree;
  bool failWorkspaceTree = false;
  // Tool requests in order, as "Show QXIDM_421 1" / "Enable QXIDM_421 0" / "Check QXIDM_503 1"
  // / "Updating 1" (SetToolbarUpdating, without a tool name); with failToolRequest
  // set the first request raises 91.
  QStringList toolRequests;
  bool failToolRequest = false;
  bool cepDisabled = false;
  int unloads = 0;

  qint32 GetEncyLockCount() override;
  // The run's mode as told by the process entry: "QXSetIsQuietMode" / "QXSetIsNoisyMode" in
  // calls; with failMode set they raise 53 as a missing engine library does.
  bool failMode = false;
  void QXSetIsQuietMode() override;
  void QXSetIsNoisyMode() override;
  QString GetWorkspaceTree() override;
  void ShowTool(const QString& toolName, bool visible) override;
  void EnableTool(const QString& toolName, bool enable) override;
  void SetToolChecked(const QString& toolName, bool checked) override;  // "Check QXIDM_503 1"
  void SetToolbarUpdating(bool updating) override;
  bool CEPDisabled() override;
  void UnloadMainForm() override;
  // Main-window requests of the toolbar, in order: "OSLCCR2_Change", "ActiveDiagramForm <handle>".
  QStringList mainWindowRequests;
  void OSLCCR2_Change() override;
  void SetActiveDiagramForm(QWidget* form) override;

  // The command handlers' services: check requests in order, as "Check QXIDM_5 0"; the tool-id
  // classes and the colour-tool test answer by the command handlers' rules; the user toolbar
  // file is userToolbarFile.
  QStringList checkRequests;
  QString userToolbarFile = QStringLiteral("/home/user/.local/share/Modelhall/qxuser.tbf");
  void CheckTool(const QString& toolName, bool check) override;
  bool IsInternalToolID(qint32 toolId) override;
  bool IsNonCommandToolID(qint32 toolId) override;
  bool IsColorTool(const QString& toolName) override;
  QString GetUserToolbarFile() override;

  // The version comparison by the command handlers' rule (True when the second is greater;
  // a field that is reached and missing or not a number raises 13); captions from toolCaptions
  // ("" for a name it lacks), each lookup recorded in captionRequests as "name 0|1".
  bool IsVersionGreater(const QString& first, const QString& second) override;
  QMap<QString, QString> toolCaptions;
  QStringList captionRequests;
  QString GetToolCaption(const QString& toolName, bool usEnglish) override;
  // Deleting the user toolbar file deletes userToolbarFile; the immediate end is counted.
  int userFileDeletions = 0;
  int programEnds = 0;
  void KillUserTBF() override;
  void EndProgram() override;

 private:
  void toolRequest(const QString& kind, const QString& toolName, bool value);
};

// The macro host's pool of macro tool ids: hands out nextMacroToolId upwards and records each
// id given, in order.
class RecordingMacroHost : public MacroHost {
 public:
  qint32 nextMacroToolId = 31000;
  QList<qint32> allocated;
  qint32 AllocateMacroToolId() override;
};

class RecordingStatusBar : public StatusBarTarget {
 public:
  struct Panel {
    QString text;
    bool visible = false;
    qint32 textColour = 0;
    qint32 backColour = 0;
  };
  QMap<qint32, Panel> panels;
  int calls = 0;

  void SetText(qint32 panel, const QString& text) override;
  void SetState(qint32 panel, bool visible) override;
  void SetTextColor(qint32 panel, qint32 colour) override;
  void SetBackgroundColor(qint32 panel, qint32 colour) override;
};

// The macro host container's three switches.
class FakeHostContainer : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool bRunTemporaryAutoMacros MEMBER bRunTemporaryAutoMacros)
  Q_PROPERTY(bool bRunPermanentAutoMacros MEMBER bRunPermanentAutoMacros)
  Q_PROPERTY(bool bBlockAutoMacros MEMBER bBlockAutoMacros)
 public:
  bool bRunTemporaryAutoMacros = false;
  bool bRunPermanentAutoMacros = false;
  bool bBlockAutoMacros = false;
};

// The registered program folder of the tests (below the test's temporary tree).
QString installFolder();
// The folder of the built programs, libraries and data.
QString binFolder();
// The main program's log file in a folder.
QString logFileIn(const QString& folder);
QString readFile(const QString& path);

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
  std::shared_ptr<RecordingMacroHost> macros = std::make_shared<RecordingMacroHost>();
  RecordingStatusBar statusBar;
};

}  // namespace qx::main::test
