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
#include <QMap>
#include <QPair>

#include <cstring>
#include <memory>
#include <optional>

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

// A collection the browser-tab configuration made (1-based id), with its model- and
// package-based flags, which give its tree the Model and Package markers.
struct Additional {
  int32_t id = 0;
  Encyclopedia::Collection collection;
  bool modelBased = false, packageBased = false;
};

struct Collections {
  QList<Encyclopedia::Collection> list;
  // The markers of each collection of `list`: model-based, package-based.
  QList<QPair<bool, bool>> markers;
  // The additional collections, by id, of the encyclopedia `owner`; while there are any, they
  // are the list, in id order. The one being built is not yet part of it.
  const Encyclopedia* owner = nullptr;
  QMap<int32_t, Additional> additional;
  std::optional<Additional> building;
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

// Additional collections belong to the encyclopedia they were made for: another one (or none)
// drops them.
void syncOwner() {
  Collections& c = collections();
  if (c.owner == ency()) return;
  c.owner = ency();
  c.additional.clear();
  c.building.reset();
}

bool listsType(const Encyclopedia::Collection& coll, int32_t type) {
  for (const MetaCollectionMember& m : coll.members)
    if (m.itemClass == kDefinitionClass && m.type == type) return true;
  return false;
}

// The collections of the open encyclopedia, read afresh (the browser-tab configuration may
// have changed them), or the additional collections while there are any; empty when no
// encyclopedia is open.
const QList<Encyclopedia::Collection>& current() {
  Collections& c = collections();
  syncOwner();
  c.list.clear();
  c.markers.clear();
  if (!ency()) return c.list;
  if (c.additional.isEmpty()) {
    c.list = ency()->collections();
    for (const Encyclopedia::Collection& coll : c.list)
      c.markers << qMakePair(listsType(coll, kModelType), listsType(coll, kPackageType));
    return c.list;
  }
  c.list = ency()->browserCollections();
  for (const Additional& a : c.additional) c.markers << qMakePair(a.modelBased, a.packageBased);
  return c.list;
}

// The browser tabs read the collections from the encyclopedia: the additional ones, while
// there are any, are handed to it as they change.
void publishAdditional() {
  Collections& c = collections();
  if (!ency()) return;
  QList<Encyclopedia::Collection> made;
  for (const Additional& a : c.additional) {
    made << a.collection;
    made.last().id = int32_t(made.size() - 1);
  }
  ency()->setBrowserCollections(made);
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

int32_t addToBuilding(int32_t itemClass, int32_t type) {
  Collections& c = collections();
  if (!c.building || type <= 0) return 0;
  QList<MetaCollectionMember>& members = c.building->collection.members;
  // A type added twice stands where it was added last.
  members.removeIf([&](const MetaCollectionMember& m) { return m.itemClass == itemClass && m.type == type; });
  MetaCollectionMember m;
  m.itemClass = itemClass;
  m.type = type;
  members << m;
  if (itemClass == kDiagramClass) c.building->collection.hasDiagrams = true;
  return 1;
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
  const QPair<bool, bool> marked = c.markers.value(id);
  if (marked.first) top << add(kTypeNode, kDefinitionClass, kModelType, QStringLiteral("Model"));
  if (marked.second) top << add(kTypeNode, kDefinitionClass, kPackageType, QStringLiteral("Package"));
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

void Slct5ImportFromBrowserTabsTempFile(const char* tempPath) {
  if (!ency() || !tempPath || !*tempPath) return;
  QFile file(qx::win::findExistingPath(QString::fromUtf8(tempPath)));
  if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return;
  ency()->files().write(kEncyTabsFile, file.readAll());
}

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
// ---- additional collections --------------------------------------------------------------------

int32_t AdditionalCollectionStart(char* name, char* shortName, int16_t modelBased, int16_t packageBased, int32_t id) {
  Collections& c = collections();
  if (!ency() || id < 1) return 0;
  syncOwner();
  Encyclopedia::Collection coll;
  coll.id = id - 1;
  coll.longName = name ? QString::fromUtf8(name) : QString();
  coll.shortName = shortName ? QString::fromUtf8(shortName) : QString();
  c.building = Additional{id, coll, modelBased != 0, packageBased != 0};
  return 1;
}

int32_t AdditionalCollectionDiagram(int32_t type, int16_t) { return addToBuilding(kDiagramClass, type); }
int32_t AdditionalCollectionDefinition(int32_t type, int16_t) { return addToBuilding(kDefinitionClass, type); }


int32_t AdditionalCollectionEnd(int32_t id) {
  Collections& c = collections();
  if (!c.building || c.building->id != id) return 0;
  c.additional.insert(id, *c.building);
  c.building.reset();
  publishAdditional();
  return 1;
}

int32_t AdditionalCollectionDestroy(int32_t id) {
  Collections& c = collections();
  syncOwner();
  if (c.building && c.building->id == id) c.building.reset();
  if (c.additional.remove(id) == 0) return 0;
  publishAdditional();
  return 1;
}

int32_t AdditionalCollectionFreeIndex(int32_t id) {
  Collections& c = collections();
  syncOwner();
  int32_t free = qMax(id, 1);
  while (c.additional.contains(free) || (c.building && c.building->id == free)) ++free;
  return free;
}

int32_t StartVBSLCT4FCollection(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return ency() ? 1 : 0;
}
}
