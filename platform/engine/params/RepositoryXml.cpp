// The parameter bag's repository export and import: every definition and diagram of the open
// encyclopedia as one XML document, and such a document stored back, all or nothing.
#include "platform/engine/params/ParamBag.h"

#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EncyConnection.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/gfx/ShownText.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRect>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QXmlStreamWriter>

#include <optional>

namespace qx::engine {

namespace {

const QString kRoot = QStringLiteral("QXRepository");
const QString kSingleRoot = QStringLiteral("QXExport");
const QString kItem = QStringLiteral("QXItem");
const QString kProperty = QStringLiteral("QXProperty");
const QString kRelation = QStringLiteral("QXRelation");
const QString kClassesRoot = QStringLiteral("Classes");
const QString kSymbol = QStringLiteral("QXSymbol");
const QString kPoint = QStringLiteral("QXPoint");
const QString kClass = QStringLiteral("Class");

std::optional<qint32> injected(const QString& member) {
  FaultInjector& f = FaultInjector::instance();
  if (!f.isArmed()) return std::nullopt;
  return f.check(member);
}

bool exported(qint32 itemClass) { return itemClass == kDefinitionClass || itemClass == kDiagramClass; }

qint32 exportRepository(Encyclopedia& e, QString* xml) {
  Error err;
  QList<ItemRecord> records;
  if (!e.store().readAll(ItemFilter{}, &records, &err)) return imf::code(err);
  QSet<qint32> ids;
  for (const ItemRecord& r : records)
    if (exported(r.item.itemClass)) ids.insert(r.item.ddId);
  // Every relation row of the workspace once, on the item it starts from; rows that reach an
  // item outside the export (symbols) are left out.
  QHash<qint32, QList<QPair<qint32, qint32>>> relations;
  SqlQuery q = e.connection().query(
      QStringLiteral("SELECT Id1, RelType, Id2 FROM Relationship WHERE WID = ? ORDER BY Id1, Seq, RelType, Id2"),
      {e.currentWorkspace()});
  while (q.next())
    if (ids.contains(q.int32(0)) && ids.contains(q.int32(2))) relations[q.int32(0)].append({q.int32(1), q.int32(2)});
  if (q.failed()) return imf::code(q.error());
  const Metamodel& mm = e.metamodel();
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartElement(kRoot);
  for (const ItemRecord& r : records) {
    if (!exported(r.item.itemClass)) continue;
    const MetaType* t = mm.type(r.item.itemClass, r.item.type);
    w.writeStartElement(kItem);
    w.writeAttribute(QStringLiteral("DDID"), QString::number(r.item.ddId));
    w.writeAttribute(QStringLiteral("Class"), QString::number(r.item.itemClass));
    w.writeAttribute(QStringLiteral("Type"), QString::number(r.item.type));
    w.writeAttribute(QStringLiteral("TypeName"), t ? t->name : QString());
    w.writeAttribute(QStringLiteral("Name"), r.item.name);
    for (const PropertyBag::Entry& p : r.properties.entries()) {
      w.writeStartElement(kProperty);
      w.writeAttribute(QStringLiteral("Name"), p.name);
      w.writeAttribute(QStringLiteral("Value"), p.value);
      w.writeEndElement();
    }
    for (const auto& [type, other] : relations.value(r.item.ddId)) {
      w.writeStartElement(kRelation);
      w.writeAttribute(QStringLiteral("Relation"), QString::number(type));
      w.writeAttribute(QStringLiteral("DDID"), QString::number(other));
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  *xml = out;
  return IME_OK;
}

// A diagram's symbol as the document gives it (the QXSymbol form of DiagramXml.h).
struct ImportedSymbol {
  qint32 oldId = 0, type = 0, definition = 0, from = 0, to = 0;  // old ids of the document
  QString name;
  bool line = false;
  QRect box;
  QList<LinePoint> points;
  QList<QPair<QString, QString>> properties;
};

struct ImportedItem {
  qint32 oldId = 0;
  qint32 itemClass = 0, type = 0;
  QString name;
  QList<QPair<QString, QString>> properties;
  QList<QPair<qint32, qint32>> relations;  // (type, old id of the other end)
  QList<ImportedSymbol> symbols;           // diagrams
};

// The text that says why a coordinate of a symbol is refused: outside the diagram's range.
QString outOfRange(const QString& what, const QString& symbol, std::initializer_list<qint32> values) {
  QStringList numbers;
  for (qint32 v : values) numbers << QString::number(v);
  return QStringLiteral("the %1 (%2) of the symbol \"%3\" lies outside the diagram's coordinate range (%4 to %5)")
      .arg(what, numbers.join(QStringLiteral(", ")), qx::gfx::shownText(symbol))
      .arg(-kDiagramCoordinateLimit)
      .arg(kDiagramCoordinateLimit);
}

// A symbol of the document; false with the reason in *why when its box or a point of it lies
// outside the diagram's coordinate range.
bool readSymbol(const qx::xml::Node& n, ImportedSymbol* out, QString* why) {
  auto number = [&n](const char* name) { return n.getAttribute(QLatin1String(name)).toInt(); };
  ImportedSymbol s;
  s.oldId = number("DDID");
  s.type = number("Type");
  s.definition = number("Definition");
  s.name = n.getAttribute(QStringLiteral("Name"));
  s.line = n.hasAttribute(QStringLiteral("From")) || n.hasAttribute(QStringLiteral("To"));
  s.from = number("From");
  s.to = number("To");
  const qint32 x = number("X"), y = number("Y"), width = number("Width"), height = number("Height");
  if (!inDiagramRange(x) || !inDiagramRange(y) || !inDiagramRange(width) || !inDiagramRange(height)) {
    *why = outOfRange(QStringLiteral("box"), s.name, {x, y, width, height});
    return false;
  }
  s.box = QRect(x, y, width, height);
  for (qx::xml::Node c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
    if (c.nodeName() == kProperty) {
      s.properties.append({c.getAttribute(QStringLiteral("Name")), c.getAttribute(QStringLiteral("Value"))});
    } else if (c.nodeName() == kPoint) {
      const LinePoint p{c.getAttribute(QStringLiteral("X")).toInt(), c.getAttribute(QStringLiteral("Y")).toInt(),
                        c.getAttribute(QStringLiteral("Segment")).toInt()};
      if (!inDiagramRange(p.x) || !inDiagramRange(p.y)) {
        *why = outOfRange(QStringLiteral("point"), s.name, {p.x, p.y});
        return false;
      }
      s.points.append(p);
    }
  }
  *out = s;
  return true;
}

// The export roots of a document: the root itself, or for a classes document (Classes root, a
// Class element per item) the QXExport element of each Class; empty for a document that is no
// export.
QList<qx::xml::Node> exportRoots(const qx::xml::Document& doc) {
  const qx::xml::Node root = doc.documentElement();
  if (root.isNull()) return {};
  if (root.nodeName() == kRoot || root.nodeName() == kSingleRoot) return {root};
  if (root.nodeName() != kClassesRoot) return {};
  QList<qx::xml::Node> roots;
  for (qx::xml::Node c = root.firstChild(); !c.isNull(); c = c.nextSibling())
    if (c.nodeName() == kClass)
      for (qx::xml::Node n = c.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.nodeName() == kSingleRoot) roots.append(n);
  return roots;
}

// The items of a document; false (with the code) for a document that is no export.
bool parseDocument(const qx::xml::Document& doc, bool validate, const Metamodel& mm, QList<ImportedItem>* items,
                   qint32* rc, QString* why) {
  const QList<qx::xml::Node> roots = exportRoots(doc);
  // A classes document may hold no item (every class text was empty); any other root is no export.
  if (roots.isEmpty() && (doc.documentElement().isNull() || doc.documentElement().nodeName() != kClassesRoot)) {
    *why = QStringLiteral("the document is no repository export");
    *rc = IME_PARSEERROR;
    return false;
  }
  QList<qx::xml::Node> itemNodes;
  for (const qx::xml::Node& root : roots)
    for (qx::xml::Node n = root.firstChild(); !n.isNull(); n = n.nextSibling())
      if (n.nodeName() == kItem) itemNodes.append(n);
  for (const qx::xml::Node& n : itemNodes) {
    ImportedItem item;
    item.oldId = n.getAttribute(QStringLiteral("DDID")).toInt();
    item.itemClass = n.getAttribute(QStringLiteral("Class")).toInt();
    item.type = n.getAttribute(QStringLiteral("Type")).toInt();
    item.name = n.getAttribute(QStringLiteral("Name"));
    if (validate && (!exported(item.itemClass) || !mm.type(item.itemClass, item.type) || item.name.trimmed().isEmpty())) {
      *why = item.name.trimmed().isEmpty()
                 ? QStringLiteral("an item of class %1, type %2 has no name").arg(item.itemClass).arg(item.type)
                 : QStringLiteral("the item \"%1\" is of class %2, type %3, which the metamodel does not hold")
                       .arg(qx::gfx::shownText(item.name))
                       .arg(item.itemClass)
                       .arg(item.type);
      *rc = IME_INVALIDVALUE;
      return false;
    }
    for (qx::xml::Node c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
      if (c.nodeName() == kProperty)
        item.properties.append({c.getAttribute(QStringLiteral("Name")), c.getAttribute(QStringLiteral("Value"))});
      else if (c.nodeName() == kRelation)
        item.relations.append({c.getAttribute(QStringLiteral("Relation")).toInt(), c.getAttribute(QStringLiteral("DDID")).toInt()});
      else if (c.nodeName() == kSymbol && item.itemClass == kDiagramClass) {
        ImportedSymbol symbol;
        QString symbolWhy;
        if (!readSymbol(c, &symbol, &symbolWhy)) {
          // The import is refused whole; the log and the reason say which symbol and why.
          *why = QStringLiteral("the diagram \"%1\": %2").arg(qx::gfx::shownText(item.name), symbolWhy);
          EngineState::instance().callHost(QStringLiteral("WriteLog"), {QStringLiteral("Repository import refused: ") + *why});
          *rc = IME_INVALIDVALUE;
          return false;
        }
        // A diagram holds as many symbols as it has handles for: one with more is refused
        // before anything is stored.
        if (item.symbols.size() >= kMostSymbolsOnADiagram) {
          *why = QStringLiteral("the diagram \"%1\" holds more than %2 symbols, more than one diagram can hold")
                     .arg(qx::gfx::shownText(item.name), QLocale(QLocale::English).toString(kMostSymbolsOnADiagram));
          *rc = IME_INVALIDVALUE;
          return false;
        }
        item.symbols.append(symbol);
      }
    }
    if (validate)
      for (const ImportedSymbol& s : item.symbols)
        if (!mm.type(kSymbolClass, s.type)) {
          *why = QStringLiteral("the diagram \"%1\" holds a symbol of type %2, which the metamodel does not hold")
                     .arg(qx::gfx::shownText(item.name))
                     .arg(s.type);
          *rc = IME_INVALIDVALUE;
          return false;
        }
    items->append(item);
  }
  return true;
}

// Puts the document's symbols on a stored diagram in place of the ones it has: nodes at their
// boxes, lines between their nodes along their points, definitions and ends found through the
// document's ids (idOf for items, the symbols' own old ids for ends). A symbol of the diagram
// that the document overwrites (the same id and type, else the same type and definition) is
// the same item: it keeps its id and GUID and takes the document's name, properties, definition
// and place, so that a document imported over its own diagram changes nothing but what it
// changed. The diagram's other symbols go; the document's other symbols are new.
qint32 storeSymbols(ModelStore& store, qint32 diagramId, const QList<ImportedSymbol>& symbols,
                    const QHash<qint32, qint32>& idOf, QString* why) {
  Error err;
  const auto failed = [&] {
    *why = qx::gfx::shownText(err.message);  // (a message may name an item of megabytes)
    return imf::code(err);
  };
  DiagramDocument doc;
  if (!doc.load(store, diagramId, &err)) return failed();
  QHash<qsizetype, qint32> keptHandle;  // index in symbols -> handle of the symbol overwritten
  QSet<qint32> taken;                   // handles of the symbols overwritten
  const auto take = [&](qsizetype i, const DiagramSymbol* cur) {
    if (!cur || taken.contains(cur->handle) || cur->type() != symbols[i].type) return;
    keptHandle.insert(i, cur->handle);
    taken.insert(cur->handle);
  };
  for (qsizetype i = 0; i < symbols.size(); ++i)
    if (symbols[i].oldId != 0) take(i, doc.symbolById(symbols[i].oldId));
  for (qsizetype i = 0; i < symbols.size(); ++i) {
    const qint32 definition = idOf.value(symbols[i].definition);
    if (keptHandle.contains(i) || definition == 0) continue;
    for (const DiagramSymbol& cur : doc.symbols())
      if (!taken.contains(cur.handle) && cur.definitionId == definition && cur.type() == symbols[i].type) {
        take(i, &cur);
        break;
      }
  }
  // The kept symbols let go of the others first, so that removing those takes none of them along
  // (a line goes with its ends, an embedded symbol with its parent); their ends are set again below.
  QList<qint32> going;
  for (const DiagramSymbol& cur : doc.symbols())
    if (!taken.contains(cur.handle)) going << cur.handle;
  for (const qint32 h : std::as_const(taken)) {
    DiagramSymbol* s = doc.edit(h);
    s->fromSymbol = s->toSymbol = 0;
    s->fields.remove(kLineStartAnchorField);
    s->fields.remove(kLineEndAnchorField);
    const DiagramSymbol* parent = s->record.item.parentSymbol ? doc.symbolById(s->record.item.parentSymbol) : nullptr;
    if (parent && !taken.contains(parent->handle)) doc.edit(h)->record.item.parentSymbol = 0;
  }
  for (const qint32 h : std::as_const(going)) doc.removeSymbol(h);
  QHash<qint32, qint32> handleOf;  // old symbol id -> handle
  for (bool lines : {false, true}) {
    for (qsizetype i = 0; i < symbols.size(); ++i) {
      const ImportedSymbol& s = symbols[i];
      if (s.line != lines) continue;
      DiagramSymbol* sym = nullptr;
      if (keptHandle.contains(i)) {
        if (!store.checkNameShape(kSymbolClass, s.type, s.name, &err)) return failed();
        sym = doc.edit(keptHandle.value(i));
        sym->record.item.name = s.name;
      } else {
        sym = doc.addSymbol(store, s.type, s.name, &err);
      }
      if (!sym) return failed();
      const qint32 handle = sym->handle;
      for (const auto& [name, value] : s.properties)
        if (!ModelStore::isItemProperty(name)) sym->record.properties.set(name, value);
      // A definition the document does not hold is found through it only when the symbol kept
      // depicts it already (its own export): the document's ids are not this encyclopedia's.
      const qint32 definition = idOf.value(s.definition);
      if (definition != 0 || !keptHandle.contains(i) || sym->definitionId != s.definition) sym->definitionId = definition;
      if (s.oldId != 0) handleOf.insert(s.oldId, handle);
      if (!lines) {
        if (s.box.width() > 0 && s.box.height() > 0) setSymbolRect(sym->data, s.box);
        continue;
      }
      for (const auto& [start, old] : {std::pair{true, s.from}, std::pair{false, s.to}})
        if (handleOf.contains(old) && !doc.connect(store, handle, start, handleOf.value(old), &err)) return failed();
      if (s.points.size() >= 2) doc.symbol(handle)->points = s.points;
      else doc.fitLine(handle);
    }
  }
  return doc.save(store, &err) ? IME_OK : failed();
}

// Stores the items in one bracket; the ids stored in *stored, the new ones in *created.
qint32 storeItems(Encyclopedia& e, const QList<ImportedItem>& items, qint32 collision, QList<qint32>* stored,
                  QList<qint32>* created, QString* why) {
  ModelStore& store = e.store();
  Error err;
  const auto failed = [&] {
    *why = qx::gfx::shownText(err.message);  // (a message may name an item of megabytes)
    return imf::code(err);
  };
  EncyTransaction tx(e.connection());
  if (!tx.ok(&err)) return failed();
  QHash<qint32, qint32> idOf;  // old id -> id in this encyclopedia
  for (const ImportedItem& item : items) {
    if (!exported(item.itemClass)) return IME_INVALIDVALUE;
    const qint32 existing = store.findByName(item.itemClass, item.type, item.name, &err);
    if (err.code != ErrorCode::None) return failed();
    ItemRecord record;
    if (existing != 0) {
      if (item.oldId != 0) idOf.insert(item.oldId, existing);
      if (collision != 1) continue;  // the existing item stays as it is
      if (!store.read(existing, &record, &err)) return failed();
    } else if (!store.prepareNew(item.itemClass, item.type, item.name, &record, &err)) {
      return failed();
    }
    for (const auto& [name, value] : item.properties)
      if (!ModelStore::isItemProperty(name)) record.properties.set(name, value);
    if (!store.save(record, &err)) return failed();
    if (item.oldId != 0) idOf.insert(item.oldId, record.item.ddId);
    stored->append(record.item.ddId);
    if (existing == 0) created->append(record.item.ddId);
  }
  for (const ImportedItem& item : items) {
    const qint32 id1 = idOf.value(item.oldId);
    if (id1 == 0) continue;
    for (const auto& [type, oldOther] : item.relations) {
      const qint32 id2 = idOf.value(oldOther);
      if (id2 == 0) continue;  // the other end is not in the document
      const QList<qint32> present = store.related(type, id1, &err);
      if (err.code != ErrorCode::None) return failed();
      if (present.contains(id2)) continue;  // written already, from its other end
      if (!store.addRelation(type, id1, id2, &err)) return failed();
    }
  }
  // Diagrams the document gives symbols for: new ones, and overwritten ones (collision 1).
  const QSet<qint32> isNew(created->cbegin(), created->cend());
  for (const ImportedItem& item : items) {
    const qint32 id = idOf.value(item.oldId);
    if (item.symbols.isEmpty() || id == 0 || (collision != 1 && !isNew.contains(id))) continue;
    if (const qint32 rc = storeSymbols(store, id, item.symbols, idOf, why); rc != IME_OK) return rc;
  }
  return tx.commit(&err) ? IME_OK : failed();
}

qint32 importRepository(const QString& member, const QString& xmlOrFile, qint32 collision, bool fromFile,
                        bool validate, QList<qint32>* stored, QString* why) {
  if (const std::optional<qint32> rc = injected(member)) return *rc;
  Encyclopedia* e = EngineState::instance().encyclopedia();
  if (!e) {
    *why = QStringLiteral("no encyclopedia is open");
    return IME_ENCYOPENFAILED;
  }
  qx::xml::Document doc = qx::xml::Document::create();
  const auto unreadable = [&] {
    const qx::xml::ParseError error = doc.parseError();
    *why = error.line > 0 ? QStringLiteral("the XML cannot be read (line %1): %2").arg(error.line).arg(error.reason)
                          : QStringLiteral("the XML cannot be read: %1").arg(error.reason);
    return IME_PARSEERROR;
  };
  if (fromFile) {
    // The disk path is the caller's own; nothing of the document chooses one. The file is
    // decoded as its byte-order mark or declaration says (UTF-8, UTF-16, single-byte sets).
    if (!QFile(xmlOrFile).open(QIODevice::ReadOnly)) {
      *why = QStringLiteral("the file cannot be opened");
      return IME_FILENOTFOUND;
    }
    if (!doc.load(xmlOrFile)) return unreadable();
  } else if (!doc.loadXML(xmlOrFile)) {
    return unreadable();
  }
  QList<ImportedItem> items;
  qint32 rc = IME_OK;
  if (!parseDocument(doc, validate, e->metamodel(), &items, &rc, why)) return rc;
  QList<qint32> created;
  rc = storeItems(*e, items, collision, stored, &created, why);
  if (rc != IME_OK) {
    stored->clear();
    return rc;
  }
  for (qint32 id : created) imf::notifyNewObject(id);
  return IME_OK;
}

void addIds(QVariant& ids, const QList<qint32>& stored) {
  const qx::com::ObjectRef target = qx::com::toObjectRef(ids);
  if (!target) return;
  for (qint32 id : stored) qx::com::call(target, "Add", {id});
}

}  // namespace

void ParamBag::ExportXML(QString& xmlOrFile, bool& toFile, qint32& result) {
  if (const std::optional<qint32> rc = injected(QStringLiteral("ExportXML"))) {
    result = *rc;
    return;
  }
  Encyclopedia* e = EngineState::instance().encyclopedia();
  if (!e) {
    result = IME_ENCYOPENFAILED;
    return;
  }
  QString xml;
  result = exportRepository(*e, &xml);
  if (result != IME_OK) return;
  if (!toFile) {
    xmlOrFile = xml;
    return;
  }
  // Written whole or not at all, at the caller's path.
  QSaveFile out(xmlOrFile);
  const QByteArray bytes = xml.toUtf8();
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    result = IME_UNABLETOWRITEOUTPUT;
}

void ParamBag::ImportXML(QString& xmlOrFile, qint32& collision, bool& fromFile, bool& validate, qint32& result) {
  QList<qint32> stored;
  importError_.clear();
  result = importRepository(QStringLiteral("ImportXML"), xmlOrFile, collision, fromFile, validate, &stored, &importError_);
}

void ParamBag::ImportXMLForKestor(QString& xmlOrFile, qint32& collision, bool& fromFile, bool& validate, bool& kestor,
                                  QVariant& ids, qint32& result) {
  Q_UNUSED(kestor);
  QList<qint32> stored;
  importError_.clear();
  result = importRepository(QStringLiteral("ImportXMLForKestor"), xmlOrFile, collision, fromFile, validate, &stored, &importError_);
  if (result == IME_OK) addIds(ids, stored);
}

void ParamBag::ImportXMLForBPMN(QString& xmlOrFile, qint32& collision, bool& fromFile, bool& validate, bool& kestor,
                                QVariant& ids, qint32& result) {
  Q_UNUSED(kestor);
  QList<qint32> stored;
  importError_.clear();
  result = importRepository(QStringLiteral("ImportXMLForBPMN"), xmlOrFile, collision, fromFile, validate, &stored, &importError_);
  if (result == IME_OK) addIds(ids, stored);
}

}  // namespace qx::engine
