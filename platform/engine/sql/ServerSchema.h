#pragma once
// What a server encyclopedia holds beyond the tables every encyclopedia has. The shell reads a
// server database itself through the ado layer (its own SQL, written for the database servers
// it knows): the workspace tree, the per-workspace file lists and the workspace path come from
// functions, stored files are registered and deleted through procedures. They are made with
// the schema, in the same transaction, and take their values only as arguments.
//
//   qxsf_workspacesretrievetree(id)        the workspace tree as XML text (0: the whole tree):
//                                          nested Workspace elements with ID, Name, Path, Baseline
//   qxsf_workspacesretrieveviewnames(id)   rows (TableName, ViewName): 'Files' and the source
//   qxsf_wsretrieveviewnames(id)           that lists the workspace's files, which a query
//                                          names after FROM
//   qxsf_workspacefiles(id)                that source: Name, Date, Type, WID, Version, Activity
//   qxsf_wspathastable(id)                 rows (Name) from the top workspace down to id
//   qxsp_workspacesinsertfileinto(names, id, reserved, OUT result)
//                                          makes an empty row for each listed name the
//                                          workspace does not store yet
//   qxsp_workspacesdeletefile(names, id, reserved, OUT result)
//                                          deletes the listed stored files of the workspace
// The name lists are "<Root><File Name='...'/>...</Root>", the reserved list
// "<ReservedFiles><ReservedFile Name='pattern'/>...</ReservedFiles>" ("*" and "?" wildcards).
// Results: 0 done; -1 no such workspace; -2 the workspace takes no changes (read-only or a
// baseline); -3 a list that cannot be read; -4 a name that is no valid stored-file name, or
// (deleting) the name of a reserved file. Nothing changes on a refusal.
#include <QStringList>

namespace qx::engine::schema {

// Statements that must run before the tables are made (the text type that ignores case).
const QStringList& serverPrelude();
// The functions and procedures above (after the tables).
const QStringList& serverObjects();

}  // namespace qx::engine::schema
