#pragma once
// The program's macro host: the host and project members of MacroHost over the one
// HostContainer of the process (its Host and MacroProjects). The macro-runner members keep
// the stand-in's answers until the runner is part of the program.
//
//   installProgramMacroHost();   // at start-up: setMacroHost and the container factory
#include "main/infrastructure/MacroHost.h"

namespace qx::main::macros {

class MacroProject;

class ProgramMacroHost : public qx::main::MacroHost {
 public:
  void StartHost(qint32 ownerWindow, const QString& name, const qx::com::ObjectRef& application) override;
  qint32 SecurityLevel() override;
  void SetSecurityLevel(qint32 level) override;
  void EndHost() override;
  void ShowMacroEditor() override;
  QList<std::shared_ptr<qx::main::MacroProject>> MacroProjects() override;
  std::shared_ptr<qx::main::MacroProject> OpenMacroProject(const QString& file, qint16 storageFlags, qint16 projectFlags,
                                                           bool showErrors, bool active, bool newProject) override;
  void AddMacroProject(const std::shared_ptr<qx::main::MacroProject>& project) override;
  void RemoveMacroProject(const QString& key) override;
  void ReleaseMacroProjects() override;
  // Hands each open project to the macro runner's start-up macro, in collection order.
  void RunProjectsStartupMacro() override;
};

// The shared handle of a MacroProject object: it holds one reference to the object.
std::shared_ptr<qx::main::MacroProject> shareProject(MacroProject* project);

// Installs ProgramMacroHost (setMacroHost) and the HostContainer factory
// (setHostContainerFactory).
void installProgramMacroHost();

}  // namespace qx::main::macros
