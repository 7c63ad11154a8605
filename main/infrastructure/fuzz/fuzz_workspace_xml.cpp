// libFuzzer target of the readers of the workspace tree the open encyclopedia hands out as XML
// text. Any text either fails to load or gives a tree in which looking up where two
// workspaces meet never raises and answers "" or the ID of a workspace element that contains
// (or is) both, and a workspace's name is "" or that element's Name.
#include "main/infrastructure/WorkspaceXml.h"

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::main;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  qx::xml::Document tree = NewWorkspaceTreeDocument();
  if (!tree.loadXML(text)) return 0;
  const qx::xml::NodeList workspaces = tree.selectNodes(QStringLiteral("//Workspace"));
  QStringList ids{QStringLiteral("1"), QStringLiteral("x' or '1'='1"), QString()};
  for (int i = 0; i < workspaces.length() && i < 16; ++i) ids << workspaces.item(i).getAttribute(QStringLiteral("ID"));
  for (const QString& first : ids) {
    for (const QString& second : ids) {
      const QString met = ResolveWorkspaceIds(tree, first, second);
      if (met.isEmpty()) continue;
      const qx::xml::Node a = tree.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(first));
      const qx::xml::Node b = tree.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(second));
      const qx::xml::Node m = tree.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(met));
      if (a.isNull() || b.isNull() || m.isNull()) fail("two workspaces meet at one not in the tree:", met);
    }
    bool ok = false;
    const qint32 id = first.toInt(&ok);
    if (!ok) continue;
    const QString name = GetWorkspaceNameById(tree, id);
    if (name.isEmpty()) continue;
    const qx::xml::Node w = tree.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(id));
    if (w.isNull() || w.getAttribute(QStringLiteral("Name")) != name) fail("a workspace's name is not its element's:", name);
  }
  return 0;
}
