#pragma once
// The program's registration step: writes the classes of the system's server libraries
// (found beside the program) into the registry, as an installer does.
#include <QString>
#include <QStringList>

namespace qx::main {

// The server libraries of the system, by file name.
QStringList serverLibraryNames();

// Registers the program: the automation server "QXModeler.Application" and its App Paths
// entry. Returns the messages of what failed.
QStringList registerProgram(const QString& executable);

// Registers every server library found in `folder`; returns the messages of those that
// failed (empty when all succeeded).
QStringList registerServerLibraries(const QString& folder);

}  // namespace qx::main
