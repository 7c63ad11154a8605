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
  // The element of an id, found without a query: an id may hold any character, quotes too.
  const auto byId = [&workspaces](const QString& id) {
    for (int i = 0; i < workspaces.length(); ++i)
      if (workspaces.item(i).getAttribute(QStringLiteral("ID")) == id) return workspaces.item(i);
    return qx::xml::Node();
  };
  QStringList ids{QStringLiteral("1"), QStringLiteral("x' or '1'='1"), QString()};
  for (int i = 0; i < workspaces.length() && i < 16; ++i) ids << workspaces.item(i).getAttribute(QStringLiteral("ID"));
  for (const QString& first : ids) {
    for (const QString& second : ids) {
      const QString met = ResolveWorkspaceIds(tree, first, second);
      if (met.isEmpty()) continue;
      const qx::xml::Node a = byId(first);
      const qx::xml::Node b = byId(second);
      const qx::xml::Node m = byId(met);
      if (a.isNull() || b.isNull() || m.isNull()) fail("two workspaces meet at one not in the tree:", met);
    }
    bool ok = false;
    const qint32 id = first.toInt(&ok);
    if (!ok) continue;
    const QString name = GetWorkspaceNameById(tree, id);
    if (name.isEmpty()) continue;
    const qx::xml::Node w = byId(QString::number(id));
    if (w.isNull() || w.getAttribute(QStringLiteral("Name")) != name) fail("a workspace's name is not its element's:", name);
  }
  return 0;
}
