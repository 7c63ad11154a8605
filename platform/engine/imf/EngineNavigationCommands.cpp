// Opening and navigating: definitions, the explorer, the navigator, back and forward, where-used and related lists, impact analysis, child diagrams and making diagrams from the selection.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/ItemRelations.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/DiagramNavigator.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/ToolsReports.h"
#include "platform/engine/imf/areas/DiagramAreaSupport.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QCollator>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <functional>

namespace qx::engine {
namespace navigationcommands {

using namespace imf;

namespace {

// Symbol fields: the box number a node carries, which the painter draws.
constexpr qint32 kBoxNumberField = DiagramPainter::kBoxNumberField;
// Diagram fields: the level number of the diagram in its decomposition ("1", "1.3").
constexpr qint32 kLevelNumberField = 1601;

// The command ids of this concern.
enum : qint32 {
  kOpen = 138, kOpenDiagram = 812, kOpenDefinition = 165, kLocateInExplorer = 358, kNavigator = 321,
  kNavigateBack = 322, kNavigateForward = 323, kShowWhereUsed = 333, kShowParents = 334, kShowDependencies = 335,
  kShowChildren = 336, kShowRelated = 337, kImpactAnalysis = 5700, kDecompose = 110, kCreateChildDiagram = 147,
  kOpenChildDiagram = 166, kDetachChildDiagram = 148, kParentDiagram = 108, kChildDiagrams = 109, kExplode = 195,
  kImplode = 37, kBalance = 38, kNumberLevels = 182, kLevels = 188, kNumberBoxes = 212, kRenumberBoxes = 213,
  kNodeTree = 214, kTreeView = 4004, kContextDiagram = 142, kProcessModel = 5728, kDataFlow = 5885,
  kValueChain = 205, kCapabilityMap = 5734,
};

// ---- what the commands work on ----------------------------------------------------------------

OpenDiagram* current() {
  const qint32 h = state().currentDiagram();
  return h ? state().diagram(h) : nullptr;
}

// The first symbol selected in the active diagram.
const DiagramSymbol* selectedSymbol() {
  const OpenDiagram* d = current();
  return d && !d->selection.isEmpty() ? d->document.symbol(d->selection.first()) : nullptr;
}

bool readItem(qint32 ddId, Item* item) {
  Encyclopedia* e = ency();
  Error err;
  return e && ddId > 0 && e->store().read(ddId, item, &err);
}

QString typeName(qint32 itemClass, qint32 type) {
  const MetaType* t = metamodel() ? metamodel()->type(itemClass, type) : nullptr;
  return t ? t->name : QString::number(type);
}

// The item a command about an item works on: the definition of the first selected symbol (the
// symbol itself when it stands for none); without a selection, the item selected in the
// explorer; else the active diagram.
Item subject() {
  Item item;
  if (const DiagramSymbol* s = selectedSymbol()) {
    if (s->definitionId && readItem(s->definitionId, &item)) return item;
    if (readItem(s->ddId(), &item)) return item;
    // A symbol not saved yet: known by what the diagram holds.
    item = s->record.item;
    return item;
  }
  if (ency()) {
    const qint32 chosen = state().callHost(QStringLiteral("SelectedExplorerItem")).toInt();
    if (chosen > 0 && readItem(chosen, &item)) return item;
  }
  if (const OpenDiagram* d = current(); d && readItem(d->document.ddId(), &item)) return item;
  return Item{};
}

// Whether the store holds the item, kept while the store is unchanged (the subject's candidates
// are asked at every pass over the commands).
bool isStored(qint32 ddId) {
  static StoreKept<QHash<qint32, bool>> kept;
  QHash<qint32, bool>& known = kept.get(0, [] { return QHash<qint32, bool>(); });
  if (const auto it = known.constFind(ddId); it != known.cend()) return *it;
  if (known.size() >= 256) known.clear();  // the selection moves on: no growing list
  Item item;
  return known[ddId] = readItem(ddId, &item);
}

QString noSubject(qint32) {
  // Eight commands ask this: a pass over the commands looks for the subject once; whether it
  // is there, as subject() finds it, without reading it whole.
  static PassShared<bool> any;
  return any.get([] {
    if (const DiagramSymbol* s = selectedSymbol())
      return (s->definitionId && isStored(s->definitionId)) || isStored(s->ddId()) || s->record.item.ddId != 0;
    if (ency()) {
      const qint32 chosen = state().callHost(QStringLiteral("SelectedExplorerItem")).toInt();
      if (chosen > 0 && isStored(chosen)) return true;
    }
    const OpenDiagram* d = current();
    return d && isStored(d->document.ddId());
  }) ? QString() : QStringLiteral("Select a symbol, or an item in the explorer, first.");
}

// ---- the results window -----------------------------------------------------------------------

struct Row {
  qint32 ddId = 0, itemClass = 0, type = 0;
  QStringList values;
};

// Shows the rows in a grid window of the shell (its report windows); an empty list says so on
// the status line instead.
qint32 showList(const QString& caption, const QStringList& columns, const QList<Row>& rows, const QString& empty) {
  if (rows.isEmpty()) {
    state().callHost(QStringLiteral("StatusTextCallback"), {1, empty});
    return IME_OK;
  }
  tools::ReportTable table{caption, caption, columns, {}};
  for (const Row& r : rows) table.rows << tools::ReportTable::Row{r.ddId, r.itemClass, r.type, r.values};
  tools::showReport(table);
  return IME_OK;
}

QString relationName(qint32 relation) {
  if (relation == 0) return QStringLiteral("Lies On");
  const MetaRelationType* r = metamodel() ? metamodel()->relationType(relation) : nullptr;
  return r ? r->name : QString::number(relation);
}

QString itemName(qint32 ddId) {
  Item item;
  return readItem(ddId, &item) ? item.name : QString();
}

// An item as the lists show it: a symbol by its name (or its type's) and the diagram it lies on.
QString shownName(const RelatedItem& r) {
  if (!r.name.isEmpty()) return r.name;
  return r.itemClass == kSymbolClass ? typeName(r.itemClass, r.type) : QString::number(r.ddId);
}

bool told(const QString& caption, const Error& e) {
  qx::win::MsgBox(e.message, qx::win::vbExclamation, caption);
  return false;
}

// ---- lists from the relations the store holds --------------------------------------------------

qint32 showWhereUsed(qint32) {
  const Item item = subject();
  if (!item.ddId || !ency()) return IME_NOPERMISSION;
  QList<RelatedItem> used;
  Error e;
  if (!ItemRelations(ency()->store()).usedBy(item.ddId, &used, &e)) return told(QStringLiteral("Show Where Used"), e), IME_OK;
  QList<Row> rows;
  for (const RelatedItem& r : used)
    rows << Row{r.ddId, r.itemClass, r.type,
                {shownName(r), typeName(r.itemClass, r.type), relationName(r.relationType),
                 r.diagramId ? itemName(r.diagramId) : QString()}};
  return showList(QStringLiteral("Where Used: %1").arg(item.name), {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Relation"), QStringLiteral("Diagram")},
                  rows, QStringLiteral("Nothing uses \"%1\".").arg(item.name));
}

qint32 impactAnalysis(qint32) {
  const Item item = subject();
  if (!item.ddId || !ency()) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Impact Analysis");
  qx::ui::PromptRequest ask;
  ask.caption = caption;
  ask.prompt = QStringLiteral("How many steps away from \"%1\" to follow (1 to %2):").arg(item.name).arg(ItemRelations::kMaxImpactDepth);
  ask.initial = QStringLiteral("5");
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  if (!answer.confirmed) return IME_OK;
  bool number = false;
  const qint32 depth = answer.text.trimmed().toInt(&number);
  if (!number || depth < 1 || depth > ItemRelations::kMaxImpactDepth) {
    qx::win::MsgBox(QStringLiteral("Type a number of steps from 1 to %1.").arg(ItemRelations::kMaxImpactDepth), qx::win::vbExclamation, caption);
    return IME_OK;
  }
  QList<RelatedItem> reached;
  Error e;
  if (!ItemRelations(ency()->store()).impact(item.ddId, depth, &reached, &e)) return told(caption, e), IME_OK;
  QHash<qint32, QString> names{{item.ddId, item.name}};
  for (const RelatedItem& r : reached) names.insert(r.ddId, shownName(r));
  QList<Row> rows;
  for (const RelatedItem& r : reached)
    rows << Row{r.ddId, r.itemClass, r.type,
                {QString::number(r.level), shownName(r), typeName(r.itemClass, r.type), relationName(r.relationType),
                 names.value(r.via)}};
  return showList(QStringLiteral("Impact of %1 (%2 steps)").arg(item.name).arg(depth),
                  {QStringLiteral("Level"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Relation"), QStringLiteral("Reached From")},
                  rows, QStringLiteral("A change of \"%1\" reaches nothing.").arg(item.name));
}

// The symbols that depict an item (the item itself when it is a symbol).
QList<qint32> symbolsOf(const Item& item) {
  if (item.itemClass == kSymbolClass) return {item.ddId};
  if (item.itemClass != kDefinitionClass || !ency()) return {};
  Error e;
  return ency()->store().related(kRelDefines, item.ddId, &e);
}

// What a symbol stands for in the lists: its definition, else itself.
qint32 standsFor(qint32 symbolId) {
  Error e;
  const QList<qint32> defs = ency()->store().related(kRelDefinedBy, symbolId, &e);
  return defs.isEmpty() ? symbolId : defs.first();
}

struct Link {
  qint32 ddId = 0;
  QString how;
};

// The items joined to the item on diagrams by lines (out: lines that start at its symbols),
// and by the relations stored between items that are no drawing bookkeeping.
QList<Link> neighbours(const Item& item, bool out, bool in) {
  QList<Link> links;
  ModelStore& store = ency()->store();
  Error e;
  for (const qint32 s : symbolsOf(item)) {
    for (const bool starts : {true, false}) {
      if ((starts && !out) || (!starts && !in)) continue;
      // A line that starts here ends at the other node, and the other way round.
      for (const qint32 line : store.related(starts ? kRelConnStart : kRelConnEnd, s, &e)) {
        Item l;
        if (!readItem(line, &l)) continue;
        for (const qint32 other : store.related(starts ? kRelEndAt : kRelStartAt, line, &e))
          if (other != s) links << Link{standsFor(other), typeName(kSymbolClass, l.type) + (starts ? QStringLiteral(" to") : QStringLiteral(" from"))};
      }
    }
  }
  static const QSet<qint32> bookkeeping{kRelShowTo, kRelConnStart, kRelConnEnd, kRelDefinedBy, kRelEmbeds, kRelExplainedBy, kRelPartlyFulfils};
  qint32 type = 0, id = 0;
  while (store.nextRelation(item.ddId, type, id, &type, &id, &e)) {
    if (bookkeeping.contains(type & ~1)) continue;
    const bool forward = !(type & 1);
    if ((forward && out) || (!forward && in)) links << Link{id, relationName(type)};
  }
  return links;
}

// The items above the item: the definitions of the symbols its symbols lie in, and those whose
// symbols open the diagrams its symbols lie on (or, for a diagram, open it).
QList<Link> parentsOf(const Item& item) {
  QList<Link> links;
  ModelStore& store = ency()->store();
  Error e;
  QList<qint32> diagrams;
  if (item.itemClass == kDiagramClass) diagrams << item.ddId;
  for (const qint32 s : symbolsOf(item)) {
    Item sym;
    if (!readItem(s, &sym)) continue;
    if (sym.parentSymbol) links << Link{standsFor(sym.parentSymbol), QStringLiteral("Lies In")};
    if (sym.diagramId && !diagrams.contains(sym.diagramId)) diagrams << sym.diagramId;
  }
  for (const qint32 d : diagrams)
    for (const qint32 opener : store.related(kRelShowTo | 1, d, &e)) links << Link{standsFor(opener), QStringLiteral("Decomposed Into ") + itemName(d)};
  return links;
}

// The items below it: what lies in its symbols, and what its symbols' child diagrams hold (for
// a diagram: what lies on it).
QList<Link> childrenOf(const Item& item) {
  QList<Link> links;
  ModelStore& store = ency()->store();
  Error e;
  auto onDiagram = [&](qint32 d, const QString& how) {
    for (const qint32 s : store.symbolsOf(d, &e)) {
      Item sym;
      if (readItem(s, &sym) && !metamodel()->isLineType(sym.type)) links << Link{standsFor(s), how};
    }
  };
  if (item.itemClass == kDiagramClass) onDiagram(item.ddId, QStringLiteral("Lies On"));
  for (const qint32 s : symbolsOf(item)) {
    for (const qint32 inner : store.related(kRelEmbeds, s, &e)) links << Link{standsFor(inner), QStringLiteral("Lies In")};
    for (const qint32 child : store.related(kRelShowTo, s, &e)) {
      links << Link{child, QStringLiteral("Child Diagram")};
      onDiagram(child, QStringLiteral("On Child Diagram ") + itemName(child));
    }
  }
  return links;
}

qint32 showLinks(qint32 command) {
  const Item item = subject();
  if (!item.ddId || !ency()) return IME_NOPERMISSION;
  QList<Link> links;
  QString title, empty;
  switch (command) {
    case kShowParents:
      links = parentsOf(item);
      title = QStringLiteral("Parents of %1");
      empty = QStringLiteral("\"%1\" has no parents.");
      break;
    case kShowChildren:
      links = childrenOf(item);
      title = QStringLiteral("Children of %1");
      empty = QStringLiteral("\"%1\" has no children.");
      break;
    case kShowDependencies:
      links = neighbours(item, true, false);
      title = QStringLiteral("Dependencies of %1");
      empty = QStringLiteral("\"%1\" depends on nothing.");
      break;
    default:
      links = neighbours(item, true, true);
      title = QStringLiteral("Items Related to %1");
      empty = QStringLiteral("Nothing is related to \"%1\".");
      break;
  }
  QList<Row> rows;
  QSet<QString> seen;
  for (const Link& l : links) {
    Item other;
    if (l.ddId == item.ddId || !readItem(l.ddId, &other)) continue;
    const QString key = QString::number(l.ddId) + u'|' + l.how;
    if (seen.contains(key)) continue;
    seen.insert(key);
    rows << Row{other.ddId, other.itemClass, other.type, {other.name, typeName(other.itemClass, other.type), l.how}};
  }
  return showList(title.arg(item.name), {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Relation")}, rows,
                  empty.arg(item.name));
}

// ---- back and forward --------------------------------------------------------------------------

struct Place {
  qint32 diagramId = 0;
  QPointF centre;
  qint32 zoom = 0;
};

struct History {
  QList<Place> places;
  qsizetype at = -1;
  bool moving = false;
};

History& history() {
  static History h;
  return h;
}

// Where the view of an open diagram is now.
Place placeOf(qint32 handle) {
  Place p;
  const OpenDiagram* d = state().diagram(handle);
  if (!d) return p;
  p.diagramId = d->document.ddId();
  if (DiagramView* v = DiagramView::ofDiagram(handle)) {
    p.centre = v->mapToScene(v->viewport()->rect().center());
    p.zoom = v->zoom();
  }
  return p;
}

// The place of the entry shown now, as the view has it now.
void keepCurrentPlace() {
  History& h = history();
  const OpenDiagram* d = current();
  if (d && h.at >= 0 && h.at < h.places.size() && h.places[h.at].diagramId == d->document.ddId())
    h.places[h.at] = placeOf(d->handle);
}

bool goTo(const Place& p) {
  History& h = history();
  h.moving = true;
  Error e;
  const qint32 handle = DiagramWindows::open(p.diagramId, DiagramWindows::kEditable, 0, &e);
  h.moving = false;
  if (!handle) return false;
  if (DiagramView* v = DiagramView::ofDiagram(handle); v && p.zoom) {
    if (v->zoom() != p.zoom) v->setZoom(p.zoom);
    v->centerOn(p.centre);
  }
  return true;
}

void noteVisit(qint32 handle);

// A diagram window the user switched to since is a place visited too.
void catchUp() {
  const History& h = history();
  const OpenDiagram* d = current();
  if (d && d->windowHandle && h.at >= 0 && h.at < h.places.size() && h.places[h.at].diagramId != d->document.ddId())
    noteVisit(d->handle);
}

QString navigateOff(qint32 command) {
  catchUp();
  const History& h = history();
  if (command == kNavigateBack && h.at <= 0) return QStringLiteral("There is no earlier diagram to go back to.");
  if (command == kNavigateForward && (h.at < 0 || h.at + 1 >= h.places.size()))
    return QStringLiteral("There is no later diagram to go forward to.");
  return QString();
}

qint32 navigate(qint32 command) {
  catchUp();
  History& h = history();
  keepCurrentPlace();
  const int step = command == kNavigateBack ? -1 : 1;
  // A diagram deleted since is passed over.
  qsizetype to = h.at + step;
  while (to >= 0 && to < h.places.size()) {
    if (goTo(h.places[to])) {
      h.at = to;
      break;
    }
    h.places.removeAt(to);
    if (step < 0) {
      --h.at;
      to = h.at + step;
    }
  }
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// ---- child diagrams ----------------------------------------------------------------------------

const DiagramSymbol* singleNode() {
  const OpenDiagram* d = current();
  const DiagramSymbol* s = d && d->selection.size() == 1 ? d->document.symbol(d->selection.first()) : nullptr;
  return s && !s->isLine() ? s : nullptr;
}

// The diagram types a node's definition decomposes into, as the metamodel says; empty when it
// says nothing.
QList<const MetaType*> decompositionTypes(const DiagramSymbol& s) {
  QList<const MetaType*> types;
  const Metamodel* mm = metamodel();
  const MetaType* st = mm ? mm->type(kSymbolClass, s.type()) : nullptr;
  const MetaType* dt = st && st->definedByType ? mm->type(kDefinitionClass, st->definedByType) : nullptr;
  if (!dt) return types;
  for (const qint32 t : dt->childDiagramTypes)
    if (const MetaType* d = mm->type(kDiagramClass, t)) types << d;
  return types;
}

// Diagram types a user may make a child diagram of: the decomposition's, else every type with
// symbols.
QList<const MetaType*> childTypes(const DiagramSymbol& s) {
  QList<const MetaType*> types = decompositionTypes(s);
  if (!types.isEmpty()) return types;
  for (const MetaType* t : metamodel()->types(kDiagramClass))
    if (!t->vox && !t->symbols.isEmpty() && t->visible) types << t;
  return types;
}

QString symbolLabel(const DiagramSymbol& s) {
  return s.record.item.name.isEmpty() ? typeName(kSymbolClass, s.type()) : s.record.item.name;
}

QString childOff(qint32 command) {
  const DiagramSymbol* s = singleNode();
  if (!s) return QStringLiteral("Select exactly one symbol of the diagram (not a line).");
  const bool hasChild = s->childDiagramId != 0;
  switch (command) {
    case kOpenChildDiagram:
    case kDetachChildDiagram:
      return hasChild ? QString() : QStringLiteral("The selected symbol has no child diagram.");
    case kCreateChildDiagram:
      return hasChild ? QStringLiteral("The selected symbol has a child diagram already.") : QString();
    case kDecompose:
      if (hasChild) return QStringLiteral("The selected symbol is decomposed already: open its child diagram.");
      if (decompositionTypes(*s).isEmpty()) {
        const qint32 def = metamodel()->definitionTypeOfSymbol(s->type());
        return def ? QStringLiteral("The metamodel names no diagram type that a %1 decomposes into.").arg(typeName(kDefinitionClass, def))
                   : QStringLiteral("A %1 stands for no definition to decompose.").arg(typeName(kSymbolClass, s->type()));
      }
      return QString();
    case kExplode:
      if (hasChild) return QString();
      return decompositionTypes(*s).isEmpty() ? QStringLiteral("The selected symbol has no child diagram, and the metamodel names none it decomposes into.")
                                              : QString();
    default: return QString();
  }
}

// Opens a diagram in a window (as a place visited).
void noteVisit(qint32 handle);

bool openDiagramWindow(qint32 ddId, const QString& caption) {
  Error e;
  const qint32 h = DiagramWindows::open(ddId, DiagramWindows::kEditable, 0, &e);
  if (!h) return told(caption, e);
  noteVisit(h);
  return true;
}

// A new stored diagram of the type: false with the reason told.
qint32 storeNewDiagram(DiagramDocument& doc, const QString& caption) {
  Error e;
  if (!doc.save(ency()->store(), &e)) return told(caption, e), 0;
  notifyNewObject(doc.ddId());
  return doc.ddId();
}

// The name of a new diagram, asked with a proposal; empty when the user cancels.
QString askDiagramName(const QString& caption, const QString& proposal) {
  qx::ui::PromptRequest ask;
  ask.caption = caption;
  ask.prompt = QStringLiteral("Name of the new diagram:");
  ask.initial = proposal;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  return answer.confirmed ? answer.text.trimmed() : QString();
}

// Makes the selected node's child diagram (of the type chosen among those offered), links it
// to the node as one undo step and opens it.
qint32 makeChild(qint32 command) {
  OpenDiagram* d = current();
  const DiagramSymbol* s = singleNode();
  if (!d || !s || !childOff(command).isEmpty()) return IME_NOPERMISSION;
  const QString caption = command == kDecompose ? QStringLiteral("Decompose") : command == kExplode ? QStringLiteral("Explode") : QStringLiteral("Create Child Diagram");
  const QList<const MetaType*> types = command == kCreateChildDiagram ? childTypes(*s) : decompositionTypes(*s);
  if (types.isEmpty()) return IME_NOPERMISSION;
  const MetaType* type = types.first();
  if (types.size() > 1) {
    qx::ui::PromptRequest ask;
    ask.kind = qx::ui::PromptRequest::List;
    ask.caption = caption;
    ask.prompt = QStringLiteral("Type of the child diagram of \"%1\":").arg(symbolLabel(*s));
    for (const MetaType* t : types) ask.items << qMakePair(t->name, t->number);
    ask.initial = type->name;
    const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
    if (!answer.confirmed) return IME_OK;
    type = metamodel()->type(kDiagramClass, answer.number);
    if (!type) return IME_OK;
  }
  const QString name = askDiagramName(caption, symbolLabel(*s));
  if (name.isEmpty()) return IME_OK;
  const qint32 handle = d->handle, symbol = s->handle;
  DiagramDocument child;
  Error e;
  if (!child.create(ency()->store(), type->number, name, &e)) return told(caption, e), IME_OK;
  const qint32 childId = storeNewDiagram(child, caption);
  if (!childId) return IME_OK;
  const bool linked = DiagramOps::recorded(handle, caption, [&](Error* err) {
    return DiagramOps::change(handle, symbol, [childId](DiagramSymbol& x, Error*) {
      x.childDiagramId = childId;
      x.record.item.childDiagram = childId;
      return true;
    }, err);
  }, &e);
  if (!linked) return told(caption, e), IME_OK;
  openDiagramWindow(childId, caption);
  return IME_OK;
}

qint32 openChild(qint32 command) {
  const DiagramSymbol* s = singleNode();
  if (!s) return IME_NOPERMISSION;
  if (!s->childDiagramId) return command == kExplode ? makeChild(command) : IME_NOPERMISSION;
  openDiagramWindow(s->childDiagramId, QStringLiteral("Open Child Diagram"));
  return IME_OK;
}

qint32 detachChild(qint32) {
  OpenDiagram* d = current();
  const DiagramSymbol* s = singleNode();
  if (!d || !s || !s->childDiagramId) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Detach Child Diagram");
  const QString childName = itemName(s->childDiagramId);
  if (qx::win::MsgBox(QStringLiteral("Detach the child diagram \"%1\" from \"%2\"? The diagram stays in the encyclopedia.").arg(childName, symbolLabel(*s)),
                      qx::win::vbYesNo | qx::win::vbQuestion, caption) != qx::win::vbYes)
    return IME_OK;
  const qint32 handle = d->handle, symbol = s->handle;
  Error e;
  if (!DiagramOps::recorded(handle, caption, [&](Error* err) {
        return DiagramOps::change(handle, symbol, [](DiagramSymbol& x, Error*) {
          x.childDiagramId = 0;
          x.record.item.childDiagram = 0;
          return true;
        }, err);
      }, &e))
    told(caption, e);
  return IME_OK;
}

struct Opener {
  qint32 diagramId = 0, symbolId = 0;
};

// The symbol whose child diagram the diagram is: among the open diagrams first (a link not
// saved yet), then in the store.
Opener openerOf(qint32 diagramId) {
  if (!diagramId) return {};
  for (const qint32 h : state().openDiagrams())
    if (const OpenDiagram* d = state().diagram(h))
      for (const DiagramSymbol& s : d->document.symbols())
        if (s.childDiagramId == diagramId) return {d->document.ddId(), s.ddId()};
  if (!ency()) return {};
  // The stored symbols that open it and their diagrams, read again when the store changes.
  static StoreKept<QList<Opener>> kept;
  const QList<Opener> stored = kept.get(diagramId, [diagramId] {
    QList<Opener> found;
    Error e;
    for (const qint32 s : ency()->store().related(kRelShowTo | 1, diagramId, &e)) {
      Item sym;
      if (readItem(s, &sym) && sym.diagramId) found << Opener{sym.diagramId, s};
    }
    return found;
  });
  for (const auto& [symDiagram, s] : stored) {
    // A link the open parent has dropped since it was saved does not count.
    const qint32 open = state().findDiagramWindow(symDiagram);
    const OpenDiagram* d = open ? state().diagram(open) : nullptr;
    const DiagramSymbol* now = d ? d->document.symbolById(s) : nullptr;
    if (d && (!now || now->childDiagramId != diagramId)) continue;
    return {symDiagram, s};
  }
  return {};
}

QString parentOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("Open a diagram first.");
  return openerOf(d->document.ddId()).diagramId ? QString() : QStringLiteral("This diagram is no symbol's child diagram.");
}

// Opens the parent diagram with the symbol that opens this one selected (Implode also closes
// the child when it has no unsaved changes).
qint32 parentDiagram(qint32 command) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 childHandle = d->handle;
  const bool closeChild = command == kImplode && !d->document.isDirty();
  const Opener o = openerOf(d->document.ddId());
  if (!o.diagramId) return IME_NOPERMISSION;
  Error e;
  const qint32 h = DiagramWindows::open(o.diagramId, DiagramWindows::kEditable, 0, &e);
  if (!h) return told(QStringLiteral("Parent Diagram"), e), IME_OK;
  noteVisit(h);
  if (const OpenDiagram* parent = state().diagram(h))
    if (const DiagramSymbol* s = parent->document.symbolById(o.symbolId)) DiagramOps::setSelection(h, {s->handle});
  if (closeChild) {
    diagramarea::close(childHandle);
    DiagramWindows::activate(h);
  }
  return IME_OK;
}

QString childListOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("Open a diagram first.");
  for (const DiagramSymbol& s : d->document.symbols())
    if (s.childDiagramId) return QString();
  return QStringLiteral("No symbol of this diagram has a child diagram.");
}

qint32 childDiagrams(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  QList<Row> rows;
  for (const DiagramSymbol& s : d->document.symbols()) {
    Item child;
    if (!s.childDiagramId || !readItem(s.childDiagramId, &child)) continue;
    rows << Row{child.ddId, child.itemClass, child.type,
                {child.name, typeName(kDiagramClass, child.type), symbolLabel(s), s.fields.value(kBoxNumberField)}};
  }
  return showList(QStringLiteral("Child Diagrams of %1").arg(d->document.record().item.name),
                  {QStringLiteral("Child Diagram"), QStringLiteral("Type"), QStringLiteral("Symbol"), QStringLiteral("Number")}, rows,
                  QStringLiteral("No symbol of this diagram has a child diagram."));
}

// The definitions (or symbols) of the nodes of a stored or open diagram.
QSet<qint32> itemsOnDiagram(qint32 diagramId) {
  QSet<qint32> items;
  if (const qint32 open = state().findDiagramWindow(diagramId))
    if (const OpenDiagram* d = state().diagram(open)) {
      for (const DiagramSymbol& s : d->document.symbols())
        if (!s.isLine()) items.insert(s.definitionId ? s.definitionId : s.ddId());
      return items;
    }
  Error e;
  for (const qint32 s : ency()->store().symbolsOf(diagramId, &e)) {
    Item sym;
    if (readItem(s, &sym) && !metamodel()->isLineType(sym.type)) items.insert(standsFor(s));
  }
  return items;
}

// What the selected node's lines on the parent and its child diagram disagree on: the items the
// node is joined to that the child does not show, and what the child shows that joins the node
// to nothing on the parent.
qint32 balance(qint32) {
  const OpenDiagram* d = current();
  const DiagramSymbol* s = singleNode();
  if (!d || !s || !s->childDiagramId) return IME_NOPERMISSION;
  QHash<qint32, QString> joined;  // item at the other end -> the line's type
  for (const DiagramSymbol& l : d->document.symbols()) {
    if (!l.isLine() || (l.fromSymbol != s->ddId() && l.toSymbol != s->ddId())) continue;
    const DiagramSymbol* other = d->document.symbolById(l.fromSymbol == s->ddId() ? l.toSymbol : l.fromSymbol);
    if (!other) continue;
    joined.insert(other->definitionId ? other->definitionId : other->ddId(),
                  typeName(kSymbolClass, l.type()) + (l.fromSymbol == s->ddId() ? QStringLiteral(" out") : QStringLiteral(" in")));
  }
  const QSet<qint32> onChild = itemsOnDiagram(s->childDiagramId);
  QSet<qint32> onParent;
  for (const DiagramSymbol& x : d->document.symbols())
    if (!x.isLine() && x.handle != s->handle) onParent.insert(x.definitionId ? x.definitionId : x.ddId());
  QList<Row> rows;
  for (auto it = joined.cbegin(); it != joined.cend(); ++it) {
    Item other;
    if (onChild.contains(it.key()) || !readItem(it.key(), &other)) continue;
    rows << Row{other.ddId, other.itemClass, other.type,
                {other.name, typeName(other.itemClass, other.type), it.value(), QStringLiteral("Not on the child diagram")}};
  }
  for (const qint32 id : onChild) {
    Item other;
    if (!onParent.contains(id) || joined.contains(id) || !readItem(id, &other)) continue;
    rows << Row{other.ddId, other.itemClass, other.type,
                {other.name, typeName(other.itemClass, other.type), QString(), QStringLiteral("Not joined to the symbol on the parent")}};
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.values.value(0) < b.values.value(0); });
  return showList(QStringLiteral("Balance of %1").arg(symbolLabel(*s)),
                  {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Line"), QStringLiteral("Disagreement")}, rows,
                  QStringLiteral("\"%1\" and its child diagram agree.").arg(symbolLabel(*s)));
}

// ---- numbering ---------------------------------------------------------------------------------

// The nodes of a diagram in reading order: by rows from the top, then from the left.
QList<const DiagramSymbol*> readingOrder(const DiagramDocument& doc) {
  QList<const DiagramSymbol*> nodes;
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.isLine()) nodes << &s;
  std::stable_sort(nodes.begin(), nodes.end(), [](const DiagramSymbol* a, const DiagramSymbol* b) {
    const QRect ra = symbolRect(a->data), rb = symbolRect(b->data);
    if (ra.top() / 40 != rb.top() / 40) return ra.top() < rb.top();
    return ra.left() < rb.left();
  });
  return nodes;
}

// Numbers the nodes that stand for a definition (212: those without a number; 213: all again),
// under the diagram's level number when it has one; one undo step.
qint32 numberBoxes(qint32 command) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const bool all = command == kRenumberBoxes;
  const QString level = d->document.fields().value(kLevelNumberField);
  const QString prefix = level.isEmpty() ? QString() : level + u'.';
  QSet<QString> taken;
  QList<qint32> toNumber;
  QSet<qint32> holders;  // pools and lanes: what other nodes lie in
  for (const DiagramSymbol& s : d->document.symbols())
    if (s.record.item.parentSymbol) holders.insert(s.record.item.parentSymbol);
  for (const DiagramSymbol* s : readingOrder(d->document)) {
    if ((!s->definitionId && !s->childDiagramId) || holders.contains(s->ddId())) continue;
    if (!all && !s->fields.value(kBoxNumberField).isEmpty()) taken.insert(s->fields.value(kBoxNumberField));
    else toNumber << s->handle;
  }
  if (toNumber.isEmpty()) {
    state().callHost(QStringLiteral("StatusTextCallback"), {1, QStringLiteral("Every box of the diagram has its number.")});
    return IME_OK;
  }
  QHash<qint32, QString> numbers;
  qint32 next = 1;
  for (const qint32 h : toNumber) {
    while (taken.contains(prefix + QString::number(next))) ++next;
    numbers.insert(h, prefix + QString::number(next++));
  }
  const QString caption = all ? QStringLiteral("Renumber Boxes") : QStringLiteral("Number Boxes");
  Error e;
  if (!DiagramOps::changeSymbols(d->handle, toNumber, [&numbers](DiagramSymbol& s, Error*) {
        s.fields.insert(kBoxNumberField, numbers.value(s.handle));
        return true;
      }, caption, &e))
    told(caption, e);
  return IME_OK;
}

// The level number of the diagram: its parent's level and the number of the box that opens it
// ("1" at the top); kept among the diagram's fields.
qint32 numberLevels(qint32) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  QString number = QStringLiteral("1");
  if (const Opener o = openerOf(d->document.ddId()); o.diagramId) {
    QString parentLevel, box;
    if (const qint32 open = state().findDiagramWindow(o.diagramId); open && state().diagram(open)) {
      const OpenDiagram* p = state().diagram(open);
      parentLevel = p->document.fields().value(kLevelNumberField);
      if (const DiagramSymbol* s = p->document.symbolById(o.symbolId)) box = s->fields.value(kBoxNumberField);
    } else {
      QMap<qint32, QString> fields;
      Error e;
      ency()->store().readFields(ModelStore::Fields::Diagram, o.diagramId, &fields, &e);
      parentLevel = fields.value(kLevelNumberField);
      fields.clear();
      ency()->store().readFields(ModelStore::Fields::Symbol, o.symbolId, &fields, &e);
      box = fields.value(kBoxNumberField);
    }
    if (parentLevel.isEmpty()) parentLevel = QStringLiteral("1");
    // A box numbered under its level already carries it.
    number = box.isEmpty() ? parentLevel + QStringLiteral(".1") : box.startsWith(parentLevel + u'.') ? box : parentLevel + u'.' + box;
  }
  if (d->document.fields().value(kLevelNumberField) == number) {
    state().callHost(QStringLiteral("StatusTextCallback"), {1, QStringLiteral("The diagram's level is %1 already.").arg(number)});
    return IME_OK;
  }
  d->document.fields().insert(kLevelNumberField, number);
  d->document.markDirty();
  DiagramOps::changedAll(d->handle);
  state().callHost(QStringLiteral("StatusTextCallback"), {1, QStringLiteral("Level %1: %2").arg(number, d->document.record().item.name)});
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// ---- the decomposition as a tree ---------------------------------------------------------------

// The child diagrams of a diagram's symbols: (symbol label, child id).
QList<std::pair<QString, qint32>> childLinks(qint32 diagramId) {
  QList<std::pair<QString, qint32>> links;
  if (const qint32 open = state().findDiagramWindow(diagramId))
    if (const OpenDiagram* d = state().diagram(open)) {
      for (const DiagramSymbol* s : readingOrder(d->document))
        if (s->childDiagramId) links.append({symbolLabel(*s), s->childDiagramId});
      return links;
    }
  Error e;
  for (const qint32 s : ency()->store().symbolsOf(diagramId, &e)) {
    Item sym;
    if (readItem(s, &sym) && sym.childDiagram) links.append({sym.name, sym.childDiagram});
  }
  return links;
}

// The top of the current diagram's decomposition.
qint32 topOf(qint32 diagramId) {
  QSet<qint32> seen{diagramId};
  for (Opener o = openerOf(diagramId); o.diagramId && !seen.contains(o.diagramId); o = openerOf(o.diagramId)) {
    diagramId = o.diagramId;
    seen.insert(diagramId);
  }
  return diagramId;
}

qint32 decompositionTree(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 top = topOf(d->document.ddId());
  QList<Row> rows;
  QSet<qint32> seen;
  // Depth first from the top; a diagram met again (a cycle) is listed once.
  std::function<void(qint32, qint32, const QString&)> walk = [&](qint32 id, qint32 depth, const QString& via) {
    Item item;
    if (seen.contains(id) || !readItem(id, &item) || depth > 64) return;
    seen.insert(id);
    const QString indent(2 * (depth - 1), u' ');
    QString level;
    if (const qint32 open = state().findDiagramWindow(id); open && state().diagram(open))
      level = state().diagram(open)->document.fields().value(kLevelNumberField);
    else {
      QMap<qint32, QString> fields;
      Error e;
      ency()->store().readFields(ModelStore::Fields::Diagram, id, &fields, &e);
      level = fields.value(kLevelNumberField);
    }
    if (command == kLevels) rows << Row{item.ddId, item.itemClass, item.type, {QString::number(depth), level, item.name, via}};
    else rows << Row{item.ddId, item.itemClass, item.type, {indent + item.name, typeName(kDiagramClass, item.type), via}};
    for (const auto& [label, child] : childLinks(id)) walk(child, depth + 1, label);
  };
  walk(top, 1, QString());
  if (command == kLevels)
    return showList(QStringLiteral("Levels of %1").arg(itemName(top)),
                    {QStringLiteral("Depth"), QStringLiteral("Level"), QStringLiteral("Diagram"), QStringLiteral("Opened From")}, rows, QString());
  return showList(QStringLiteral("Decomposition of %1").arg(itemName(top)),
                  {QStringLiteral("Diagram"), QStringLiteral("Type"), QStringLiteral("Opened From")}, rows, QString());
}

// The nodes of the diagram as the tree of what lies in what, with their box numbers.
qint32 nodeTree(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const DiagramDocument& doc = d->document;
  QHash<qint32, QList<const DiagramSymbol*>> inside;  // parent symbol id (0: the diagram) -> nodes
  for (const DiagramSymbol* s : readingOrder(doc)) {
    const qint32 parent = s->record.item.parentSymbol && doc.symbolById(s->record.item.parentSymbol) ? s->record.item.parentSymbol : 0;
    inside[parent] << s;
  }
  QList<Row> rows;
  std::function<void(qint32, qint32)> walk = [&](qint32 parent, qint32 depth) {
    if (depth > 64) return;
    for (const DiagramSymbol* s : inside.value(parent)) {
      rows << Row{s->ddId(), kSymbolClass, s->type(),
                  {QString(2 * depth, u' ') + symbolLabel(*s), typeName(kSymbolClass, s->type()), s->fields.value(kBoxNumberField),
                   s->childDiagramId ? itemName(s->childDiagramId) : QString()}};
      walk(s->ddId(), depth + 1);
    }
  };
  walk(0, 0);
  return showList(QStringLiteral("Node Tree of %1").arg(doc.record().item.name),
                  {QStringLiteral("Symbol"), QStringLiteral("Type"), QStringLiteral("Number"), QStringLiteral("Child Diagram")}, rows,
                  QStringLiteral("The diagram has no symbols."));
}

// ---- new diagrams from the selection ----------------------------------------------------------

// The node type of a diagram type that depicts a definition type.
qint32 nodeTypeFor(qint32 diagramType, qint32 definitionType) {
  for (const MetaType* t : metamodel()->types(kSymbolClass))
    if (!t->isLine && t->definedByType == definitionType && metamodel()->diagramHolds(diagramType, t->number)) return t->number;
  return 0;
}

// Copies nodes (by the definitions they stand for) and the lines between them into a new diagram
// of the type, placed on a grid around the first; the symbols no node type of the type can show
// are left out and counted.
bool fillDiagram(DiagramDocument& doc, const DiagramDocument& from, const QList<qint32>& handles, qsizetype* skipped, Error* e) {
  ModelStore& store = ency()->store();
  QHash<qint32, qint32> copies;  // source symbol id -> new handle
  const qint32 columns = 4, step = 220;
  qint32 placed = 0;
  for (const qint32 h : handles) {
    const DiagramSymbol* s = from.symbol(h);
    if (!s || s->isLine()) continue;
    const qint32 defType = s->definitionId ? metamodel()->definitionTypeOfSymbol(s->type()) : 0;
    const qint32 type = doc.type() == from.type() ? s->type() : nodeTypeFor(doc.type(), defType);
    if (!type || !metamodel()->diagramHolds(doc.type(), type)) {
      ++*skipped;
      continue;
    }
    DiagramSymbol* n = doc.addSymbol(store, type, s->record.item.name, e);
    if (!n) return false;
    n->definitionId = s->definitionId;
    const QRect r = symbolRect(n->data);
    setSymbolRect(n->data, QRect(QPoint(40 + (placed % columns) * step, 40 + (placed / columns) * 160), r.size()));
    ++placed;
    copies.insert(s->ddId(), n->handle);
  }
  for (const DiagramSymbol& l : from.symbols()) {
    if (!l.isLine() || !copies.contains(l.fromSymbol) || !copies.contains(l.toSymbol)) continue;
    const qint32 a = copies.value(l.fromSymbol), b = copies.value(l.toSymbol);
    const qint32 ta = doc.symbol(a)->type(), tb = doc.symbol(b)->type();
    qint32 type = metamodel()->diagramHolds(doc.type(), l.type()) && metamodel()->canConnect(l.type(), ta, tb) ? l.type() : 0;
    for (const MetaType* t : metamodel()->types(kSymbolClass))
      if (!type && t->isLine && metamodel()->diagramHolds(doc.type(), t->number) && metamodel()->canConnect(t->number, ta, tb)) type = t->number;
    if (!type) continue;
    DiagramSymbol* line = doc.addSymbol(store, type, type == l.type() ? l.record.item.name : QString(), e);
    if (!line) return false;
    if (type == l.type()) line->definitionId = l.definitionId;
    const qint32 lh = line->handle;
    Error refused;
    if (!doc.connect(store, lh, true, a, &refused) || !doc.connect(store, lh, false, b, &refused)) {
      doc.removeSymbol(lh);
      continue;
    }
    doc.fitLine(lh);
  }
  return true;
}

// The diagram types the model-making commands make, by the names a metamodel may give them.
QStringList modelTypeNames(qint32 command) {
  switch (command) {
    case kProcessModel: return {QStringLiteral("Process Model"), QStringLiteral("Business Process")};
    case kDataFlow: return {QStringLiteral("Data Flow"), QStringLiteral("Data Flow Diagram")};
    case kValueChain: return {QStringLiteral("Value Chain")};
    default: return {QStringLiteral("Capability Map")};
  }
}

const MetaType* modelType(qint32 command) {
  if (!metamodel()) return nullptr;
  for (const QString& name : modelTypeNames(command))
    if (const MetaType* t = metamodel()->typeByName(kDiagramClass, name)) return t;
  return nullptr;
}

QString modelOff(qint32 command) {
  const MetaType* t = modelType(command);
  if (!t) return QStringLiteral("The metamodel has no %1 diagram type.").arg(modelTypeNames(command).first());
  const OpenDiagram* d = current();
  if (!d || d->selection.isEmpty()) return QStringLiteral("Select the symbols to make the %1 of.").arg(t->name);
  for (const qint32 h : d->selection)
    if (const DiagramSymbol* s = d->document.symbol(h); s && !s->isLine() &&
        (d->document.type() == t->number ? metamodel()->diagramHolds(t->number, s->type())
                                         : s->definitionId && nodeTypeFor(t->number, metamodel()->definitionTypeOfSymbol(s->type()))))
      return QString();
  return QStringLiteral("No selected symbol stands for a definition a %1 diagram can show.").arg(t->name);
}

qint32 makeDiagramOf(const QString& caption, qint32 type, const QString& proposal, const QList<qint32>& handles) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QString name = askDiagramName(caption, proposal);
  if (name.isEmpty()) return IME_OK;
  DiagramDocument doc;
  Error e;
  qsizetype skipped = 0;
  if (!doc.create(ency()->store(), type, name, &e) || !fillDiagram(doc, d->document, handles, &skipped, &e))
    return told(caption, e), IME_OK;
  const qint32 id = storeNewDiagram(doc, caption);
  if (!id) return IME_OK;
  openDiagramWindow(id, caption);
  if (skipped)
    state().callHost(QStringLiteral("StatusTextCallback"),
                     {1, QStringLiteral("%1: %2 selected symbols have no symbol type on a %3.").arg(caption).arg(skipped).arg(typeName(kDiagramClass, type))});
  return IME_OK;
}

qint32 makeModel(qint32 command) {
  const MetaType* t = modelType(command);
  const OpenDiagram* d = current();
  if (!t || !d || !modelOff(command).isEmpty()) return IME_NOPERMISSION;
  const DiagramSymbol* first = selectedSymbol();
  const QString proposal = (first ? symbolLabel(*first) + u' ' : QString()) + t->name;
  return makeDiagramOf(t->name, t->number, proposal, d->selection);
}

// A new diagram of the selected node and the nodes its lines join it to.
qint32 contextDiagram(qint32) {
  const OpenDiagram* d = current();
  const DiagramSymbol* s = singleNode();
  if (!d || !s) return IME_NOPERMISSION;
  QList<qint32> handles{s->handle};
  for (const DiagramSymbol& l : d->document.symbols()) {
    if (!l.isLine()) continue;
    const qint32 other = l.fromSymbol == s->ddId() ? l.toSymbol : l.toSymbol == s->ddId() ? l.fromSymbol : 0;
    if (const DiagramSymbol* o = other ? d->document.symbolById(other) : nullptr; o && !handles.contains(o->handle)) handles << o->handle;
  }
  return makeDiagramOf(QStringLiteral("Context Diagram"), d->document.type(), symbolLabel(*s) + QStringLiteral(" Context"), handles);
}

// ---- opening -------------------------------------------------------------------------------------

bool writable() { return ency() && ency()->isWorkspaceWritable(); }

qint32 openDefinitionOf(qint32 ddId) {
  const qint32 rc = editDefinition(ddId, !writable(), 0);
  if (rc == IME_DEFOPENFAILED)
    state().callHost(QStringLiteral("StatusTextCallback"), {1, QStringLiteral("\"%1\" is open in an editor already.").arg(itemName(ddId))});
  return IME_OK;
}

qint32 openItem(qint32) {
  const DiagramSymbol* s = selectedSymbol();
  if (s && s->childDiagramId) return openDiagramWindow(s->childDiagramId, QStringLiteral("Open")), IME_OK;
  const Item item = subject();
  if (!item.ddId) return IME_NOPERMISSION;
  if (item.itemClass == kDiagramClass) {
    if (const OpenDiagram* d = current(); d && d->document.ddId() == item.ddId) {
      // The active diagram itself: its properties.
      return openDefinitionOf(item.ddId);
    }
    return openDiagramWindow(item.ddId, QStringLiteral("Open")), IME_OK;
  }
  return openDefinitionOf(item.ddId);
}

qint32 openDiagramCommand(qint32) {
  if (const DiagramSymbol* s = selectedSymbol(); s && s->childDiagramId)
    return openDiagramWindow(s->childDiagramId, QStringLiteral("Open Diagram")), IME_OK;
  // Else the user chooses one of the encyclopedia's diagrams.
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = QStringLiteral("Open Diagram");
  ask.prompt = QStringLiteral("Diagram to open:");
  QList<Item> diagrams;
  Error e;
  if (!ency()->store().readItems(ItemFilter{kDiagramClass, 0, {}, 0}, &diagrams, &e)) return told(ask.caption, e), IME_OK;
  QCollator order;
  order.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(diagrams.begin(), diagrams.end(), [&order](const Item& a, const Item& b) { return order.compare(a.name, b.name) < 0; });
  const OpenDiagram* d = current();
  for (const Item& i : diagrams) {
    ask.items << qMakePair(QStringLiteral("%1 (%2)").arg(i.name, typeName(kDiagramClass, i.type)), i.ddId);
    if (d && d->document.ddId() == i.ddId) ask.initial = ask.items.last().first;
  }
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  if (answer.confirmed && answer.number) openDiagramWindow(answer.number, ask.caption);
  return IME_OK;
}

QString openDiagramOff(qint32) {
  if (const DiagramSymbol* s = selectedSymbol(); s && s->childDiagramId) return QString();
  static StoreKept<bool> anyDiagram;  // read again when the store changes
  return ency() && anyDiagram.get(0, [] {
    Error e;
    return ency()->store().findNext(ItemFilter{kDiagramClass, 0, {}, 0}, 0, &e) != 0;
  }) ? QString() : QStringLiteral("The encyclopedia has no diagram.");
}

QString definitionOff(qint32) {
  const DiagramSymbol* s = selectedSymbol();
  if (!s) return QStringLiteral("Select a symbol of the diagram first.");
  return s->definitionId ? QString() : QStringLiteral("The selected symbol stands for no definition.");
}

qint32 openDefinition(qint32) {
  const DiagramSymbol* s = selectedSymbol();
  if (!s || !s->definitionId) return IME_NOPERMISSION;
  return openDefinitionOf(s->definitionId);
}

qint32 locateInExplorer(qint32) {
  Item item = subject();
  if (!item.ddId) return IME_NOPERMISSION;
  // The explorer lists diagrams and definitions: a symbol is found by its diagram.
  if (item.itemClass == kSymbolClass && !readItem(item.diagramId, &item)) return IME_NOPERMISSION;
  const bool found = state().callHost(QStringLiteral("LocateInExplorer"), {item.itemClass, item.type, item.ddId}).toBool();
  if (!found)
    state().callHost(QStringLiteral("StatusTextCallback"),
                     {1, QStringLiteral("The explorer shows no \"%1\" (%2).").arg(item.name, typeName(item.itemClass, item.type))});
  return IME_OK;
}

qint32 navigator(qint32) {
  DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  if (!view) return IME_NOPERMISSION;
  DiagramNavigator::toggle(view);
  EngineMenus::instance().updateStates();
  return IME_OK;
}

constexpr EngineCommandRow kNavigationCommands[] = {
    // Opening.
    {kOpen, openItem, "encyclopedia", noSubject},
    {kOpenDiagram, openDiagramCommand, "encyclopedia", openDiagramOff},
    {kOpenDefinition, openDefinition, "diagram selection", definitionOff},
    {kLocateInExplorer, locateInExplorer, "encyclopedia", noSubject},
    {kNavigator, navigator, "diagram", nullptr, [](qint32) { return DiagramNavigator::isShown(); }},
    {kNavigateBack, navigate, "encyclopedia", navigateOff},
    {kNavigateForward, navigate, "encyclopedia", navigateOff},
    // Lists of what the relations say.
    {kShowWhereUsed, showWhereUsed, "encyclopedia", noSubject},
    {kShowRelated, showLinks, "encyclopedia", noSubject},
    {kShowParents, showLinks, "encyclopedia", noSubject},
    {kShowChildren, showLinks, "encyclopedia", noSubject},
    {kShowDependencies, showLinks, "encyclopedia", noSubject},
    {kImpactAnalysis, impactAnalysis, "encyclopedia", noSubject},
    // Child diagrams.
    {kDecompose, makeChild, "diagram writable single", childOff},
    {kCreateChildDiagram, makeChild, "diagram writable single", childOff},
    {kOpenChildDiagram, openChild, "diagram single", childOff},
    {kDetachChildDiagram, detachChild, "diagram writable single", childOff},
    {kExplode, openChild, "diagram single", childOff},
    {kParentDiagram, parentDiagram, "diagram", parentOff},
    {kImplode, parentDiagram, "diagram", parentOff},
    {kChildDiagrams, childDiagrams, "diagram", childListOff},
    {kBalance, balance, "diagram single", [](qint32) { return childOff(kOpenChildDiagram); }},
    {kNumberLevels, numberLevels, "diagram writable"},
    {kLevels, decompositionTree, "diagram"},
    {kNumberBoxes, numberBoxes, "diagram writable"},
    {kRenumberBoxes, numberBoxes, "diagram writable"},
    {kNodeTree, nodeTree, "diagram"},
    {kTreeView, decompositionTree, "diagram"},
    // New diagrams from the selection.
    {kContextDiagram, contextDiagram, "diagram writable single", [](qint32) {
       return singleNode() ? QString() : QStringLiteral("Select exactly one symbol of the diagram (not a line).");
     }},
    {kProcessModel, makeModel, "encyclopedia writable", modelOff},
    {kDataFlow, makeModel, "encyclopedia writable", modelOff},
    {kValueChain, makeModel, "encyclopedia writable", modelOff},
    {kCapabilityMap, makeModel, "encyclopedia writable", modelOff},
};

}  // namespace

void noteDiagramVisited(qint32 handle);

namespace {
void noteVisit(qint32 handle) { noteDiagramVisited(handle); }
}  // namespace

// A diagram opened in a window is a place visited: the history of Navigate Back and Forward
// goes on from the entry shown now.
void noteDiagramVisited(qint32 handle) {
  History& h = history();
  if (h.moving) return;
  const Place p = placeOf(handle);
  if (!p.diagramId) return;
  keepCurrentPlace();
  if (h.at >= 0 && h.at < h.places.size() && h.places[h.at].diagramId == p.diagramId) return;
  h.places.resize(h.at + 1);
  h.places << p;
  h.at = h.places.size() - 1;
}

}  // namespace navigationcommands

EngineCommandTable navigationCommands() { return navigationcommands::kNavigationCommands; }

void noteDiagramVisited(qint32 handle) { navigationcommands::noteDiagramVisited(handle); }

}  // namespace qx::engine
