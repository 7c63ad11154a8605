#pragma once
// The program's macro host, which fills the seam MacroHostCalls of the ground floor: its host and
// project members over the one HostContainer of the process (its Host, the interpreter's host
// qx::vba::Host of platform/vba, and MacroProjects), macro runs in the host's projects
// (MacroExecution.h), the macro tool ids and the macro menus (MacroTools.h, MacroMenus.h).
// The outside (COM) projects (ExternalProjects.h), macro validation, the start-up macros and
// the run of a macro named on the command line.
//
//   installProgramMacroHost();   // at start-up: setMacroHost, the runner and the container factory
#include "main/infrastructure/MacroHostCalls.h"
#include "main/macros/MacroRunner.h"

namespace qx::main::macros {

class MacroProject;

class ProgramMacroHost : public qx::main::MacroHostCalls {
 public:
  void StartHost(qint32 ownerWindow, const QString& name, const qx::com::ObjectRef& application) override;
  qint32 SecurityLevel() override;
  void SetSecurityLevel(qint32 level) override;
  void EndHost() override;
  void ShowMacroEditor() override;
  void ShowProjectExplorer() override;
  void ShowMacrosDialog() override;
  void ShowProjectManager() override;
  bool AnyVisibleMacroProject() override;
  QList<std::shared_ptr<qx::main::MacroProject>> MacroProjects() override;
  std::shared_ptr<qx::main::MacroProject> OpenMacroProject(const QString& file, qint16 storageFlags, qint16 projectFlags,
                                                           bool showErrors, bool active, bool newProject) override;
  void AddMacroProject(const std::shared_ptr<qx::main::MacroProject>& project) override;
  void RemoveMacroProject(const QString& key) override;
  void ReleaseMacroProjects() override;
  // Hands each open project to the macro runner's start-up macro, in collection order.
  void RunProjectsStartupMacro() override;
  // The -macrogen run (Macrogen.h).
  void RunMacrogen() override;
  // The name's macro through QXUI (MacroExecution.h); flag: failures are also shown.
  void ExecuteVBAMacroCommand2(const QString& command, QVariant& argument, bool& flag) override;

  // Runs the macro of a macro tool in its project of the host (MacroExecution.h).
  bool ExecuteMacro(const QString& toolName, QVariant* argument = nullptr) override;
  qint32 ValidateMacro(const QString& toolName) override;
  qint32 IsMacroProjectLoaded(const QString& projectName) override;
  qint32 AllocateMacroToolId() override;
  void RecomputeNextMacroToolId() override;
  qint32 InsertMacroItemInMenu(QString& MacroName, QString& MacroItemCaption, QString& InMenuTitleCaption,
                               QString& BeforeMenuItemCaption, QString& Tag, bool& bAfterSeparator,
                               bool& bPopup) override;
  qint32 InsertPopupMenuItemInMenu(QString& PopUpName, QString& InMenuTitleCaption, QString& BeforeMenuItemCaption,
                                   bool& bAfterSeparator) override;
  qint32 CreatePopUpMenu(QString& PopUpName, QString& BmpFileName) override;
  qint32 RemovePopUpMenu(QString& PopUpName) override;
  qint32 RemoveItemFromMenu(QString& ItemCaption, QString& FromMenuTitleCaption) override;
  qint32 SetSeparatorBefore(QString& ItemCaption, QString& FromMenuTitleCaption, QVariant& bHasSeparator) override;
  qint32 AssignBitmapToMacroTool(QString& MacroName, QString& BmpFileName) override;
  qint32 AssignHelpIdToMacroTool(QString& MacroName, qint32& HelpId, QString& Caption) override;
  // The main module's symbol macros: defined beside them, in main/startup/SelectionCommands.cpp,
  // the floor that holds the selection commands.
  void RunSymbolMacro(const QString& diagram, const QString& argument, bool& ok) override;

  QString NormaliseAddInProjectName(const QString& name) override;
  bool IsStandardAddInProject(const QString& name) override;
  void LoadExternalProject(const QString& name, const QString& library, const QString& className,
                           const QString& file, const QString& listKind) override;
  bool UnloadExternalProject(const QString& key) override;
  bool HasExternalProject(const QString& key) override;
  QList<qx::main::TemporaryExternalProject> TemporaryExternalProjects() override;
  void ClearExternalProjects() override;
};

// The macro runner of the program: the macro tools of the projects' public procedures are
// tools of the main window's toolbar (MacroTools.h); an active project's start-up macro runs
// under the start-up guard (MacroExecution.h).
class ProgramMacroRunner : public MacroRunner {
 public:
  QString AddMacroTool(const qx::com::ObjectRef& procedure) override;
  // A deleted procedure's tool goes for good; the tools of a project going inactive stay
  // defined outside the macro category.
  void DeleteMacroTool(const QString& toolName, bool procedureDeleted) override;
  void RunProjectStartupMacro(MacroProject& project) override;
};

// The shared handle of a MacroProject object: it holds one reference to the object.
std::shared_ptr<qx::main::MacroProject> shareProject(MacroProject* project);

// Installs ProgramMacroHost (setMacroHost), ProgramMacroRunner (setMacroRunner) and the host
// container's auto-macro switches (setAutoMacroSwitches).
void installProgramMacroHost();

}  // namespace qx::main::macros
