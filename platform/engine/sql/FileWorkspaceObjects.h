#pragma once
// What an encyclopedia file (SQLite) answers of the workspace functions and file procedures
// that a server encyclopedia holds (ServerSchema.h), so that the shell's own SQL, written for
// the database servers, works on both. One place, registered with the ado layer:
//
//   - a statement mapper: on SQLite, the server functions named in a statement (with or
//     without "dbo.", also inside Oracle's TABLE(...)) become subqueries over the file's
//     tables: qxsf_workspacesretrievetree(id) (the same XML text as the server's),
//     qxsf_workspacesretrieveviewnames(id) / qxsf_wsretrieveviewnames(id),
//     qxsf_workspacefiles(id) and qxsf_wspathastable(id). The id is a number or a "?" marker;
//     it goes in bound. On both engines, a statement naming one of them loses "dbo.", Oracle's
//     TABLE(...) wrapper and "FROM DUAL", and the list query of the file manager,
//     "SELECT <columns> FROM qxsf_workspacefiles(id) [WHERE ...] [ORDER BY ...]", reads Files
//     itself (WHERE WID = id), so that its rows can be updated as those of a view over Files;
//   - a statement mapper for the connection count of the exclusive-access checks (the
//     server's session list, "SELECT COUNT(dbid) AS Connections FROM (SELECT dbid FROM
//     master.dbo.sysprocesses ..."): on SQLite, the sessions the encyclopedia records
//     (EngineSession), one at least;
//   - a procedure supplier: on SQLite, qxsp_workspacesinsertfileinto and
//     qxsp_workspacesdeletefile with the server's arguments, results and rules, for databases
//     that hold the encyclopedia tables Workspace and Files.
//
// The objects are installed when the library is loaded; installing again does nothing.
namespace qx::engine::schema {

void installFileWorkspaceObjects();

}  // namespace qx::engine::schema
