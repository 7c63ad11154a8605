/*
 * Turns a sample XML document into an encyclopedia. Both public functions lead to build(), which
 * loads the source against its schema, creates the encyclopedia and sends the Workspace elements
 * in document order through one Builder, inside one transaction. The Builder remembers the
 * workspaces made so far by name, so a parent workspace must come before its children; likewise a
 * relation must come after the items it names. The first failure ends the build, and its reason
 * goes out through the Error pointer.
 */
#include "platform/engine/SampleBuilder.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/LineRoute.h"
#include "platform/engine/ModelStore.h"

#include "platform/xml/Document.h"
#include "platform/xml/Error.h"
#include "platform/xml/SchemaCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <utility>

namespace qx::engine {

using xml::Node;

namespace {

const QString kNamespace = QStringLiteral("urn:qxmodeler:sample");

// Keeps document order and passes over text, comments and elements of other namespaces. Without a
// name it returns the elements of all names.
QList<Node> children(const Node& parent, const char* name = nullptr) {
  QList<Node> out;
  for (const Node& n : parent.childNodes()) {
    if (n.nodeType() != xml::NodeType::Element || n.namespaceURI() != kNamespace) continue;
    if (name && n.baseName() != QLatin1String(name)) continue;
    out << n;
  }
  return out;
}

QString attr(const Node& e, const char* name) { return e.getAttribute(QString::fromLatin1(name)); }

class Builder {
 public:
  // Keeps references to the encyclopedia and its store and the error pointer, so all of them must
  // outlive the Builder.
  Builder(Encyclopedia& ency, Error* err) : ency_(ency), store_(ency.store()), err_(err) {}

  bool workspace(const Node& w, bool first) {
    // The first workspace was already made together with the encyclopedia, under the name build()
    // put in the options. Here it is only entered in the map.
    if (!first) {
      // 0 stands for a name not met yet, which is why a parent has to be built earlier in the
      // source.
      const qint32 parent = workspaces_.value(attr(w, "parent"), 0);
      if (!parent) return failAt(QStringLiteral("workspace \"%1\": no parent workspace \"%2\"").arg(attr(w, "name"), attr(w, "parent")));
      Error e;
      const qint32 id = ency_.createWorkspace(parent, attr(w, "name"), attr(w, "description"), &e);
      if (!id || !ency_.setCurrentWorkspace(id, &e)) return failAt(QStringLiteral("workspace \"%1\": %2").arg(attr(w, "name"), e.message));
    }
    // A repeated workspace name replaces the earlier entry, so later "parent" attributes lead to
    // the newest one.
    workspaces_.insert(attr(w, "name"), ency_.currentWorkspace());
    for (const Node& item : children(w)) {
      const QString kind = item.baseName();
      // An element of another kind leaves this true and is passed over.
      bool ok = true;
      if (kind == QLatin1String("Definition")) ok = definition(item) != 0;
      else if (kind == QLatin1String("Diagram")) ok = diagram(item);
      else if (kind == QLatin1String("Relation")) ok = relation(item);
      else if (kind == QLatin1String("File")) ok = file(item);
      if (!ok) return false;
    }
    // Runs while this workspace is still the current one, after its diagrams have been stored.
    return childDiagrams();
  }

 private:
  bool failAt(const QString& what) { return fail(err_, ErrorCode::InvalidValue, QStringLiteral("Sample source: %1").arg(what)); }

  const MetaType* typeNamed(qint32 itemClass, const QString& name, const QString& where) {
    const MetaType* t = ency_.metamodel().typeByName(itemClass, name);
    if (!t) failAt(QStringLiteral("%1: the metamodel has no %2 type \"%3\"").arg(where, ency_.metamodel().className(itemClass), name));
    return t;
  }

  void setProperties(PropertyBag& bag, const Node& e) {
    for (const Node& p : children(e, "Property")) bag.set(attr(p, "name"), p.text());
  }

  // The definition of a type and name, made when the source has not made it yet.
  qint32 definitionOf(qint32 type, const QString& name, const QString& where) {
    // Symbols that name the same definition share one record: the first makes it and the later
    // ones find it here.
    if (const qint32 id = store_.findByName(kDefinitionClass, type, name)) return id;
    ItemRecord rec;
    Error e;
    if (!store_.prepareNew(kDefinitionClass, type, name, &rec, &e) || !store_.save(rec, &e)) {
      failAt(QStringLiteral("%1: %2").arg(where, e.message));
      return 0;
    }
    return rec.item.ddId;
  }

  // Returns the new item's id, or 0 once the reason has been recorded. Unlike definitionOf(), it
  // does not look for an existing item first. The properties go in between prepareNew() and
  // save(), so the first stored state already has them.
  qint32 definition(const Node& d) {
    const QString where = QStringLiteral("definition \"%1\"").arg(attr(d, "name"));
    const MetaType* t = typeNamed(kDefinitionClass, attr(d, "type"), where);
    if (!t) return 0;
    ItemRecord rec;
    Error e;
    if (!store_.prepareNew(kDefinitionClass, t->number, attr(d, "name"), &rec, &e)) {
      failAt(QStringLiteral("%1: %2").arg(where, e.message));
      return 0;
    }
    setProperties(rec.properties, d);
    if (!store_.save(rec, &e)) {
      failAt(QStringLiteral("%1: %2").arg(where, e.message));
      return 0;
    }
    return rec.item.ddId;
  }

  // Works in a fixed order: symbols first, because lines look up their ends by the handles
  // collected there; then lines; then rerouting, which needs all of them placed; then one save.
  // The drawing file follows the save and is named by the diagram's id.
  bool diagram(const Node& d) {
    const QString where = QStringLiteral("diagram \"%1\"").arg(attr(d, "name"));
    const MetaType* t = typeNamed(kDiagramClass, attr(d, "type"), where);
    if (!t) return false;
    DiagramDocument doc;
    Error e;
    if (!doc.create(store_, t->number, attr(d, "name"), &e)) return failAt(QStringLiteral("%1: %2").arg(where, e.message));
    setProperties(doc.record().properties, d);
    // Source ids to document handles, for this diagram alone, so a line can join only symbols of
    // the same diagram.
    QHash<QString, qint32> handles;
    // x and y hold the bottom-right corner, so half the size is taken off. A symbol with x 160 and
    // cx 60 has its centre at 130.
    auto centre = [&](qint32 handle) {
      const SymbolData& s = doc.symbol(handle)->data;
      return LinePoint{s.x - s.cx / 2, s.y - s.cy / 2, 0};
    };
    for (const Node& s : children(d, "Symbol")) {
      const QString id = attr(s, "id");
      const MetaType* st = typeNamed(kSymbolClass, attr(s, "type"), QStringLiteral("%1, symbol %2").arg(where, id));
      if (!st) return false;
      DiagramSymbol* sym = doc.addSymbol(store_, st->number, attr(s, "name"), &e);
      if (!sym) return failAt(QStringLiteral("%1, symbol %2: %3").arg(where, id, e.message));
      // The source places a symbol by its top-left corner; the store keeps the bottom-right one.
      if (!attr(s, "width").isEmpty()) sym->data.cx = attr(s, "width").toInt();
      if (!attr(s, "height").isEmpty()) sym->data.cy = attr(s, "height").toInt();
      // Needs the final size, so it comes after the width and height, which keep what addSymbol()
      // gave them when the source names none. Left edge 100 and width 60 give x 160.
      sym->data.x = attr(s, "x").toInt() + sym->data.cx;
      sym->data.y = attr(s, "y").toInt() + sym->data.cy;
      setProperties(sym->record.properties, s);
      if (!attr(s, "in").isEmpty()) {
        // The container's handle is known only once it has been placed, so it must come earlier in
        // the source than the symbols inside it.
        DiagramSymbol* parent = doc.symbol(handles.value(attr(s, "in")));
        if (!parent) return failAt(QStringLiteral("%1, symbol %2: \"in\" names a symbol placed later").arg(where, id));
        sym->record.item.parentSymbol = parent->ddId();
      }
      // A symbol without a "definition" attribute takes the definition of its own name, provided
      // its type is defined by one.
      const QString defName = attr(s, "definition").isEmpty() ? attr(s, "name") : attr(s, "definition");
      if (st->definedByType && !defName.isEmpty()) {
        sym->definitionId = definitionOf(st->definedByType, defName, QStringLiteral("%1, symbol %2").arg(where, id));
        if (!sym->definitionId) return false;
      }
      handles.insert(id, sym->handle);
      // Only noted here, because the child diagram may not be stored yet; childDiagrams() makes
      // the link.
      if (!attr(s, "child").isEmpty()) pendingChildren_.append({sym->ddId(), attr(s, "child"), QStringLiteral("%1, symbol %2").arg(where, id)});
    }
    for (const Node& l : children(d, "Line")) {
      const QString label = QStringLiteral("%1, line %2 -> %3").arg(where, attr(l, "from"), attr(l, "to"));
      const MetaType* lt = typeNamed(kSymbolClass, attr(l, "type"), label);
      if (!lt) return false;
      DiagramSymbol* line = doc.addSymbol(store_, lt->number, attr(l, "name"), &e);
      if (!line) return failAt(QStringLiteral("%1: %2").arg(label, e.message));
      // The handle is kept rather than the pointer, and the symbol is fetched again by it after
      // both ends are connected.
      const qint32 h = line->handle, from = handles.value(attr(l, "from")), to = handles.value(attr(l, "to"));
      if (!doc.connect(store_, h, true, from, &e) || !doc.connect(store_, h, false, to, &e))
        return failAt(QStringLiteral("%1: %2").arg(label, e.message));
      // centre() uses the symbol it looks up without checking it, so the route is made only after
      // both connects succeeded. The two centres surround the source's own points, which gives at
      // least two points.
      QList<LinePoint> points{centre(from)};
      for (const Node& p : children(l, "Point")) points << LinePoint{attr(p, "x").toInt(), attr(p, "y").toInt(), 0};
      points << centre(to);
      line = doc.symbol(h);
      line->points = points;
      // Unlike a symbol, a line gets a definition only when the source names one; its own name is
      // not used for it.
      if (!attr(l, "definition").isEmpty()) {
        if (!lt->definedByType) return failAt(QStringLiteral("%1: a %2 stands for no definition").arg(label, lt->name));
        line->definitionId = definitionOf(lt->definedByType, attr(l, "definition"), label);
        if (!line->definitionId) return false;
      }
    }
    // A line the source leaves running through a symbol it does not connect goes around it.
    QHash<qint32, QList<LinePoint>> rerouted;
    clearLines(doc, {}, &rerouted);
    // Only the lines that clearLines() returned get new points; the others keep their route.
    for (auto it = rerouted.cbegin(); it != rerouted.cend(); ++it) doc.symbol(it.key())->points = it.value();
    if (!doc.save(store_, &e)) return failAt(QStringLiteral("%1: %2").arg(where, e.message));
    // A drawing type's diagram may bring its drawing, stored under its drawing file's name.
    for (const Node& drawing : children(d, "Drawing")) {
      if (!t->vox) return failAt(QStringLiteral("%1: a %2 has no drawing").arg(where, t->name));
      if (!ency_.files().write(ModelStore::dgxFileName(doc.record().item.ddId), drawing.xml().toUtf8(), &e))
        return failAt(QStringLiteral("%1: %2").arg(where, e.message));
    }
    return true;
  }

  // Looks among definitions before diagrams, so a definition wins where both classes have the type
  // and the name.
  qint32 itemNamed(const QString& typeName, const QString& name, const QString& where) {
    for (qint32 cls : {kDefinitionClass, kDiagramClass}) {
      const MetaType* t = ency_.metamodel().typeByName(cls, typeName);
      if (!t) continue;
      if (const qint32 id = store_.findByName(cls, t->number, name)) return id;
    }
    failAt(QStringLiteral("%1: there is no %2 \"%3\"").arg(where, typeName, name));
    return 0;
  }

  // The child diagrams symbols name, linked once every diagram of the workspace is there (a
  // child may come after its parent in the source).
  struct PendingChild {
    qint32 symbolId = 0;
    QString childName, where;
  };
  QList<PendingChild> pendingChildren_;

  bool childDiagrams() {
    // The list is emptied before the work starts, since the same Builder goes on to the next
    // workspace and must not link these symbols again.
    const QList<PendingChild> pending = std::exchange(pendingChildren_, {});
    for (const PendingChild& c : pending) {
      qint32 child = 0;
      // The source gives the child's name without a type, so the diagram types are tried in turn
      // and the first hit is kept.
      for (const MetaType* t : ency_.metamodel().types(kDiagramClass))
        if (!child) child = store_.findByName(kDiagramClass, t->number, c.childName);
      if (!child) return failAt(QStringLiteral("%1: there is no diagram \"%2\" for its child").arg(c.where, c.childName));
      // The link written as the symbol was built (no new version, no history row of its own).
      ItemRecord sym;
      Error e;
      if (!store_.read(c.symbolId, &sym, &e)) return failAt(QStringLiteral("%1: %2").arg(c.where, e.message));
      sym.item.childDiagram = child;
      // The link is stored twice, as the symbol's childDiagram and as a relation; the transaction
      // keeps the two together.
      EncyTransaction tx(store_.connection());
      if (!tx.ok(&e) || !store_.writeItem(sym, false, &e) || !store_.addRelation(kRelShowTo, c.symbolId, child, &e) ||
          !tx.commit(&e))
        return failAt(QStringLiteral("%1: %2").arg(c.where, e.message));
    }
    return true;
  }

  bool relation(const Node& r) {
    const QString where = QStringLiteral("relation %1").arg(attr(r, "type"));
    const qint32 from = itemNamed(attr(r, "fromType"), attr(r, "from"), where);
    // The second lookup is left out when the first failed, so the message about the missing source
    // item is not replaced by another.
    const qint32 to = from ? itemNamed(attr(r, "toType"), attr(r, "to"), where) : 0;
    if (!to) return false;
    Error e;
    if (!store_.addRelation(attr(r, "type").toInt(), from, to, &e)) return failAt(QStringLiteral("%1: %2").arg(where, e.message));
    return true;
  }

  bool file(const Node& f) {
    Error e;
    if (!ency_.files().write(attr(f, "name"), f.text().toUtf8(), &e))
      return failAt(QStringLiteral("file \"%1\": %2").arg(attr(f, "name"), e.message));
    return true;
  }

  Encyclopedia& ency_;
  ModelStore& store_;
  Error* err_;
  QHash<QString, qint32> workspaces_;
};

// Expects the schema beside the source. Trouble with the schema arrives as an exception and
// becomes an Io error; a source that is malformed or breaks the schema becomes InvalidValue with
// line and column.
bool loadSource(const QString& sourcePath, xml::Document* doc, Error* err) {
  const QString schema = QFileInfo(sourcePath).dir().filePath(QStringLiteral("sample.xsd"));
  try {
    xml::SchemaCache cache = xml::SchemaCache::create();
    cache.add(kNamespace, schema);
    *doc = xml::Document::create();
    // Attached before load(), so that the source is checked while it is parsed.
    doc->setSchemas(cache);
  } catch (const xml::Error& e) {
    return fail(err, ErrorCode::Io, QStringLiteral("The sample schema \"%1\" does not load: %2").arg(schema, e.message()));
  }
  if (!doc->load(sourcePath)) {
    const xml::ParseError e = doc->parseError();
    return fail(err, ErrorCode::InvalidValue,
                QStringLiteral("Sample source \"%1\", line %2, column %3: %4").arg(sourcePath).arg(e.line).arg(e.linepos).arg(e.reason));
  }
  return true;
}

// SQLite keeps its write-ahead log, shared memory and journal beside the database under these
// suffixes. One left over could be taken for part of a new database of the same name. Files that
// do not exist are no error.
void removeDatabase(const QString& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

namespace {

// The encyclopedia of a source document, made at location: workspaces, items, relations and
// files in one transaction after the encyclopedia itself.
std::unique_ptr<Encyclopedia> build(const QString& sourcePath, const QString& location, Error* err) {
  xml::Document doc;
  if (!loadSource(sourcePath, &doc, err)) return nullptr;
  const Node root = doc.documentElement();
  const QList<Node> workspaces = children(root, "Workspace");
  if (workspaces.isEmpty()) {
    fail(err, ErrorCode::InvalidValue, QStringLiteral("Sample source: no workspace."));
    return nullptr;
  }
  CreateOptions options;
  options.displayName = attr(root, "name");
  options.auditId = attr(root, "user");
  options.topWorkspaceName = attr(workspaces.first(), "name");
  auto ency = Encyclopedia::create(location, options, err);
  if (!ency) return nullptr;
  // The transaction lives inside the lambda, so it has ended, committed or not, before the
  // encyclopedia is released or returned.
  const bool built = [&] {
    // One transaction: the build is fast, and a half-built encyclopedia is never kept.
    EncyTransaction tx(ency->connection());
    if (!tx.ok(err)) return false;
    Builder builder(*ency, err);
    for (int i = 0; i < workspaces.size(); ++i)
      if (!builder.workspace(workspaces[i], i == 0)) return false;
    // The Builder leaves the last workspace built as the current one; workspace 1 is made current
    // again after the commit.
    return tx.commit(err) && ency->setCurrentWorkspace(1, err);
  }();
  if (!built) return nullptr;
  return ency;
}

}  // namespace

bool buildSampleEncyclopedia(const QString& sourcePath, const QString& targetPath, Error* err) {
  // Built beside the target, so that moving it into place is a rename within one folder.
  const QString building = targetPath + QStringLiteral(".building");
  // Clears what an interrupted earlier build may have left under this name.
  removeDatabase(building);
  QDir().mkpath(QFileInfo(targetPath).absolutePath());
  // The returned encyclopedia is released at the end of this statement, so it is closed before its
  // file is removed or renamed.
  const bool built = build(sourcePath, building, err) != nullptr;
  if (!built) {
    removeDatabase(building);
    return false;
  }
  // The old target goes only after the new one is complete, and it must go first because
  // QFile::rename() does not replace an existing file.
  removeDatabase(targetPath);
  if (!QFile::rename(building, targetPath))
    return fail(err, ErrorCode::Io, QStringLiteral("Cannot move the sample encyclopedia to \"%1\".").arg(targetPath));
  return true;
}

bool buildEncyclopediaAt(const QString& sourcePath, const QString& location, Error* err) {
  return build(sourcePath, location, err) != nullptr;
}

}  // namespace qx::engine
