// The parameter bag's diagram XML: an open diagram as a repository export document, and an
// edited copy of that document applied back to the open diagram.
#include "platform/engine/params/DiagramXml.h"
#include "platform/engine/params/ParamBag.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/xml/NamedNodeMap.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <optional>

namespace qx::engine {

namespace {

// The export and FormReader share these names. Changing one changes what is written and what is
// accepted together, and documents exported before the change are then refused.
const QString kExport = QStringLiteral("QXExport");
const QString kItem = QStringLiteral("QXItem");
const QString kProperty = QStringLiteral("QXProperty");
const QString kRelation = QStringLiteral("QXRelation");
const QString kSymbol = QStringLiteral("QXSymbol");
const QString kPoint = QStringLiteral("QXPoint");

QString number(qint32 n) { return QString::number(n); }

// No value means the real work is done; a value replaces the member's result.
std::optional<qint32> injected(const QString& member) {
  FaultInjector& f = FaultInjector::instance();
  if (!f.isArmed()) return std::nullopt;
  return f.check(member);
}

}  // namespace

namespace repositoryxml {

// Builds the element without attaching it; the caller appends it where it belongs. TypeName is
// there for people reading the document: FormReader permits it but takes the type from the number.
qx::xml::Node itemElement(qx::xml::Document& doc, const ItemRecord& record, const Metamodel& mm) {
  const MetaType* t = mm.type(record.item.itemClass, record.item.type);
  qx::xml::Node item = doc.createElement(kItem);
  item.setAttribute(QStringLiteral("DDID"), number(record.item.ddId));
  item.setAttribute(QStringLiteral("Class"), number(record.item.itemClass));
  item.setAttribute(QStringLiteral("Type"), number(record.item.type));
  // A type the metamodel does not know is still exported, with no type name.
  item.setAttribute(QStringLiteral("TypeName"), t ? t->name : QString());
  item.setAttribute(QStringLiteral("Name"), record.item.name);
  for (const PropertyBag::Entry& p : record.properties.entries()) {
    qx::xml::Node prop = doc.createElement(kProperty);
    prop.setAttribute(QStringLiteral("Name"), p.name);
    prop.setAttribute(QStringLiteral("Value"), p.value);
    item.appendChild(prop);
  }
  return item;
}

// Puts the symbols inside the diagram's own item element, after its properties. The result is the
// form FormReader takes back.
void appendSymbols(qx::xml::Document& doc, qx::xml::Node& item, const DiagramDocument& diagram, const Metamodel& mm) {
  for (const DiagramSymbol& s : diagram.symbols()) {
    const MetaType* t = mm.type(kSymbolClass, s.type());
    qx::xml::Node e = doc.createElement(kSymbol);
    e.setAttribute(QStringLiteral("DDID"), number(s.ddId()));
    e.setAttribute(QStringLiteral("Type"), number(s.type()));
    e.setAttribute(QStringLiteral("TypeName"), t ? t->name : QString());
    e.setAttribute(QStringLiteral("Name"), s.record.item.name);
    e.setAttribute(QStringLiteral("Definition"), number(s.definitionId));
    // Lines are written with their ends and nodes with their box, never both. applySymbol holds to
    // the same split and refuses a box on a line or ends on a node.
    if (s.isLine()) {
      e.setAttribute(QStringLiteral("From"), number(s.fromSymbol));
      e.setAttribute(QStringLiteral("To"), number(s.toSymbol));
    } else {
      // Apply compares the edited box with this same symbolRect, so a box the client leaves alone
      // causes no setRect.
      const QRect r = symbolRect(s.data);
      e.setAttribute(QStringLiteral("X"), number(r.left()));
      e.setAttribute(QStringLiteral("Y"), number(r.top()));
      e.setAttribute(QStringLiteral("Width"), number(r.width()));
      e.setAttribute(QStringLiteral("Height"), number(r.height()));
    }
    for (const PropertyBag::Entry& p : s.record.properties.entries()) {
      qx::xml::Node prop = doc.createElement(kProperty);
      prop.setAttribute(QStringLiteral("Name"), p.name);
      prop.setAttribute(QStringLiteral("Value"), p.value);
      e.appendChild(prop);
    }
    for (const LinePoint& p : s.points) {
      qx::xml::Node point = doc.createElement(kPoint);
      point.setAttribute(QStringLiteral("X"), number(p.x));
      point.setAttribute(QStringLiteral("Y"), number(p.y));
      point.setAttribute(QStringLiteral("Segment"), number(p.segmentType));
      e.appendChild(point);
    }
    item.appendChild(e);
  }
}

}  // namespace repositoryxml

namespace {

using Properties = QList<QPair<QString, QString>>;

// A symbol as an edited document gives it.
struct XmlSymbol {
  // Id 0 marks a symbol the client has added; definition 0 means none.
  qint32 id = 0, type = 0, definition = 0;
  QString name;
  // An unset value differs from zero. A line without From keeps its start as it is, while From="0"
  // disconnects it.
  std::optional<QRect> rect;  // nodes
  std::optional<qint32> from, to;  // lines
  QList<LinePoint> points;
  Properties properties;
};

// Holds the edited document or the unedited one; apply compares two of these with the open
// diagram.
struct XmlDiagram {
  qint32 id = 0, itemClass = 0, type = 0;
  QString name;
  Properties properties;
  QList<XmlSymbol> symbols;
};

// Reading a document of the form: every element and attribute must be one of the form's, and
// every number a number; the first fault gives the result code.
class FormReader {
 public:
  // Carries the reason when read returns false. It keeps its first fault, so use a new reader for
  // each document.
  qint32 rc = IME_OK;

  // Checks form and numbers but not whether ids or types exist; that is left to DiagramApplier.
  // After a failure *out may be partly filled and must not be used.
  bool read(const QString& text, XmlDiagram* out) {
    qx::xml::Document doc = qx::xml::Document::create();
    if (!doc.loadXML(text)) return fault(IME_PARSEERROR);
    qx::xml::Node root = doc.documentElement();
    // The export itself, or the export inside one wrapping element (the diagram's GetXML).
    if (!root.isNull() && root.nodeName() != kExport) root = onlyElement(root);
    if (root.isNull() || root.nodeName() != kExport) return fault(IME_PARSEERROR);
    // There must be exactly one element here, so an export with two items is refused as a parse
    // error.
    const qx::xml::Node item = onlyElement(root);
    if (item.isNull() || item.nodeName() != kItem) return fault(IME_PARSEERROR);
    if (!attributesAmong(item, {"DDID", "Class", "Type", "TypeName", "Name"})) return false;
    if (!integer(item, "DDID", &out->id) || !integer(item, "Class", &out->itemClass) || !integer(item, "Type", &out->type))
      return false;
    out->name = item.getAttribute(QStringLiteral("Name"));
    // An absent name is a fault, but a present, empty one passes here; checkNameShape judges it
    // later if it counts as a change.
    if (out->name.isNull()) return fault(IME_PARSEERROR);
    for (const qx::xml::Node& c : elements(item)) {
      if (c.nodeName() == kProperty) {
        if (!property(c, &out->properties)) return false;
      } else if (c.nodeName() == kRelation) {
        // Relations of the diagram follow from its symbols; they are not applied.
        if (!attributesAmong(c, {"Relation", "RelationName", "DDID", "Class", "Type", "Name"})) return false;
      } else if (c.nodeName() == kSymbol) {
        XmlSymbol s;
        if (!symbol(c, &s)) return false;
        out->symbols.append(s);
      } else {
        return fault(IME_PARSEERROR);
      }
    }
    return rc == IME_OK;
  }

 private:
  // Returns false so that callers can leave with it in one statement. The first code wins: a
  // caller that reports a second fault on the way out does not hide the original.
  bool fault(qint32 code) {
    if (rc == IME_OK) rc = code;
    return false;
  }

  // Text, blanks and comments between the elements are skipped, so an indented document reads like
  // a compact one.
  static QList<qx::xml::Node> elements(const qx::xml::Node& parent) {
    QList<qx::xml::Node> out;
    for (qx::xml::Node n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
      if (n.nodeType() == qx::xml::NodeType::Element) out.append(n);
    return out;
  }
  // Gives a null node both for no element and for several, and callers treat the two alike.
  static qx::xml::Node onlyElement(const qx::xml::Node& parent) {
    const QList<qx::xml::Node> list = elements(parent);
    return list.size() == 1 ? list.first() : qx::xml::Node();
  }

  // Refusing unknown attributes makes a misspelt one an error instead of an edit that is silently
  // lost. The comparison is case-sensitive.
  bool attributesAmong(const qx::xml::Node& e, std::initializer_list<const char*> names) {
    const qx::xml::NamedNodeMap map = e.attributes();
    for (int i = 0; i < map.length(); ++i) {
      const QString name = map.item(i).nodeName();
      bool known = false;
      for (const char* n : names) known = known || name == QLatin1String(n);
      if (!known) return fault(IME_PARSEERROR);
    }
    return true;
  }

  // A missing attribute is a fault of form, IME_PARSEERROR; one that is no 32-bit integer is
  // IME_INVALIDVALUE. Blanks around the number are allowed: " 12 " is 12, "12a" is refused.
  bool integer(const qx::xml::Node& e, const char* name, qint32* value) {
    const QString text = e.getAttribute(QString::fromLatin1(name));
    if (text.isNull()) return fault(IME_PARSEERROR);
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok || fault(IME_INVALIDVALUE);
  }
  // Absent leaves *value unset and succeeds; present but malformed fails just as a required number
  // does.
  bool optionalInteger(const qx::xml::Node& e, const char* name, std::optional<qint32>* value) {
    if (!e.hasAttribute(QString::fromLatin1(name))) return true;
    qint32 v = 0;
    if (!integer(e, name, &v)) return false;
    *value = v;
    return true;
  }

  // The value may be empty but must be there, and the name may not be empty. Elements nested in a
  // property are refused.
  bool property(const qx::xml::Node& e, Properties* out) {
    if (!attributesAmong(e, {"Name", "Value"}) || !elements(e).isEmpty()) return fault(IME_PARSEERROR);
    const QString name = e.getAttribute(QStringLiteral("Name"));
    const QString value = e.getAttribute(QStringLiteral("Value"));
    if (name.isEmpty() || value.isNull()) return fault(IME_PARSEERROR);
    out->append({name, value});
    return true;
  }

  bool symbol(const qx::xml::Node& e, XmlSymbol* s) {
    if (!attributesAmong(e, {"DDID", "Type", "TypeName", "Name", "Definition", "X", "Y", "Width", "Height", "From", "To"}))
      return false;
    if (!integer(e, "DDID", &s->id) || !integer(e, "Type", &s->type)) return false;
    s->name = e.getAttribute(QStringLiteral("Name"));
    if (s->name.isNull()) return fault(IME_PARSEERROR);
    std::optional<qint32> definition, x, y, w, h;
    if (!optionalInteger(e, "Definition", &definition) || !optionalInteger(e, "X", &x) ||
        !optionalInteger(e, "Y", &y) || !optionalInteger(e, "Width", &w) || !optionalInteger(e, "Height", &h) ||
        !optionalInteger(e, "From", &s->from) || !optionalInteger(e, "To", &s->to))
      return false;
    // Leaving Definition out reads the same as writing 0. For a symbol that had a definition,
    // dropping the attribute therefore takes the definition away.
    s->definition = definition.value_or(0);
    // A box is given whole or not at all.
    const int given = int(x.has_value()) + int(y.has_value()) + int(w.has_value()) + int(h.has_value());
    // X and Y without Width and Height count 2 and are refused, so no side of a box has to be
    // guessed.
    if (given != 0 && given != 4) return fault(IME_PARSEERROR);
    if (given == 4) {
      // A width or height of 0 is accepted.
      if (*w < 0 || *h < 0) return fault(IME_INVALIDVALUE);
      if (!inDiagramRange(*x) || !inDiagramRange(*y) || !inDiagramRange(*w) || !inDiagramRange(*h))
        return fault(IME_INVALIDVALUE);
      s->rect = QRect(*x, *y, *w, *h);
    }
    for (const qx::xml::Node& c : elements(e)) {
      if (c.nodeName() == kProperty) {
        if (!property(c, &s->properties)) return false;
      } else if (c.nodeName() == kPoint) {
        if (!attributesAmong(c, {"X", "Y", "Segment"})) return false;
        LinePoint p;
        std::optional<qint32> segment;
        // Segment may be left out and is then 0; the coordinates are required.
        if (!integer(c, "X", &p.x) || !integer(c, "Y", &p.y) || !optionalInteger(c, "Segment", &segment)) return false;
        if (!inDiagramRange(p.x) || !inDiagramRange(p.y)) return fault(IME_INVALIDVALUE);
        p.segmentType = segment.value_or(0);
        s->points.append(p);
      } else {
        return fault(IME_PARSEERROR);
      }
    }
    return true;
  }
};

// Names match regardless of case and the first match counts. No value differs from an empty one,
// so a property missing from the unedited document is seen as changed.
std::optional<QString> valueIn(const Properties& list, const QString& name) {
  for (const auto& [n, v] : list)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

// Applies the edited document to the open diagram through the diagram operations, so that
// each change is checked as the engine checks it anywhere. Only what differs from the
// unedited document (when given) and from the diagram as it is now is changed.
class DiagramApplier {
 public:
  // Keeps references to the open diagram and the store, so both must outlive the applier. The
  // handle is kept as well because DiagramOps works by handle.
  DiagramApplier(qint32 handle, OpenDiagram& open, ModelStore& store)
      : handle_(handle), open_(open), store_(store), mm_(store.metamodel()) {}

  // Goes through the diagram's name and properties, then the symbols in document order, then
  // removals. It stops at the first refusal and leaves earlier changes in place; undoing them is
  // the job of the guard in applyDiagram.
  qint32 apply(const XmlDiagram& mine, const std::optional<XmlDiagram>& base) {
    DiagramDocument& doc = open_.document;
    if (mine.itemClass != kDiagramClass || mine.id != doc.ddId()) return IME_DIAGFINDFAILED;
    if (base && (base->itemClass != kDiagramClass || base->id != doc.ddId())) return IME_DIAGFINDFAILED;
    if (mine.type != doc.type()) return IME_UNKNOWNOBJECT;
    // A three-way comparison used throughout: if the client was given "A" and sends "A" while the
    // diagram is now "B", "B" stays; if it sends "C", "C" is set. Without an unedited document the
    // edited name wins wherever it differs.
    if ((!base || base->name != mine.name) && mine.name != doc.record().item.name) {
      Error err;
      if (!store_.checkNameShape(kDiagramClass, doc.type(), mine.name, &err)) return imfResult(err);
      doc.record().item.name = mine.name;
      doc.markDirty();
    }
    // Required by applyProperties but not read here, as applyDiagram marks the document dirty
    // after a successful apply in any case.
    bool changed = false;
    if (const qint32 rc = applyProperties(kDiagramClass, doc.type(), mine.properties, base ? &base->properties : nullptr,
                                          &doc.record().properties, &changed);
        rc != IME_OK)
      return rc;

    // Points into the symbol list of base, which must stay unchanged while apply runs.
    QHash<qint32, const XmlSymbol*> baseSymbols;
    if (base)
      for (const XmlSymbol& s : base->symbols)
        if (s.id != 0) baseSymbols.insert(s.id, &s);
    QSet<qint32> kept;
    for (const XmlSymbol& s : mine.symbols) {
      // Id 0 is exempt, so a document may add several new symbols.
      if (s.id != 0 && kept.contains(s.id)) return IME_SYMDUPLICATE;
      kept.insert(s.id);
    }
    // New symbols first, so that lines of the document may not name them by id: their ids are
    // the engine's and unknown to the document.
    for (const XmlSymbol& s : mine.symbols) {
      qint32 h = 0;
      if (s.id == 0) {
        Error err;
        // Creation takes the type, name and box, with an empty box if none is given. Definition,
        // ends, points and properties follow in applySymbol.
        h = DiagramOps::createSymbol(handle_, s.type, s.name, s.rect.value_or(QRect()), &err);
        if (h == 0) return imfResult(err, IME_SYMCREATEFAILED, IME_SYMCREATEFAILED);
      } else {
        // A symbol that has left the diagram since the export makes the whole apply fail, even if
        // the client did not edit it.
        const DiagramSymbol* cur = doc.symbolById(s.id);
        if (!cur) return IME_SYMFINDFAILED;
        if (cur->type() != s.type) return IME_UNKNOWNOBJECT;
        h = cur->handle;
      }
      // A new symbol, or one the unedited document does not list, is passed without a base and is
      // compared with the diagram alone.
      if (const qint32 rc = applySymbol(h, s, s.id ? baseSymbols.value(s.id) : nullptr); rc != IME_OK) return rc;
    }
    // Symbols the client took out of the document go (with the lines at them).
    for (auto it = baseSymbols.cbegin(); it != baseSymbols.cend(); ++it) {
      // With 5, 6 and 7 in the diagram, 5 and 6 in the unedited document and 5 in the edited one,
      // 6 is removed and 7 stays, as the client never saw it. Without an unedited document nothing
      // is removed.
      if (kept.contains(it.key())) continue;
      const DiagramSymbol* cur = doc.symbolById(it.key());
      if (!cur) continue;  // gone already, with a node it was connected to
      Error err;
      if (!DiagramOps::remove(handle_, cur->handle, &err)) return imfResult(err, IME_SYMFINDFAILED);
    }
    return IME_OK;
  }

 private:
  // A property neither stored on the item nor known to its type is refused.
  qint32 applyProperties(qint32 itemClass, qint32 type, const Properties& mine, const Properties* base,
                         PropertyBag* bag, bool* changed) {
    // Properties are set or changed but not removed: one left out of the edited document keeps its
    // value.
    for (const auto& [name, value] : mine) {
      // The item's own fields (name, dates) are not properties of the form.
      if (ModelStore::isItemProperty(name)) continue;
      // The client did not touch this one, so a value changed in the diagram since the export is
      // kept.
      if (base && valueIn(*base, name) == value) continue;
      if (bag->contains(name) && bag->value(name) == value) continue;
      // A property already stored on the item may be changed even if its type does not list it;
      // one that is in neither place is refused.
      if (!bag->contains(name) && !mm_.property(itemClass, type, name)) return IME_DEFNOSUCHATTR;
      bag->set(name, value);
      *changed = true;
    }
    return IME_OK;
  }

  // Brings one symbol in line with the document. b is its unedited form, or null when there is
  // none; then each difference from the diagram is applied.
  qint32 applySymbol(qint32 h, const XmlSymbol& s, const XmlSymbol* b) {
    DiagramDocument& doc = open_.document;
    Error err;
    // Looks the symbol up afresh at each use, so that no pointer is held across the edits and
    // diagram operations below.
    auto current = [&]() { return doc.symbol(h); };
    // Name, definition and properties change no geometry: they are set on the symbol directly,
    // so that connected lines stay exactly where they are.
    if ((!b || b->name != s.name) && s.name != current()->record.item.name) {
      if (!store_.checkNameShape(kSymbolClass, current()->type(), s.name, &err)) return imfResult(err);
      doc.edit(h)->record.item.name = s.name;
    }
    if ((!b || b->definition != s.definition) && s.definition != current()->definitionId) {
      Item def;
      // 0 clears the definition without a look-up; any other id must exist and be of the
      // definition class.
      if (s.definition != 0 && (!store_.read(s.definition, &def) || def.itemClass != kDefinitionClass))
        return IME_DEFFINDFAILED;
      doc.edit(h)->definitionId = s.definition;
    }
    if (current()->isLine()) {
      if (s.rect) return IME_PARSEERROR;  // a line's box follows its points
      // The start is handled before the end. If the client left From at 5 and the line now starts
      // at 8, it stays at 8.
      for (const bool start : {true, false}) {
        const std::optional<qint32>& end = start ? s.from : s.to;
        const std::optional<qint32> baseEnd = b ? (start ? b->from : b->to) : std::nullopt;
        if (!end || (baseEnd && *baseEnd == *end)) continue;
        if (*end == (start ? current()->fromSymbol : current()->toSymbol)) continue;
        // 0 stands for no node and passes handle 0 to connect, which leaves this end free. Any
        // other id must be a symbol of this diagram.
        const DiagramSymbol* node = *end ? doc.symbolById(*end) : nullptr;
        if (*end && !node) return IME_SYMFINDFAILED;
        if (!DiagramOps::connect(handle_, h, start, node ? node->handle : 0, &err))
          return imfResult(err, IME_SYMFINDFAILED, IME_BADCONNECTCODE);
      }
      // Points come after the ends, so the client's points are laid over whatever connecting did
      // to the line. An empty list means no points were given, not that they should be cleared.
      if (!s.points.isEmpty() && (!b || b->points != s.points) && s.points != current()->points) {
        if (!DiagramOps::setLinePoints(handle_, h, s.points, &err)) return imfResult(err, IME_SYMFINDFAILED);
      }
    } else {
      if (s.from || s.to || !s.points.isEmpty()) return IME_PARSEERROR;  // only lines have ends
      // Both comparisons are needed: the first keeps a node where it is if the client did not move
      // it, the second skips a move to the place it already has.
      if (s.rect && (!b || b->rect != s.rect) && *s.rect != symbolRect(current()->data)) {
        if (!DiagramOps::setRect(handle_, h, *s.rect, &err)) return imfResult(err, IME_SYMFINDFAILED);
      }
    }
    if (!s.properties.isEmpty()) {
      const qint32 type = current()->type();
      // Works on a copy, so a refused property leaves the symbol's own properties untouched and
      // edit is called only for a real change.
      PropertyBag bag = current()->record.properties;
      bool changed = false;
      if (const qint32 rc = applyProperties(kSymbolClass, type, s.properties, b ? &b->properties : nullptr, &bag, &changed);
          rc != IME_OK)
        return rc;
      if (changed) doc.edit(h)->record.properties = bag;
    }
    return IME_OK;
  }

  qint32 handle_;
  OpenDiagram& open_;
  ModelStore& store_;
  const Metamodel& mm_;
};

// *xml is written on success only, which lets applyDiagram keep the client's text when the export
// is refused.
qint32 exportOpenDiagram(qint32 hDgm, QString* xml) {
  Encyclopedia* e = EngineState::instance().encyclopedia();
  if (!e) return IME_ENCYOPENFAILED;
  const OpenDiagram* open = EngineState::instance().diagram(hDgm);
  if (!open) return IME_DIAGBADHANDLE;
  // A view-only diagram is exported only if its view carries a true EditOverride.
  if (open->viewOnly && !open->view.value(QStringLiteral("EditOverride")).toBool()) return IME_NOPERMISSION;
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(kExport);
  doc.appendChild(root);
  qx::xml::Node item = repositoryxml::itemElement(doc, open->document.record(), e->metamodel());
  root.appendChild(item);
  repositoryxml::appendSymbols(doc, item, open->document, e->metamodel());
  *xml = root.xml();
  return IME_OK;
}

// Both documents are read in full before the diagram is touched, so a parse fault needs no
// undoing. From the copy onward, a return without done set puts the old state back.
qint32 applyDiagram(const QString& member, QString& edited, const QString& unedited, qint32 hDgm, bool save) {
  if (const std::optional<qint32> rc = injected(member)) return *rc;
  EngineState& state = EngineState::instance();
  Encyclopedia* e = state.encyclopedia();
  if (!e) return IME_ENCYOPENFAILED;
  OpenDiagram* open = state.diagram(hDgm);
  if (!open) return IME_DIAGBADHANDLE;
  FormReader reader;
  XmlDiagram mine;
  if (!reader.read(edited, &mine)) return reader.rc;
  std::optional<XmlDiagram> base;
  // A blank unedited document means there is none to compare with: differences from the diagram
  // are then all applied, and symbols left out of the edited document stay.
  if (!unedited.trimmed().isEmpty()) {
    FormReader baseReader;
    base.emplace();
    if (!baseReader.read(unedited, &*base)) return baseReader.rc;
  }
  // Everything or nothing: the diagram as it was comes back on any refusal.
  const DiagramDocument before = open->document;
  // Saved along with the document, because removing symbols may change the selection.
  const QList<qint32> selection = open->selection;
  bool done = false;
  const auto restore = qScopeGuard([&] {
    if (done) return;
    // Looked up again by handle rather than through open, so nothing is written if the diagram is
    // no longer open by then.
    if (OpenDiagram* d = state.diagram(hDgm)) {
      d->document = before;
      d->selection = selection;
    }
    DiagramOps::changedAll(hDgm);
  });
  DiagramApplier applier(hDgm, *open, e->store());
  if (const qint32 rc = applier.apply(mine, base); rc != IME_OK) return rc;
  open->document.markDirty();
  if (save) {
    Error err;
    qint32 id = 0;
    // A failed save also returns with done unset, so the open diagram goes back to its state
    // before the edit.
    if (!state.saveDiagram(hDgm, &id, &err)) return imfResult(err, IME_DIAGFINDFAILED, IME_DIAGSAVEFAILED);
  }
  // Must come after the save: set any earlier, a refusal would leave the diagram half changed.
  done = true;
  DiagramOps::changedAll(hDgm);
  QString applied;
  // The client gets the diagram as it now stands, with the ids of its new symbols, ready to serve
  // as the next unedited document. If the export is refused, as for a view-only diagram, edited
  // keeps the text that came in and the apply still succeeds.
  if (exportOpenDiagram(hDgm, &applied) == IME_OK) edited = applied;
  return IME_OK;
}

}  // namespace

qint32 ParamBag::ExportDiagramXML(qint32 hDgm, QString& xml, qint32 flags) {
  Q_UNUSED(flags);
  // Cleared first, so a failed or injected call leaves no text from an earlier export.
  xml.clear();
  if (const std::optional<qint32> rc = injected(QStringLiteral("ExportDiagramXML"))) return *rc;
  return exportOpenDiagram(hDgm, &xml);
}

// Applying and saving succeed or fail together here.
qint32 ParamBag::ApplyDiagramXML(QString& edited, const QString& unedited, qint32 hDgm) {
  return applyDiagram(QStringLiteral("ApplyDiagramXML"), edited, unedited, hDgm, true);
}

// With dontSave the changes stay in the open diagram, marked dirty, until something saves it.
qint32 ParamBag::ApplyDiagramXML2(QString& edited, const QString& unedited, qint32 hDgm, bool dontSave) {
  return applyDiagram(QStringLiteral("ApplyDiagramXML2"), edited, unedited, hDgm, !dontSave);
}

}  // namespace qx::engine
