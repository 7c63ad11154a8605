#pragma once
// The permission-map run (-permmapgen): a throw-away server encyclopedia is made through a
// generated data-link file, and its access-control map is exported as "EncyPermissionMap.xml"
// into "<program folder>/../../Ado Access Control/Xml Files" when that folder exists. The
// server and the database come from the settings section "PermMapGen" ("Server", default
// "(local)"; "Database", default "PermMapGen"); the run signs in with the operating-system
// account. The database of an earlier run is dropped first.
#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

// Raises the errors of the run to its caller (start-up).
void RunPermMapGen();

// Drops the database on the server, every error ignored. The name must be a plain identifier
// (a letter or "_", then letters, digits, "_" or "$"); it is quoted in the statement. Anything
// else is not sent to the server.
void DropPermMapGenDatabase(const QString& server, const QString& database);

// Executes the command on an open ADO connection, in a run with a command line (gCommandLine) (late bound: State, Execute), waiting while
// it is busy. A failure with error 3711 (still executing) or with the description of message
// 332 followed by the database name is tried again, up to six executions in all; any other
// failure, or the last one, raises 0x800403E9 with the source "ConExecute".
void RunPermMapGenSql(const qx::com::Ptr<qx::com::Object>& connection, const QString& command, qint32& recordsAffected,
                      const QString& database);

}  // namespace qx::main
