#pragma once
// The program's registration step, as an installer does it on Windows: the program's App
// Paths entry and its automation server, the classes of the system's server libraries and of
// the engine (found beside the program) in the registry, and the user-interface marker files
// in the program folder. `qxmodeler -regserver` and the repair tool Support/QXReg run it.
#include <QString>
#include <QStringList>

namespace qx::main {

// The server libraries of the system and the engine, by file name.
QStringList serverLibraryNames();

// Registers the program: the automation server "QXModeler.Application" (with its other
// creatable classes, QXModeler.Dizuv for companion programs among them) and its App Paths
// entry (default value: the program file; "Path": its folder). Returns the messages of what
// failed.
QStringList registerProgram(const QString& executable);

// Registers every server library found in `folder`; returns the messages of those that
// failed (empty when all succeeded).
QStringList registerServerLibraries(const QString& folder);

// Which user-interface markers an installation gets: the full marker (a desktop
// installation; a quiet marker is removed), the quiet marker (an installation without user
// interface; a full marker is removed), or those already there (the full marker when there
// are none), which is how a repair keeps the installation's kind.
enum class UiMarkers { Full, Quiet, AsInstalled };

// The marker files' names in a program folder ("qxfull.dll" and "qxquiet.dll" as the program
// asks for them; the shared objects built by the project, libqxfull.so and libqxquiet.so).
QString fullMarkerFile(const QString& programFolder);
QString quietMarkerFile(const QString& programFolder);

// Puts the markers of `kind` into the program folder, copied from the built markers in
// `sourceFolder`. Each copy replaces the file in one step, so a program starting meanwhile
// sees the old marker or the new one, never half a file.
QStringList installUiMarkers(const QString& programFolder, UiMarkers kind, const QString& sourceFolder);

// Sets the registry hives this program writes (the machine's and the user's) aside when they
// are damaged, so that the registration and the start work on fresh ones; each hive set aside
// is named in the event log and in the texts returned.
QStringList setAsideDamagedHives();

// The whole step for the program file `executable`: the program, the libraries and the
// engine of its folder, and the markers from the folder's "markers" sub-folder.
QStringList registerInstallation(const QString& executable, UiMarkers kind);

}  // namespace qx::main
