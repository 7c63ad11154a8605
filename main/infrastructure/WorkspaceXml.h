#pragma once
// Readers of the workspace tree that the open encyclopedia hands out as XML text: nested
// "Workspace" elements (a workspace made from another lies inside its parent's element) with
// the attributes "ID" (decimal), "Name" and "Baseline" ("1" on a baseline). They set the
// state of the two workspace commands, measure a node's depth, find where two workspaces meet
// and look up a workspace's name.
//
// Ids are looked up with the XPath "//Workspace[@ID='<id>']"; an id text that is not a plain
// decimal number is refused (it finds nothing), so no caller's text can change the expression.
#include "platform/xml/Document.h"

#include <QString>

namespace qx::main {

// A new document for the tree: synchronous loading, XPath selection.
qx::xml::Document NewWorkspaceTreeDocument();

// Shows and enables the baseline command QXIDM_814 when the tree holds a baseline, and the
// workspace commands QXIDM_813 and QXIDM_421 when it holds two workspaces or more; hides and
// disables them otherwise. Does nothing when workspaces are switched off (-WSOff). Never
// raises: a failure leaves the steps after it undone.
void UpdateWorkspaceTools();

// Shows or hides QXIDM_421, then enables or disables it.
void UpdateTool421State(bool enable, bool visible);

// The number of ancestors of the node: 0 for a document, 1 for its root element.
qint32 GetNodeDepth(const qx::xml::Node& node);

// The "ID" of the closest workspace that contains (or is) both workspaces; "" when either id
// is not in the tree or the two meet only at the document. Never raises.
QString ResolveWorkspaceIds(const qx::xml::Node& tree, const QString& firstId, const QString& secondId);

// The "Name" of the workspace, "" when it is not found. With no document (an empty handle)
// the tree is fetched from the open encyclopedia for this call; a failure to fetch it reaches
// the caller. Callers that look up several names keep one document and pass it.
QString GetWorkspaceNameById(const qx::xml::Document& tree, qint32 workspaceId);

}  // namespace qx::main
