#pragma once
// A stand-in for the main window behind the shell seam (ShellCalls.h), for tests of the floors
// below the shell: its members answer as without a main window (91; the members that ask about
// the window answer "none" quietly), except the docking system a test gives it. A test that
// wants a member of its own overrides it.
#include "main/infrastructure/ShellCalls.h"

#include "platform/com/ComError.h"

namespace qx::main::test {

class StandInShell : public ShellCalls {
 public:
  QXDockSystem* dock = nullptr;  // MainDock's answer; 91 while there is none
  // When set, the members that answer quietly without a main window fail as the others do, so
  // that a test notices any call it did not expect.
  bool strict = false;

  QXDockSystem* MainDock() override {
    if (!dock) unused();
    return dock;
  }
  void ShowTool(const QString&, bool) override { unused(); }
  void EnableTool(const QString&, bool) override { unused(); }
  void SetToolChecked(const QString&, bool) override { unused(); }
  void SetToolbarUpdating(bool) override { unused(); }
  bool CEPDisabled() override { unused(); }
  void UnloadMainForm() override { quiet(); }
  void SetActiveDiagramForm(QWidget*) override { unused(); }
  void CheckTool(const QString&, bool) override { unused(); }
  bool IsInternalToolID(qint32) override { unused(); }
  bool IsNonCommandToolID(qint32) override { unused(); }
  bool IsColorTool(const QString&) override { unused(); }
  QString GetUserToolbarFile() override { unused(); }
  bool IsVersionGreater(const QString&, const QString&) override { unused(); }
  QString GetToolCaption(const QString&, bool) override { unused(); }
  void KillUserTBF() override { unused(); }
  QXToolbar* MainToolbar() override { return nullptr; }
  bool MacroHostPresent() override { return false; }
  void WriteHeatMapLog(const QString&) override {}
  bool ReopenLastEncyclopedia(const QString&) override { unused(); }
  bool BrowseOpenEncyclopedia(const QString&, bool, bool, bool, qint32, qint32) override { unused(); }
  void RefreshViewBrowsers() override { unused(); }
  void ExecuteMenuCommand(qint32&) override { unused(); }
  void ClickTool(QXToolbarTool*) override { unused(); }
  void SetMainCaption(const QString&) override { unused(); }
  ActiveDiagramWindow ActiveDiagramWindowInfo() override {
    quiet();
    return {};
  }
  bool FocusExternalDiagramWindow(qint32) override {
    quiet();
    return false;
  }
  void OpenEncyclopediaCommand() override { unused(); }
  void ClearPanesForDeletedObject() override { quiet(); }

 protected:
  [[noreturn]] void unused() const {
    if (strict) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("not expected"));
    qx::com::raiseError(qx::com::ObjectVariableNotSet);
  }
  void quiet() const {
    if (strict) unused();
  }
};

}  // namespace qx::main::test
