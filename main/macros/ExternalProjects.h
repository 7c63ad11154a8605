#pragma once
// Outside (COM) macro projects: automation objects created by ProgID through the class
// registry, whose procedures are called by name (bRunMacroProc2 in MacroExecution.h). They are
// filed under a lower-case key in five dictionaries of the process: permanent projects,
// temporary projects, the temporary projects' file texts, and the library and class names of
// those loaded with a class. They live until unloaded, emptied (MacroHostCalls::ClearExternalProjects)
// or the end of the process.
// Key and ProgID: with a class name the lower-case library and library.class; without one the
// lower-case project name and name.clsMain.
//
//   LoadExternalProject("tools", "", "", "/p/Tools.dll", "PermanentAutoLoad");  // Tools.clsMain
//   ObjectRef o = ExternalProject("Tools");   // the permanent one first, then the temporary one
//   UnloadExternalProject("TOOLS");           // True: it was filed
#include "platform/com/Dictionary.h"
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>

namespace qx::main::macros {

// The dictionaries, made (case-sensitive keys) on first use.
qx::com::Dictionary& PermanentExternalProjects();
qx::com::Dictionary& TemporaryExternalProjects();
qx::com::Dictionary& TemporaryExternalProjectFiles();
qx::com::Dictionary& ExternalProjectLibraries();
qx::com::Dictionary& ExternalProjectClasses();

// Creates and files an outside project; nothing under -noextprjs. listKind "TemporaryAutoLoad"
// files it as temporary, anything else as permanent. A failure (no such class, the key filed
// already in a dictionary it goes to) is shown to the user with the error's number,
// description and source.
void LoadExternalProject(const QString& name, const QString& library, const QString& className, const QString& file,
                         const QString& listKind);
// Removes the key (any case) from both project dictionaries, and a temporary project's file
// text and ProgID parts; True when either held it.
bool UnloadExternalProject(const QString& key);
// The project object filed under the lower-case name, permanent first; Nothing when none is.
qx::com::ObjectRef ExternalProject(const QString& name);
// True when either project dictionary holds the lower-case name.
bool IsExternalProject(const QString& name);

// The standard add-ins that ship with the program, lower case; the last two are two written
// forms of one add-in, which runs as a project of the macro host while the host runs.
const QStringList& StandardAddInProjects();
// True when the project of that name runs as an outside project: a standard add-in (the last
// one only without the macro host, or with it under -macrogen), or a temporary outside project.
bool IsStandardAddInProject(const QString& name);
// The two standard add-ins also written with a blank or with hyphens: the alternative form
// becomes the list's form (when it was all lower case) or the add-in's capitalised form.
QString NormaliseAddInProjectName(const QString& name);
// 0 when the macro host holds a project of that name, -1 when not; the lookup's own errors
// pass to the caller.
qint32 IsMacroProjectLoaded(const QString& name);

}  // namespace qx::main::macros
