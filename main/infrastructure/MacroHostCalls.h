#pragma once
// The seam through which the lower floors reach the program's macro host (ProgramMacroHost in
// main/macros, which sits over the interpreter's host qx::vba::Host of platform/vba): what the
// main program's other parts ask of the macro subsystem: the macro host and its security level, the open VBA macro projects (HostContainer.MacroProjects), the outside (COM)
// macro projects and their dictionaries, the start-up macros and the macro tool ids. The macro
// subsystem installs its implementation at start-up (setMacroHost); tests install a recording
// one.
//
// Until one is installed there is no macro host: the calls that need one raise 91 (starting
// the host, its security level, its editor and dialogs, opening and loading projects, running macros, the macro
// menus and the symbol macros, handing out macro tool ids); the collections it would hold are empty (no projects, no outside projects;
// emptying them does nothing), names are taken as they stand and are no standard add-ins, and
// with no macro tools there is no next macro tool id to recompute.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

namespace qx::main {

// One VBA macro project of the host (MacroProject).
class MacroProject {
 public:
  virtual ~MacroProject() = default;
  // The project file's path as it was opened.
  virtual QString StorageName() const = 0;
  // Storage flag bits: 1 transacted, 2 read, 8 read-write, 16 shared, 128 exclusive.
  virtual qint16 Flags_Storage() const = 0;
  virtual bool ProjectIsActive() const = 0;
  // True: releasing the project leaves its macro tools on the command bars.
  virtual bool bKeepToolsOnTerminate() const = 0;
  virtual void setKeepToolsOnTerminate(bool keep) = 0;
  // False when the project refuses to close (it may first ask the user to save it).
  virtual bool QueryTerminate() = 0;
};

// An outside macro project opened from a temporary auto-load entry: its key (lower case), the
// file text it was loaded with and, for a COM entry, the two parts of its ProgID.
struct TemporaryExternalProject {
  QString key;
  QString file;
  bool hasProgId = false;
  QString library;    // first ProgID part
  QString className;  // second ProgID part
};

class MacroHostCalls {
 public:
  virtual ~MacroHostCalls() = default;

  // A macro tool id (31000 to 39000) for a macro tool placed on the command bars: an id
  // released earlier, else the next one counted out. It stays taken until released. 0 when
  // the pool has run out and none could be reclaimed.
  virtual qint32 AllocateMacroToolId();
  // The next macro tool id becomes one more than the highest id of the macro tools ("MAC_")
  // of the main window's toolbar, at least 31001 (after a toolbar file was loaded).
  virtual void RecomputeNextMacroToolId();

  // ---- the host (HostContainer.Host)
  // A new macro host becomes the container's Host: owned by the window of that handle, named
  // `name`, with `application` as the object its macros see, and switched on. Raises when the
  // host cannot be made or set up.
  virtual void StartHost(qint32 ownerWindow, const QString& name, const qx::com::ObjectRef& application);
  // The host's macro security level.
  virtual qint32 SecurityLevel();
  virtual void SetSecurityLevel(qint32 level);
  // The container lets go of the host (Host becomes Nothing), then the released host is ended.
  virtual void EndHost();
  // True when a macro project is open that the user may see in the macro editor.
  virtual bool AnyVisibleMacroProject();
  // Makes the host's development environment (the macro editor) visible.
  virtual void ShowMacroEditor();
  // The macro editor's project explorer.
  virtual void ShowProjectExplorer();
  // The macros dialog over the projects the user may see (a message instead when there is none).
  virtual void ShowMacrosDialog();
  // The project manager: a new dialog each time.
  virtual void ShowProjectManager();

  // ---- VBA projects (HostContainer.MacroProjects, keyed by the lower-case storage name)
  // The open projects in collection order.
  virtual QList<std::shared_ptr<MacroProject>> MacroProjects();
  // A new project opened with Initialize(file, storage flags, project flags, show errors,
  // active, new project); null when Initialize answers False (the project did not open).
  virtual std::shared_ptr<MacroProject> OpenMacroProject(const QString& file, qint16 storageFlags,
                                                         qint16 projectFlags, bool showErrors, bool active,
                                                         bool newProject);
  // Adds a project under its lower-case storage name; removes the one under that key.
  virtual void AddMacroProject(const std::shared_ptr<MacroProject>& project);
  virtual void RemoveMacroProject(const QString& key);
  // MacroProjects becomes Nothing (every project released).
  virtual void ReleaseMacroProjects();
  // Runs the start-up macro of every open project.
  virtual void RunProjectsStartupMacro();
  // The -macrogen run (it asks for the end of the program when it has finished).
  virtual void RunMacrogen();
  // Runs a macro: `command` is a macro name or "name("argument")", `argument` the value handed
  // to it (by reference), `flag` passed through by reference. The host itself reports a bad
  // command, a missing project, module or procedure, or a missing permission.
  virtual void ExecuteVBAMacroCommand2(const QString& command, QVariant& argument, bool& flag);

  // ---- macro runs and the macro menus
  // Runs the macro of a macro tool ("MAC_" + project.module.procedure), handing it the
  // argument when one is given (by reference: a macro may change an array's elements). True
  // on success; the too-many-arguments error (base + 8209) is raised, other failures are
  // reported to the user and give False.
  virtual bool ExecuteMacro(const QString& toolName, QVariant* argument = nullptr);
  // The validation code of a macro tool's macro (QXUI_VLDMAC codes).
  virtual qint32 ValidateMacro(const QString& toolName);
  // 0 when the macro project of that name is loaded, -1 when not.
  virtual qint32 IsMacroProjectLoaded(const QString& projectName);
  // The macro-menu routines; every argument by reference, results 0 or -1 as each defines
  // ("#TOP#" as the before-caption inserts at the top and comes back empty).
  virtual qint32 InsertMacroItemInMenu(QString& MacroName, QString& MacroItemCaption, QString& InMenuTitleCaption,
                                       QString& BeforeMenuItemCaption, QString& Tag, bool& bAfterSeparator,
                                       bool& bPopup);
  virtual qint32 InsertPopupMenuItemInMenu(QString& PopUpName, QString& InMenuTitleCaption,
                                           QString& BeforeMenuItemCaption, bool& bAfterSeparator);
  virtual qint32 CreatePopUpMenu(QString& PopUpName, QString& BmpFileName);
  virtual qint32 RemovePopUpMenu(QString& PopUpName);
  virtual qint32 RemoveItemFromMenu(QString& ItemCaption, QString& FromMenuTitleCaption);
  virtual qint32 SetSeparatorBefore(QString& ItemCaption, QString& FromMenuTitleCaption, QVariant& bHasSeparator);
  virtual qint32 AssignBitmapToMacroTool(QString& MacroName, QString& BmpFileName);
  virtual qint32 AssignHelpIdToMacroTool(QString& MacroName, qint32& HelpId, QString& Caption);
  // The main module's symbol macros: offers the macros of the project "SymbolMacros" in a pick
  // list and runs the chosen one with the argument; ok becomes False when it ends through an
  // error.
  virtual void RunSymbolMacro(const QString& diagram, const QString& argument, bool& ok);

  // ---- outside (COM) projects
  // The standard spelling of a standard add-in's project name (the name itself otherwise).
  virtual QString NormaliseAddInProjectName(const QString& name);
  // True when the project of that name is one of the standard add-ins run as outside projects.
  virtual bool IsStandardAddInProject(const QString& name);
  // Creates the outside project by the ProgID library.className (filed under the lower-case
  // library) or, without a class name, name.clsMain (filed under the name), in the temporary
  // dictionary for the list "TemporaryAutoLoad" and the permanent one otherwise.
  virtual void LoadExternalProject(const QString& name, const QString& library, const QString& className,
                                   const QString& file, const QString& listKind);
  // Removes the key (any case) from both dictionaries of outside projects; True when either
  // held it.
  virtual bool UnloadExternalProject(const QString& key);
  // True when the permanent or the temporary dictionary holds the key.
  virtual bool HasExternalProject(const QString& key);
  // The temporary outside projects in the order of their dictionary.
  virtual QList<TemporaryExternalProject> TemporaryExternalProjects();
  // Empties the five dictionaries of outside projects (the projects are released).
  virtual void ClearExternalProjects();
};

// The installed implementation, or the stand-in described above when none is installed.
MacroHostCalls& macroHost();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<MacroHostCalls> setMacroHost(std::shared_ptr<MacroHostCalls> host);

}  // namespace qx::main
