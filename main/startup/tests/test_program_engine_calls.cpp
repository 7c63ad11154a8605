// The program's own binding of the engine calls: every call reaches a library or object that
// the built program has, none answers that the engine library is missing.
#include "main/infrastructure/EngineObjects.h"
#include "main/shell/EncyOpenCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/ProgramState.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/shell/EncyOpen.h"
#include "main/startup/StartupState.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ComError.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Runs the entries of a table of engine calls against ProgramEngineCalls and judges them by the
// error they raise. The table pairs a name with a function that makes the call, and outcomeOf
// turns the result into an error value, with number 0 for success. One case runs the whole table
// and rules out only the missing-library error; another creates the engine objects first and
// demands full success from the calls made at shutdown. The last case checks the error of an open
// attempted without an Application object. The table is ordered, since some entries end the run.
class ProgramEngineCallsTest : public MainTest {};

// The name serves both as the label in failure messages and as the key by which the shutdown case
// finds its entry.
struct Call {
  const char* name;
  // Takes the interface and drops any result, so an entry is judged only by whether it raises an
  // error.
  std::function<void(EngineCalls&)> run;
};

// Every entry of EngineCalls, called the way the program calls it.
const std::vector<Call>& everyCall() {
  // Built once and returned by reference. The search below takes begin and end from separate
  // calls, which is valid only because both refer to this same vector.
  static const std::vector<Call> calls = {
      {"WriteTraceLog", [](EngineCalls& c) { c.WriteTraceLog("trace", 1); }},
      {"SetStatusTextCallback", [](EngineCalls& c) { c.SetStatusTextCallback(nullptr); }},
      {"SetStatusPanelCallback", [](EngineCalls& c) { c.SetStatusPanelCallback(nullptr); }},
      {"GetEncyLockCount", [](EngineCalls& c) { c.GetEncyLockCount(); }},
      {"bCloseAllWindowsInner", [](EngineCalls& c) { c.bCloseAllWindowsInner(false); }},
      {"QXSetIsQuietMode", [](EngineCalls& c) { c.QXSetIsQuietMode(); }},
      {"QXSetIsNoisyMode", [](EngineCalls& c) { c.QXSetIsNoisyMode(); }},
      {"StatusClick", [](EngineCalls& c) { c.StatusClick(6); }},
      {"RegisterDiagramMaximized", [](EngineCalls& c) { c.RegisterDiagramMaximized(false); }},
      {"SaveUndoStateInINIFile", [](EngineCalls& c) { c.SaveUndoStateInINIFile(); }},
      {"QXPokeDWord", [](EngineCalls& c) { c.QXPokeDWord(0, 100, 1); }},
      {"QXUpdateEditDialogsMenuItems", [](EngineCalls& c) { c.QXUpdateEditDialogsMenuItems(); }},
      {"MergeExtractPreparation", [](EngineCalls& c) { c.MergeExtractPreparation(); }},
      {"QueryShutdown", [](EngineCalls& c) { qint32 v = 0; c.QueryShutdown(v); }},
      {"NotifyShutdown", [](EngineCalls& c) { c.NotifyShutdown(); }},
      {"GetWorkspaceTree", [](EngineCalls& c) { c.GetWorkspaceTree(); }},
      {"ShowTool", [](EngineCalls& c) { c.ShowTool("QXIDM_1", true); }},
      {"EnableTool", [](EngineCalls& c) { c.EnableTool("QXIDM_1", true); }},
      {"SetToolChecked", [](EngineCalls& c) { c.SetToolChecked("QXIDM_1", true); }},
      {"SetToolbarUpdating", [](EngineCalls& c) { c.SetToolbarUpdating(false); }},
      {"CEPDisabled", [](EngineCalls& c) { c.CEPDisabled(); }},
      {"OSLCCR2_Change", [](EngineCalls& c) { c.OSLCCR2_Change(); }},
      {"SetActiveDiagramForm", [](EngineCalls& c) { c.SetActiveDiagramForm(nullptr); }},
      {"CheckTool", [](EngineCalls& c) { c.CheckTool("QXIDM_1", true); }},
      {"IsInternalToolID", [](EngineCalls& c) { c.IsInternalToolID(1); }},
      {"IsNonCommandToolID", [](EngineCalls& c) { c.IsNonCommandToolID(1); }},
      {"IsColorTool", [](EngineCalls& c) { c.IsColorTool("COLOR_1"); }},
      {"GetUserToolbarFile", [](EngineCalls& c) { c.GetUserToolbarFile(); }},
      {"IsVersionGreater", [](EngineCalls& c) { c.IsVersionGreater("V1_0_0", "V1_0_1"); }},
      {"GetToolCaption", [](EngineCalls& c) { c.GetToolCaption("QXIDM_1", true); }},
      {"RBACL_BackupPermissions", [](EngineCalls& c) { c.RBACL_BackupPermissions(); }},
      {"RBACL_RestorePermissions", [](EngineCalls& c) { c.RBACL_RestorePermissions(); }},
      {"RBACL_ClearPermissionsBackup", [](EngineCalls& c) { c.RBACL_ClearPermissionsBackup(); }},
      {"HasOpenEncyclopedia", [](EngineCalls& c) { c.HasOpenEncyclopedia(); }},
      {"MainWindowHandle", [](EngineCalls& c) { c.MainWindowHandle(); }},
      {"UpdateEncyclopediaToolStates", [](EngineCalls& c) { c.UpdateEncyclopediaToolStates(); }},
      {"QXWinHelp", [](EngineCalls& c) { c.QXWinHelp(0, QString(), 15, 0); }},
      {"GetDialogHelpID", [](EngineCalls& c) { c.GetDialogHelpID(0); }},
      {"GetActiveSubMenuHelpID", [](EngineCalls& c) { c.GetActiveSubMenuHelpID(); }},
      // Last: these end the run (the end routine, the immediate end).
      {"UnloadMainForm", [](EngineCalls& c) { c.UnloadMainForm(); }},
      {"EndProgram", [](EngineCalls& c) { c.EndProgram(); }},
      {"KillUserTBF", [](EngineCalls& c) { c.KillUserTBF(); }},
  };
  return calls;
}

// The error a call raised, or none (0).
qx::com::ComError outcomeOf(const Call& call, EngineCalls& calls) {
  // Only ComError becomes a result; an exception of another type passes through and fails the test
  // that made the call.
  try {
    call.run(calls);
  } catch (const qx::com::ComError& e) {
    return e;
  }
  // Number 0 stands for success, so callers can compare numbers without a separate flag.
  return qx::com::ComError(0);
}

}  // namespace

// No engine objects are created here, so a call may well fail for lack of one, and that is
// accepted. Only error 53, or its text, counts as a failure, because it means that the call was
// bound to a library that could not be found.
TEST_F(ProgramEngineCallsTest, NoCallAnswersThatTheEngineLibraryIsMissing) {
  ProgramEngineCalls calls;
  for (const Call& call : everyCall()) {
    const qx::com::ComError e = outcomeOf(call, calls);
    EXPECT_NE(e.number(), 53) << call.name << ": " << e.description().toStdString();
    // Catches the same failure when it arrives under another number but keeps its text.
    EXPECT_FALSE(e.description().contains("File not found")) << call.name << ": " << e.description().toStdString();
  }
}

// Stricter than the case above: with both engine objects in place, any error number other than 0
// fails. EndProgram stands last in the list of names because it marks the run as ending.
TEST_F(ProgramEngineCallsTest, TheShutdownCallsReachTheServicesEngine) {
  // Both engines have to exist before the first call, as the calls are expected to succeed with
  // them.
  state().gServicesEngine = NewServicesEngine();
  state().gImfEngine = NewImfEngine();
  ProgramEngineCalls calls;
  // Asked at every close: with the engine objects there, none may fail.
  for (const char* name : {"QueryShutdown", "NotifyShutdown", "RBACL_BackupPermissions", "RBACL_ClearPermissionsBackup",
                           "QXPokeDWord", "EndProgram"}) {
    // Compares the text of the names, not their addresses. A name that is no longer in the table
    // gives end(), and the assertion stops the test before the iterator is dereferenced.
    const auto it = std::find_if(everyCall().begin(), everyCall().end(), [&](const Call& c) { return qstrcmp(c.name, name) == 0; });
    ASSERT_NE(it, everyCall().end());
    const qx::com::ComError e = outcomeOf(*it, calls);
    EXPECT_EQ(e.number(), 0) << name << ": " << e.description().toStdString();
  }
  // The test is still running after EndProgram, so here the call records the end, as a flag and
  // exit code 1, rather than leaving the process on the spot.
  EXPECT_TRUE(state().processEnding) << "EndProgram ends the run";
  EXPECT_EQ(startupState().processExitCode, 1);
  // Drops the global references to the engines created above, so that they do not stay behind in
  // the program state.
  state().gServicesEngine = nullptr;
  state().gImfEngine = nullptr;
}

// The open must stop with error 91 and the program's own text for a missing Application object.
// The assertion on gApplication comes first, because with an object left over from elsewhere the
// case would test something else.
TEST_F(ProgramEngineCallsTest, AnOpenWithoutTheApplicationClassSaysSo) {
  ASSERT_FALSE(objectModelState().gApplication);
  ProgramEngineCalls calls;
  EncyOpenCalls shellOpen;
  BrowseOpenEncyInnerArgs args;
  try {
    shellOpen.bBrowseOpenEncyInner(args);
    // Reached only if the open raises nothing. FAIL records the failure and returns, so it does
    // not end up in the handler below.
    FAIL() << "the open went on without an Application object";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), NoApplicationObjectText());
  }
  // The refused open must not leave an encyclopedia counted as open.
  EXPECT_FALSE(calls.HasOpenEncyclopedia());
}

