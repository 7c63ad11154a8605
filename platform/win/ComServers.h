#pragma once
// Class registration in the registry, as an installer does it on Windows: a server library's
// classes are written under HKEY_CLASSES_ROOT (ProgID -> CLSID -> InprocServer32 = library
// file), and a creation by ProgID that the class registry does not know yet is looked up
// there, so the system's libraries reach each other's classes without linking.
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>
#include <QUuid>

namespace qx::win {

// Loads the server library (its static registrations run) and writes every class it
// registered into HKEY_CLASSES_ROOT with the library's path. Classes without a CLSID get a
// stable one made from the ProgID. Returns the ProgIDs written, or an empty list with
// *error set (ERROR_MOD_NOT_FOUND when the library cannot be loaded, or the registry's code).
QStringList registerComServer(const QString& libraryPath, LSTATUS* error = nullptr);

// Registers a class served by a program (a local server): ProgID -> CLSID -> LocalServer32 =
// the command line that starts it, and the bus name its process owns (value "BusName"; the
// ProgID when empty). A null clsid takes the stable one made from the ProgID. Creating such a
// class in another process goes to that process (started with "-Embedding" when none owns the
// name; see platform/com/remote/Activation.h).
LSTATUS registerLocalServer(const QString& progId, const QString& commandLine, const QUuid& clsid = {},
                            const QString& busName = {});
// The command line registered for a local server ("" when none is), its bus name and ProgID.
QString registeredLocalServer(const QString& progIdOrClsid, QString* busName = nullptr, QString* progId = nullptr);

// Removes the registry entries of every class that names the library as its server.
LSTATUS unregisterComServer(const QString& libraryPath);

// The server library registered for a ProgID or "{clsid}", or "" when none is.
QString registeredComServer(const QString& progIdOrClsid);

// Makes the class registry look unknown ProgIDs and CLSIDs up in HKEY_CLASSES_ROOT. Done
// when this library loads; idempotent; keeps any resolver installed before it as a fallback.
void installRegistryClassResolver();

}  // namespace qx::win
