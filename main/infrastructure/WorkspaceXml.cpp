/*
 * Reads the workspace tree by running XPath over the engine's XML text and climbing parent links.
 * Lookups by id share one helper that checks the id text before it enters a query. The command
 * update fetches the tree, loads it into a fresh document and hands two flags to the installed
 * tool requests. The two lookups that return text answer an empty string when reading the tree
 * raises an XML error.
 */
#include "main/infrastructure/WorkspaceXml.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/ToolCalls.h"

#include "platform/com/ComError.h"
#include "platform/xml/NodeList.h"

#include <QRegularExpression>

namespace qx::main {
namespace {

// One to ten digits, enough for the largest 32-bit id, 2147483647. A minus sign or a quote fails,
// so a negative workspace id finds nothing.
bool isDecimalId(const QString& id) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  return digits.match(id).hasMatch();
}

// The first workspace element with that id; an empty node when there is none.
qx::xml::Node workspaceById(const qx::xml::Node& from, const QString& id) {
  // The null node reads as "not found" to the callers, the same as an id the tree does not hold.
  if (!isDecimalId(id)) return {};
  return from.selectSingleNode(QStringLiteral("//Workspace[@ID='") + id + QStringLiteral("']"));
}

}  // namespace

qx::xml::Document NewWorkspaceTreeDocument() {
  qx::xml::Document document = qx::xml::Document::create();
  // The callers query the document right after loadXML, so loading must be finished when that call
  // returns.
  document.setAsync(false);
  document.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
  return document;
}

void UpdateWorkspaceTools() {
  if (!commandLineOptions().gWorkspacesOn) return;
  QString tree;
  try {
    tree = engineRequests().GetWorkspaceTree();
  } catch (const qx::com::ComError&) {
    // No tree: both commands are hidden below.
  }
  // The rest fails silently: a tool request that fails leaves the later ones undone.
  try {
    // Both flags start false, so a text that does not load hides and disables the commands instead
    // of leaving them as they were.
    bool baseline = false;
    bool several = false;
    qx::xml::Document document = NewWorkspaceTreeDocument();
    if (document.loadXML(tree)) {
      baseline = document.selectNodes(QStringLiteral("//Workspace[@Baseline='1']")).length() >= 1;
      // The path matches at every depth: one workspace with a single child nested inside it
      // already counts as 2.
      several = document.selectNodes(QStringLiteral("//Workspace")).length() >= 2;
    }
    ToolCalls& calls = toolCalls();
    calls.ShowTool(QStringLiteral("QXIDM_814"), baseline);
    calls.EnableTool(QStringLiteral("QXIDM_814"), baseline);
    calls.ShowTool(QStringLiteral("QXIDM_813"), several);
    calls.EnableTool(QStringLiteral("QXIDM_813"), several);
    UpdateTool421State(several, several);
  } catch (const qx::com::ComError&) {
  } catch (const qx::xml::Error&) {
  }
}

// The parameters come in the opposite order to the calls, enable before visible; as both are bool,
// swapped arguments would compile unnoticed.
void UpdateTool421State(bool enable, bool visible) {
  ToolCalls& calls = toolCalls();
  calls.ShowTool(QStringLiteral("QXIDM_421"), visible);
  calls.EnableTool(QStringLiteral("QXIDM_421"), enable);
}

qint32 GetNodeDepth(const qx::xml::Node& node) {
  qint32 depth = 0;
  for (qx::xml::Node n = node.parentNode(); !n.isNull(); n = n.parentNode()) ++depth;
  return depth;
}

QString ResolveWorkspaceIds(const qx::xml::Node& tree, const QString& firstId, const QString& secondId) {
  try {
    qx::xml::Node a = workspaceById(tree, firstId);
    qx::xml::Node b = workspaceById(tree, secondId);
    if (a.isNull() || b.isNull()) return QString();
    qint32 depthA = GetNodeDepth(a);
    qint32 depthB = GetNodeDepth(b);
    // At most one of these two loops runs. With depths 2 and 4, b climbs two steps and a stays.
    for (; depthB > depthA; --depthB) b = b.parentNode();
    for (; depthA > depthB; --depthA) a = a.parentNode();
    // At equal depth both reach the document together at the latest, so the loop ends for nodes of
    // one tree. If one workspace contains the other, they are equal already.
    while (!(a == b)) {
      a = a.parentNode();
      b = b.parentNode();
    }
    // The closest workspace there or above; an element of another name (the tree's root) or
    // the document itself is no answer.
    while (!a.isNull() && !(a.nodeType() == qx::xml::NodeType::Element && a.nodeName() == u"Workspace"))
      a = a.parentNode();
    if (a.isNull()) return QString();
    return a.getAttribute(QStringLiteral("ID"));
  } catch (const qx::xml::Error&) {
    return QString();
  }
}

QString GetWorkspaceNameById(const qx::xml::Document& tree, qint32 workspaceId) {
  qx::xml::Document document = tree;
  if (document.isNull()) {
    document = NewWorkspaceTreeDocument();
    document.loadXML(engineRequests().GetWorkspaceTree());
  }
  try {
    // A path that begins with "//" starts at the document's root whatever node it is run from, so
    // the first child serves even when it is not the root element.
    const qx::xml::Node found = workspaceById(document.firstChild(), QString::number(workspaceId));
    if (found.isNull()) return QString();
    return found.getAttribute(QStringLiteral("Name"));
  } catch (const qx::xml::Error&) {
    return QString();
  }
}

}  // namespace qx::main
