#include "main/infrastructure/ShellCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// No shell: the main window's members fail as without a main window.
class NoShell final : public ShellCalls {
 public:
  // [[noreturn]] lets members with a return type end here without a return statement.
  [[noreturn]] static void noWindow() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
  void ShowTool(const QString&, bool) override { noWindow(); }
  void EnableTool(const QString&, bool) override { noWindow(); }
  void SetToolChecked(const QString&, bool) override { noWindow(); }
  void SetToolbarUpdating(bool) override { noWindow(); }
  bool CEPDisabled() override { noWindow(); }
  void UnloadMainForm() override {}
  void SetActiveDiagramForm(QWidget*) override { noWindow(); }
  void CheckTool(const QString&, bool) override { noWindow(); }
  bool IsInternalToolID(qint32) override { noWindow(); }
  bool IsNonCommandToolID(qint32) override { noWindow(); }
  bool IsColorTool(const QString&) override { noWindow(); }
  QString GetUserToolbarFile() override { noWindow(); }
  bool IsVersionGreater(const QString&, const QString&) override { noWindow(); }
  QString GetToolCaption(const QString&, bool) override { noWindow(); }
  void KillUserTBF() override { noWindow(); }
  // Gives null instead of raising, so a caller has to test the pointer.
  QXToolbar* MainToolbar() override { return nullptr; }
  bool MacroHostPresent() override { return false; }
  void WriteHeatMapLog(const QString&) override {}
  bool ReopenLastEncyclopedia(const QString&) override { noWindow(); }
  bool BrowseOpenEncyclopedia(const QString&, bool, bool, bool, qint32, qint32) override { noWindow(); }
  void RefreshViewBrowsers() override { noWindow(); }
  void ExecuteMenuCommand(qint32&) override { noWindow(); }
  QXDockSystem* MainDock() override { noWindow(); }
  void ClickTool(QXToolbarTool*) override { noWindow(); }
  void SetMainCaption(const QString&) override { noWindow(); }
  ActiveDiagramWindow ActiveDiagramWindowInfo() override { return {}; }
  bool FocusExternalDiagramWindow(qint32) override { return false; }
  void OpenEncyclopediaCommand() override { noWindow(); }
  void ClearPanesForDeletedObject() override {}
};

NoShell& noShell() {
  static NoShell none;
  return none;
}

// The seam of one concern: the one installed, else the stand-in's part.
template <class Calls>
std::shared_ptr<Calls>& installedPart() {
  // One static per Calls type gives each concern its own slot, empty at first.
  static std::shared_ptr<Calls> calls;
  return calls;
}

template <class Calls>
Calls& part() {
  const std::shared_ptr<Calls>& calls = installedPart<Calls>();
  return calls ? *calls : static_cast<Calls&>(noShell());
}

template <class Calls>
std::shared_ptr<Calls> setPart(std::shared_ptr<Calls> calls) {
  return std::exchange(installedPart<Calls>(), std::move(calls));
}

// Remembers the whole object only so that setShellCalls can return it; the accessors do not read
// it and the single setters do not change it.
std::shared_ptr<ShellCalls>& installed() {
  static std::shared_ptr<ShellCalls> calls;
  return calls;
}

}  // namespace

// NoShell does not override this group, so these answers also hold while no main window is
// installed.
qint32 MainToolbarCalls::EngineCommandOfTool(QXToolbarTool*) { return 0; }
QString MainToolbarCalls::MissingComponentOfTool(QXToolbarTool*) { return {}; }
QMap<QString, QString> MainToolbarCalls::MissingComponents() { return {}; }
QString MainToolbarCalls::MissingComponentReason(QXToolbarTool*) { return {}; }
bool MainWindowCalls::FocusDiagramWindow(qint32) { return false; }
qint32 MainWindowCalls::OpenExternalDiagram(const QString&, const QString&, qint32, bool, qint32& hwnd) {
  hwnd = 0;
  return 1;
}
void MainWindowCalls::CloseExternalDiagram(qint32) {}
void MainWindowCalls::CloseActiveChildWindow() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }
void MainWindowCalls::EnableReopenEncy() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

MainToolbarCalls& mainToolbarCalls() { return part<MainToolbarCalls>(); }
std::shared_ptr<MainToolbarCalls> setMainToolbarCalls(std::shared_ptr<MainToolbarCalls> calls) {
  return setPart(std::move(calls));
}
MainWindowCalls& mainWindowCalls() { return part<MainWindowCalls>(); }
std::shared_ptr<MainWindowCalls> setMainWindowCalls(std::shared_ptr<MainWindowCalls> calls) {
  return setPart(std::move(calls));
}
MainModuleCalls& mainModuleCalls() { return part<MainModuleCalls>(); }
std::shared_ptr<MainModuleCalls> setMainModuleCalls(std::shared_ptr<MainModuleCalls> calls) {
  return setPart(std::move(calls));
}

std::shared_ptr<ShellCalls> setShellCalls(std::shared_ptr<ShellCalls> calls) {
  // The template argument is spelled out because deduction would pick ShellCalls, a slot that no
  // accessor reads. These calls copy the pointer; the move must come last, since it leaves calls
  // empty.
  setPart<MainToolbarCalls>(calls);
  setPart<MainWindowCalls>(calls);
  setPart<MainModuleCalls>(calls);
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main
