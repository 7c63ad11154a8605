// The browser-tab collections of qxdesign: the collections the open encyclopedia keeps, and
// the node trees that the browser-tab dialog walks.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/EngineHandleTable.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstring>
#include <memory>

using namespace qx::engine;
using namespace qx::engine::imf;

namespace {

constexpr int32_t kTypeNode = 6;
constexpr int32_t kGroupNode = 1;
constexpr int32_t kModelType = 265;
constexpr int32_t kPackageType = 426;

struct Slct5Node {
  int32_t kind = 0, major = 0, minor = 0;
  QByteArray name;
  int32_t firstChild = 0, next = 0;
};

struct Collections {
  QList<Encyclopedia::Collection> list;
  // The names handed out by the last Slct5GetCollectionData.
  QByteArray longName, shortName;
  HandleTable<Slct5Node> nodes{kEngineHandleBase + 0x12000000};
  // The node handles of the tree started last for each collection (released on a new start).
  QHash<int32_t, QList<int32_t>> trees;
};

Collections& collections() {
  static Collections c;
  return c;
}

// The collections of the open encyclopedia, read afresh (the browser-tab configuration may
// have changed them); empty when none is open.
const QList<Encyclopedia::Collection>& current() {
  Collections& c = collections();
  c.list = ency() ? ency()->collections() : QList<Encyclopedia::Collection>{};
  return c.list;
}

const Encyclopedia::Collection* collection(int32_t id) {
  const QList<Encyclopedia::Collection>& list = current();
  return id >= 0 && id < list.size() ? &list[id] : nullptr;
}

// The name under which an encyclopedia stores its own browser-tab configuration.
const QString kEncyTabsFile = QStringLiteral("EncyBrowserTabs.xml");

QString typeName(int32_t itemClass, int32_t type) {
  const MetaType* t = metamodel() ? metamodel()->type(itemClass, type) : nullptr;
  return t ? t->name : QString::number(type);
}

}  // namespace

extern "C" {

int32_t Slct5GetCollectionData(int32_t id, const char** longName, const char** shortName) {
  Collections& c = collections();
  const Encyclopedia::Collection* coll = collection(id);
  if (longName) *longName = nullptr;
  if (shortName) *shortName = nullptr;
  if (!coll) return 0;
  c.longName = coll->longName.toUtf8();
  c.shortName = coll->shortName.toUtf8();
  if (longName) *longName = c.longName.constData();
  if (shortName) *shortName = c.shortName.constData();
  return 1;
}

int32_t Slct5CollectionHasDiagrams(int32_t id) {
  const Encyclopedia::Collection* coll = collection(id);
  return coll && coll->hasDiagrams ? 1 : 0;
}

int32_t StartSlct5Collection(int32_t id) {
  const Encyclopedia::Collection* coll = collection(id);
  if (!coll) return 0;
  Collections& c = collections();
  for (int32_t h : c.trees.take(id)) c.nodes.remove(h);
  QList<int32_t>& made = c.trees[id];
  auto add = [&](int32_t kind, int32_t major, int32_t minor, const QString& name) {
    const int32_t h = c.nodes.add(Slct5Node{kind, major, minor, name.toUtf8(), 0, 0});
    made << h;
    return h;
  };
  // Links a list of handles as the children of a parent.
  auto link = [&](int32_t parent, const QList<int32_t>& children) {
    for (qsizetype i = 0; i < children.size(); ++i) {
      if (i + 1 < children.size()) c.nodes.find(children[i])->next = children[i + 1];
    }
    if (!children.isEmpty()) c.nodes.find(parent)->firstChild = children.first();
  };

  const int32_t root = add(0, 0, 0, coll->longName);
  QList<int32_t> top, diagrams, definitions;
  for (int32_t marker : {kModelType, kPackageType})
    for (const MetaCollectionMember& m : coll->members)
      if (m.itemClass == kDefinitionClass && m.type == marker) {
        top << add(kTypeNode, kDefinitionClass, marker, marker == kModelType ? QStringLiteral("Model") : QStringLiteral("Package"));
        break;
      }
  for (const MetaCollectionMember& m : coll->members) {
    const int32_t h = add(kTypeNode, m.itemClass, m.type, typeName(m.itemClass, m.type));
    (m.itemClass == kDiagramClass ? diagrams : definitions) << h;
  }
  if (!diagrams.isEmpty()) {
    const int32_t g = add(kGroupNode, kDiagramClass, 0, QStringLiteral("Diagrams"));
    link(g, diagrams);
    top << g;
  }
  if (!definitions.isEmpty()) {
    const int32_t g = add(kGroupNode, kDefinitionClass, 0, QStringLiteral("Definitions"));
    link(g, definitions);
    top << g;
  }
  link(root, top);
  return root;
}

int32_t Slct5GetFirstChild(int32_t node) {
  const Slct5Node* n = collections().nodes.find(node);
  return n ? n->firstChild : 0;
}

int32_t Slct5GetNext(int32_t node) {
  const Slct5Node* n = collections().nodes.find(node);
  return n ? n->next : 0;
}

int32_t Slct5GetNodeData(int32_t node, int32_t* kind, int32_t* major, int32_t* minor, char* name, int32_t nameSize) {
  const Slct5Node* n = collections().nodes.find(node);
  if (!n) return -1;
  if (kind) *kind = n->kind;
  if (major) *major = n->major;
  if (minor) *minor = n->minor;
  if (name && nameSize > 0) {
    qsizetype len = qMin<qsizetype>(n->name.size(), nameSize - 1);
    while (len > 0 && len < n->name.size() && (uchar(n->name[len]) & 0xC0) == 0x80) --len;
    std::memcpy(name, n->name.constData(), size_t(len));
    name[len] = '\0';
  }
  return 0;
}

int32_t Slct5DoesEncyBrowserTabsFileExist() { return ency() && ency()->files().exists(kEncyTabsFile) ? 1 : 0; }

void Slct5CreateEncyBrowserTabsTempFile(char* buffer, int32_t bufferSize, const char* defaultFilePath) {
  if (!buffer || bufferSize <= 0) return;
  buffer[0] = '\0';
  QByteArray data;
  bool stored = false;
  if (ency()) stored = ency()->files().read(kEncyTabsFile, &data);
  if (!stored && defaultFilePath && *defaultFilePath) {
    QFile source(qx::win::findExistingPath(QString::fromUtf8(defaultFilePath)));
    if (!source.fileName().isEmpty() && source.open(QIODevice::ReadOnly)) data = source.readAll();
  }
  const QString folder = qx::win::GetTempPath();
  QString path;
  if (folder.isEmpty() || qx::win::GetTempFileName(folder, QStringLiteral("EBT"), 0, &path) == 0) return;
  const QByteArray name = path.toUtf8();
  QFile target(path);
  if (name.size() >= bufferSize || !target.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      target.write(data) != data.size()) {
    target.close();
    QFile::remove(path);
    return;
  }
  target.close();
  std::memcpy(buffer, name.constData(), size_t(name.size()));
  buffer[name.size()] = '\0';
}
}
