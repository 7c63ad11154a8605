// The Tools menu's bulk edits of the selected symbols (each one undo step of the diagram, after
// a preview in the comparison window) and its comparisons of diagrams, definitions and
// encyclopedias (in the comparison window).
#include "platform/engine/imf/ToolsReports.h"

#include "platform/engine/EncyTransaction.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/EngineCommandTable.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/PropertyText.h"

#include "platform/engine/imf/EngineMenus.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <functional>

namespace qx::engine::tools {

using namespace imf;
using Line = EngineDialogs::ComparisonLine;

namespace {

void tell(const QString& caption, const QString& text, qint32 icon = qx::win::vbInformation) {
  qx::win::MsgBox(text, icon, caption);
}

QString typeNameOf(qint32 itemClass, qint32 type) {
  const Metamodel* mm = metamodel();
  const MetaType* t = mm ? mm->type(itemClass, type) : nullptr;
  return t ? t->name : QStringLiteral("type %1").arg(type);
}

QString ask(const QString& caption, const QString& prompt, const QString& initial, bool* confirmed) {
  qx::ui::PromptRequest r;
  r.caption = caption;
  r.prompt = prompt;
  r.initial = initial;
  const qx::ui::PromptAnswer a = qx::ui::PromptService::show(r);
  *confirmed = a.confirmed;
  return a.text;
}

// A choice from a list: the chosen entry's number, or `cancelled`.
qint32 choose(const QString& caption, const QString& prompt, const QList<QPair<QString, qint32>>& items, qint32 cancelled = -1) {
  qx::ui::PromptRequest r;
  r.kind = qx::ui::PromptRequest::List;
  r.caption = caption;
  r.prompt = prompt;
  r.items = items;
  const qx::ui::PromptAnswer a = qx::ui::PromptService::show(r);
  return a.confirmed ? a.number : cancelled;
}

// The preview of a change, then the user's word: true to make it.
bool previewAndConfirm(const QString& caption, const QList<Line>& lines, qsizetype changes) {
  if (changes == 0) {
    tell(caption, QStringLiteral("Nothing would change."));
    return false;
  }
  engineDialogs().showComparison(caption, lines);
  return qx::win::MsgBox(QStringLiteral("Make these %1 change(s)? They are one step of Undo.").arg(changes),
                         qx::win::vbYesNo | qx::win::vbQuestion, caption) == qx::win::vbYes;
}

bool isTextProperty(const MetaProperty& p) {
  return (p.editType == kEditText || p.editType == kEditMinispec || p.editType == kEditExpression) && !isRelational(p);
}

// The symbols' changes as one undo step; a refusal is told.
qint32 applyToSymbols(const QString& caption, qint32 h, const QHash<qint32, std::function<bool(DiagramSymbol&, Error*)>>& edits) {
  Error e;
  const QList<qint32> handles = edits.keys();
  const bool ok = DiagramOps::changeSymbols(
      h, handles, [&](DiagramSymbol& s, Error* err) { return edits.value(s.handle)(s, err); }, caption, &e);
  if (!ok) tell(caption, QStringLiteral("Nothing was changed: %1").arg(e.message), qx::win::vbExclamation);
  return IME_OK;
}

}  // namespace

// ---- bulk edits -------------------------------------------------------------------------------

qint32 renameItems(qint32) {
  const QString caption = QStringLiteral("Rename Items");
  const Selection s = currentSelection();
  const OpenDiagram* d = state().diagram(s.diagram);
  if (!d || s.symbolHandles.isEmpty()) return IME_NOPERMISSION;
  bool ok = false;
  const QString pattern = ask(caption, QStringLiteral("New names (* stands for each symbol's name now):"), QStringLiteral("*"), &ok);
  if (!ok || pattern.trimmed().isEmpty()) return IME_OK;
  QList<Line> lines{Line{0, {QStringLiteral("The selected symbols would be renamed:")}}};
  QHash<qint32, std::function<bool(DiagramSymbol&, Error*)>> edits;
  ModelStore& store = ency()->store();
  for (const qint32 handle : s.symbolHandles) {
    const DiagramSymbol* symbol = d->document.symbol(handle);
    const QString before = symbol->record.item.name;
    const QString after = QString(pattern.trimmed()).replace(u'*', before);
    if (after == before) continue;
    lines << Line{1, {QStringLiteral("Renamed"), typeNameOf(kSymbolClass, symbol->type()), before, before, after}};
    edits.insert(handle, [after, &store](DiagramSymbol& sym, Error* err) {
      if (!store.checkNameShape(kSymbolClass, sym.type(), after, err)) return false;
      sym.record.item.name = after;
      return true;
    });
  }
  if (!previewAndConfirm(caption, lines, edits.size())) return IME_OK;
  return applyToSymbols(caption, s.diagram, edits);
}

qint32 replaceText(qint32) {
  const QString caption = QStringLiteral("Replace Text");
  const Selection s = currentSelection();
  const OpenDiagram* d = state().diagram(s.diagram);
  const Metamodel* mm = metamodel();
  if (!d || !mm) return IME_NOPERMISSION;
  bool ok = false;
  const QString find = ask(caption, QStringLiteral("Find (in names and text properties):"), QString(), &ok);
  if (!ok || find.isEmpty()) return IME_OK;
  const QString with = ask(caption, QStringLiteral("Replace \"%1\" with:").arg(find), QString(), &ok);
  if (!ok) return IME_OK;
  // The selected symbols, or every symbol of the diagram when none is selected.
  QList<qint32> handles = s.symbolHandles;
  if (handles.isEmpty())
    for (const DiagramSymbol& symbol : d->document.symbols()) handles << symbol.handle;
  QList<Line> lines{Line{0, {QStringLiteral("\"%1\" would be replaced with \"%2\":").arg(find, with)}}};
  QHash<qint32, std::function<bool(DiagramSymbol&, Error*)>> edits;
  ModelStore& store = ency()->store();
  for (const qint32 handle : handles) {
    const DiagramSymbol* symbol = d->document.symbol(handle);
    const MetaType* t = mm->type(kSymbolClass, symbol->type());
    QMap<QString, QString> changed;  // property -> new value ("" key: the name)
    const QString name = symbol->record.item.name;
    bool any = false;
    QList<Line> details;
    if (name.contains(find)) {
      changed.insert(QString(), QString(name).replace(find, with));
      details << Line{2, {QString(), QString(), QStringLiteral("Name"), name, changed.value(QString())}};
      any = true;
    }
    for (const PropertyBag::Entry& p : symbol->record.properties.entries()) {
      const MetaProperty* mp = t ? mm->property(kSymbolClass, symbol->type(), p.name) : nullptr;
      if (!mp || !isTextProperty(*mp) || !p.value.contains(find)) continue;
      const QString now = QString(p.value).replace(find, with);
      changed.insert(p.name, now);
      details << Line{2, {QString(), QString(), p.name, p.value, now}};
      any = true;
    }
    if (!any) continue;
    lines << Line{1, {QStringLiteral("Changed"), typeNameOf(kSymbolClass, symbol->type()), name}} << details;
    edits.insert(handle, [changed, &store](DiagramSymbol& sym, Error* err) {
      for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (!it.key().isEmpty()) {
          sym.record.properties.set(it.key(), it.value());
          continue;
        }
        if (!store.checkNameShape(kSymbolClass, sym.type(), it.value(), err)) return false;
        sym.record.item.name = it.value();
      }
      return true;
    });
  }
  if (!previewAndConfirm(caption, lines, edits.size())) return IME_OK;
  return applyToSymbols(caption, s.diagram, edits);
}

namespace {

// The node types the selected nodes may take: the diagram holds them, they depict the same kind
// of definition, and every line at the nodes may still connect them.
QList<const MetaType*> typesFor(const OpenDiagram& d, const QList<qint32>& handles) {
  const Metamodel* mm = metamodel();
  QList<const MetaType*> out;
  if (!mm || handles.isEmpty()) return out;
  const DiagramDocument& doc = d.document;
  const DiagramSymbol* first = doc.symbol(handles.first());
  const MetaType* now = first ? mm->type(kSymbolClass, first->type()) : nullptr;
  if (!now || first->isLine()) return out;
  QSet<qint32> ids;
  for (const qint32 h : handles) {
    const DiagramSymbol* s = doc.symbol(h);
    if (!s || s->isLine() || s->type() != first->type()) return {};
    ids.insert(s->ddId());
  }
  for (const MetaType* t : mm->types(kSymbolClass)) {
    if (t->number == now->number || t->isLine || !t->visible || t->definedByType != now->definedByType) continue;
    if (!mm->diagramHolds(doc.type(), t->number)) continue;
    bool fits = true;
    for (const DiagramSymbol& line : doc.symbols()) {
      if (!line.isLine() || (!ids.contains(line.fromSymbol) && !ids.contains(line.toSymbol))) continue;
      const DiagramSymbol* from = line.fromSymbol ? doc.symbolById(line.fromSymbol) : nullptr;
      const DiagramSymbol* to = line.toSymbol ? doc.symbolById(line.toSymbol) : nullptr;
      const qint32 fromType = from && ids.contains(from->ddId()) ? t->number : (from ? from->type() : 0);
      const qint32 toType = to && ids.contains(to->ddId()) ? t->number : (to ? to->type() : 0);
      if (from && to ? !mm->canConnect(line.type(), fromType, toType)
                     : !mm->canConnectEnd(line.type(), from != nullptr, from ? fromType : toType))
        fits = false;
    }
    if (fits) out << t;
  }
  return out;
}

}  // namespace

QString changeTypeOffReason(qint32) {
  const Selection s = currentSelection();
  const OpenDiagram* d = state().diagram(s.diagram);
  if (!d || s.symbolHandles.isEmpty()) return QStringLiteral("Select symbols of one type first.");
  if (typesFor(*d, s.symbolHandles).isEmpty())
    return QStringLiteral("The metamodel allows no other type for the selected symbols here (select nodes of one type).");
  return QString();
}

qint32 changeType(qint32) {
  const QString caption = QStringLiteral("Change Type");
  const Selection s = currentSelection();
  const OpenDiagram* d = state().diagram(s.diagram);
  if (!d) return IME_NOPERMISSION;
  const QList<const MetaType*> types = typesFor(*d, s.symbolHandles);
  if (types.isEmpty()) return IME_NOPERMISSION;
  QList<QPair<QString, qint32>> items;
  for (const MetaType* t : types) items << qMakePair(t->name, t->number);
  const qint32 type = choose(caption, QStringLiteral("New type of the selected symbols:"), items);
  if (type < 0) return IME_OK;
  QList<Line> lines{Line{0, {QStringLiteral("The selected symbols would become %1:").arg(typeNameOf(kSymbolClass, type))}}};
  QHash<qint32, std::function<bool(DiagramSymbol&, Error*)>> edits;
  for (const qint32 handle : s.symbolHandles) {
    const DiagramSymbol* symbol = d->document.symbol(handle);
    lines << Line{1, {QStringLiteral("Type changed"), typeNameOf(kSymbolClass, symbol->type()), symbol->record.item.name,
                      typeNameOf(kSymbolClass, symbol->type()), typeNameOf(kSymbolClass, type)}};
    edits.insert(handle, [type](DiagramSymbol& sym, Error*) {
      sym.record.item.type = type;
      return true;
    });
  }
  if (!previewAndConfirm(caption, lines, edits.size())) return IME_OK;
  return applyToSymbols(caption, s.diagram, edits);
}

QString mergeDefinitionsOffReason(qint32) {
  const Selection s = currentSelection();
  if (s.definitionIds.size() < 2) return QStringLiteral("Select symbols that depict at least two definitions of one type.");
  QSet<qint32> types;
  for (const qint32 id : s.definitionIds) {
    Item item;
    if (ency() && ency()->store().read(id, &item)) types.insert(item.type);
  }
  if (types.size() != 1) return QStringLiteral("The selected symbols depict definitions of different types: only one type merges.");
  return QString();
}

qint32 mergeDefinitions(qint32) {
  const QString caption = QStringLiteral("Merge Definitions");
  const Selection s = currentSelection();
  Encyclopedia* e = ency();
  if (!e || s.definitionIds.size() < 2) return IME_NOPERMISSION;
  ModelStore& store = e->store();
  const Metamodel& mm = e->metamodel();
  QHash<qint32, Item> defs;
  QList<QPair<QString, qint32>> items;
  for (const qint32 id : s.definitionIds) {
    Item item;
    if (!store.read(id, &item)) continue;
    defs.insert(id, item);
    items << qMakePair(item.name, id);
  }
  const qint32 kept = choose(caption, QStringLiteral("The definition to keep (the others' references move to it):"), items);
  if (kept < 0 || !defs.contains(kept)) return IME_OK;
  const Item keep = defs.value(kept);
  QList<qint32> others;
  for (const qint32 id : s.definitionIds)
    if (id != kept && defs.contains(id)) others << id;
  // What moves: the symbols that depict the others, and the relational properties that name them.
  struct PropertyMove {
    qint32 holder;
    QString property, before, after;
  };
  QList<PropertyMove> moves;
  QList<ItemRecord> holders;
  Error err;
  if (!store.readAll(ItemFilter{kDefinitionClass, 0, {}, 0}, &holders, &err)) {
    tell(caption, QStringLiteral("The encyclopedia could not be read: %1").arg(err.message), qx::win::vbExclamation);
    return IME_OK;
  }
  const QSet<qint32> otherSet(others.cbegin(), others.cend());
  for (const ItemRecord& rec : std::as_const(holders)) {
    if (otherSet.contains(rec.item.ddId)) continue;
    const MetaType* t = mm.type(kDefinitionClass, rec.item.type);
    if (!t) continue;
    for (const MetaProperty& p : t->properties) {
      if (!isRelational(p)) continue;
      QString value;
      store.propertyValue(rec, p.name, &value);
      if (value.trimmed().isEmpty()) continue;
      QStringList refs;
      bool touched = false;
      for (const PropertyReference& r : propertyReferences(*e, p, value)) {
        if (r.reference.isEmpty()) continue;
        if (otherSet.contains(r.ddId)) {
          touched = true;
          if (!refs.contains(keep.name)) refs << keep.name;
        } else if (!refs.contains(r.reference)) {
          refs << r.reference;
        }
      }
      if (touched) moves << PropertyMove{rec.item.ddId, p.name, value, refs.join(QStringLiteral(", "))};
    }
  }
  QList<Line> lines{Line{0, {QStringLiteral("Merged into %1 \"%2\":").arg(typeNameOf(kDefinitionClass, keep.type), keep.name)}}};
  QHash<qint32, QList<qint32>> depicting;
  qsizetype changes = 0;
  for (const qint32 other : others) {
    depicting.insert(other, store.related(kRelDefines, other));
    lines << Line{1, {QStringLiteral("Deleted"), typeNameOf(kDefinitionClass, defs[other].type), defs[other].name}};
    for (const qint32 symbol : depicting.value(other)) {
      Item si;
      if (store.read(symbol, &si))
        lines << Line{2, {QString(), typeNameOf(kSymbolClass, si.type), si.name, defs[other].name, keep.name}};
    }
    changes += 1 + depicting.value(other).size();
  }
  for (const PropertyMove& m : std::as_const(moves)) {
    Item holder;
    store.read(m.holder, &holder);
    lines << Line{1, {QStringLiteral("Reference moved"), typeNameOf(kDefinitionClass, holder.type), holder.name}}
          << Line{2, {QString(), QString(), m.property, m.before, m.after}};
    ++changes;
  }
  if (!previewAndConfirm(caption, lines, changes)) return IME_OK;
  {
    EncyTransaction tx(store.connection());
    bool ok = tx.ok(&err);
    for (auto it = depicting.cbegin(); ok && it != depicting.cend(); ++it)
      for (const qint32 symbol : it.value()) {
        ok = ok && store.deleteRelation(kRelDefinedBy, symbol, it.key(), &err) && store.addRelation(kRelDefinedBy, symbol, kept, &err);
        ItemRecord rec;
        if (ok && store.read(symbol, &rec, &err) && rec.item.name == defs[it.key()].name) {
          rec.item.name = keep.name;
          ok = store.save(rec, &err);
        }
      }
    for (const PropertyMove& m : std::as_const(moves)) {
      ItemRecord rec;
      ok = ok && store.read(m.holder, &rec, &err);
      if (!ok) break;
      rec.properties.set(m.property, m.after);
      ok = store.save(rec, &err);
    }
    for (const qint32 other : others) ok = ok && store.removeItem(other, &err);
    if (!ok || !tx.commit(&err)) {
      tell(caption, QStringLiteral("Nothing was merged: %1").arg(err.message), qx::win::vbExclamation);
      return IME_OK;
    }
  }
  // The open diagram's symbols follow as one undo step of its own.
  const OpenDiagram* d = state().diagram(s.diagram);
  QList<qint32> handles;
  for (const DiagramSymbol& symbol : d->document.symbols())
    if (otherSet.contains(symbol.definitionId)) handles << symbol.handle;
  if (!handles.isEmpty())
    DiagramOps::changeSymbols(
        s.diagram, handles,
        [&](DiagramSymbol& sym, Error*) {
          if (sym.record.item.name == defs[sym.definitionId].name) sym.record.item.name = keep.name;
          sym.definitionId = kept;
          return true;
        },
        caption, &err);
  for (const qint32 other : others) notifyDeletedObject(other);
  return IME_OK;
}

// ---- comparisons -------------------------------------------------------------------------------

namespace {

// Two sets of items matched by type and name: the lines of what only one side has and of the
// properties that differ.
void compareItems(const QList<ItemRecord>& a, const QList<ItemRecord>& b, const QString& nameA, const QString& nameB,
                  const std::function<QString(const Item&)>& typeOf, QList<Line>* lines, qsizetype* differences) {
  const auto key = [&](const Item& i) { return QString::number(i.itemClass) + u'|' + typeOf(i) + u'|' + i.name; };
  QMap<QString, const ItemRecord*> left, right;
  for (const ItemRecord& r : a) left.insert(key(r.item), &r);
  for (const ItemRecord& r : b) right.insert(key(r.item), &r);
  for (auto it = left.cbegin(); it != left.cend(); ++it) {
    const Item& i = (*it)->item;
    if (!right.contains(it.key())) {
      *lines << Line{1, {QStringLiteral("Only in %1").arg(nameA), typeOf(i), i.name}};
      ++*differences;
      continue;
    }
    const ItemRecord& other = *right.value(it.key());
    QList<Line> details;
    QStringList names;
    for (const PropertyBag::Entry& p : (*it)->properties.entries()) names << p.name;
    for (const PropertyBag::Entry& p : other.properties.entries())
      if (!(*it)->properties.contains(p.name)) names << p.name;
    for (const QString& n : std::as_const(names)) {
      const QString va = (*it)->properties.value(n), vb = other.properties.value(n);
      if (va != vb) details << Line{2, {QString(), QString(), n, va, vb}};
    }
    if (details.isEmpty()) continue;
    *lines << Line{1, {QStringLiteral("Different"), typeOf(i), i.name}} << details;
    ++*differences;
  }
  for (auto it = right.cbegin(); it != right.cend(); ++it)
    if (!left.contains(it.key())) {
      *lines << Line{1, {QStringLiteral("Only in %1").arg(nameB), typeOf((*it)->item), (*it)->item.name}};
      ++*differences;
    }
}

}  // namespace

QString compareDiagramsOffReason(qint32) {
  Encyclopedia* e = ency();
  if (!e) return QString();
  // Two diagrams or not: read again when the store changes.
  static StoreKept<bool> two;
  const bool twoDiagrams = two.get(0, [e] {
    ModelStore& store = e->store();
    const qint32 first = store.findNext(ItemFilter{kDiagramClass, 0, {}, 0}, 0);
    return first && store.findNext(ItemFilter{kDiagramClass, 0, {}, 0}, first);
  });
  return twoDiagrams ? QString() : QStringLiteral("The encyclopedia has no other diagram to compare with.");
}

qint32 compareDiagrams(qint32) {
  const QString caption = QStringLiteral("Compare Diagrams");
  const Selection s = currentSelection();
  const OpenDiagram* d = state().diagram(s.diagram);
  Encyclopedia* e = ency();
  if (!d || !e) return IME_NOPERMISSION;
  QList<Item> diagrams;
  e->store().readItems(ItemFilter{kDiagramClass, 0, {}, 0}, &diagrams);
  QList<QPair<QString, qint32>> items;
  for (const Item& i : std::as_const(diagrams))
    if (i.ddId != s.diagramId) items << qMakePair(QStringLiteral("%1 (%2)").arg(i.name, typeNameOf(kDiagramClass, i.type)), i.ddId);
  const qint32 other = choose(caption, QStringLiteral("Compare \"%1\" with:").arg(d->document.record().item.name), items);
  if (other < 0) return IME_OK;
  QList<ItemRecord> mine, theirs;
  for (const DiagramSymbol& symbol : d->document.symbols()) mine << symbol.record;
  Error err;
  if (!e->store().readAll(ItemFilter{kSymbolClass, 0, {}, other}, &theirs, &err)) {
    tell(caption, QStringLiteral("The diagram could not be read: %1").arg(err.message), qx::win::vbExclamation);
    return IME_OK;
  }
  Item otherItem;
  e->store().read(other, &otherItem);
  const QString nameA = d->document.record().item.name, nameB = otherItem.name;
  QList<Line> lines;
  qsizetype differences = 0;
  compareItems(mine, theirs, QStringLiteral("\"%1\"").arg(nameA), QStringLiteral("\"%1\"").arg(nameB),
               [](const Item& i) { return typeNameOf(i.itemClass, i.type); }, &lines, &differences);
  lines.prepend(Line{0, {QStringLiteral("\"%1\" against \"%2\": %3 difference(s) (Before: \"%1\", Now: \"%2\").")
                             .arg(nameA, nameB)
                             .arg(differences)}});
  engineDialogs().showComparison(caption, lines);
  return IME_OK;
}

QString compareDefinitionsOffReason(qint32) {
  const Selection s = currentSelection();
  if (s.definitionIds.isEmpty()) return QStringLiteral("Select a symbol that depicts a definition first.");
  return QString();
}

qint32 compareDefinitions(qint32) {
  const QString caption = QStringLiteral("Compare Definitions");
  const Selection s = currentSelection();
  Encyclopedia* e = ency();
  if (!e || s.definitionIds.isEmpty()) return IME_NOPERMISSION;
  ModelStore& store = e->store();
  ItemRecord a, b;
  if (!store.read(s.definitionIds.first(), &a)) return IME_DEFFINDFAILED;
  qint32 otherId = s.definitionIds.value(1);
  if (!otherId) {
    QList<Item> same;
    store.readItems(ItemFilter{kDefinitionClass, a.item.type, {}, 0}, &same);
    QList<QPair<QString, qint32>> items;
    for (const Item& i : std::as_const(same))
      if (i.ddId != a.item.ddId) items << qMakePair(i.name, i.ddId);
    if (items.isEmpty()) {
      tell(caption, QStringLiteral("The encyclopedia has no other %1 to compare with.").arg(typeNameOf(kDefinitionClass, a.item.type)));
      return IME_OK;
    }
    otherId = choose(caption, QStringLiteral("Compare \"%1\" with:").arg(a.item.name), items);
    if (otherId < 0) return IME_OK;
  }
  if (!store.read(otherId, &b)) return IME_DEFFINDFAILED;
  QList<Line> lines{Line{0, {QStringLiteral("\"%1\" against \"%2\" (Before: \"%1\", Now: \"%2\"):").arg(a.item.name, b.item.name)}}};
  QStringList names;
  for (const PropertyBag::Entry& p : a.properties.entries()) names << p.name;
  for (const PropertyBag::Entry& p : b.properties.entries())
    if (!a.properties.contains(p.name)) names << p.name;
  if (a.item.type != b.item.type)
    lines << Line{1, {QStringLiteral("Different"), QStringLiteral("Type"), QString(), typeNameOf(kDefinitionClass, a.item.type),
                      typeNameOf(kDefinitionClass, b.item.type)}};
  for (const QString& n : std::as_const(names)) {
    const QString va = a.properties.value(n), vb = b.properties.value(n);
    lines << Line{1, {va == vb ? QStringLiteral("Same") : QStringLiteral("Different"), QStringLiteral("Property"), n, va, vb}};
  }
  engineDialogs().showComparison(caption, lines);
  return IME_OK;
}

QString compareEncyclopediasOffReason(qint32) {
  Encyclopedia* e = ency();
  if (e && e->isServer()) return QStringLiteral("A server encyclopedia is compared by its workspaces (Compare Workspaces).");
  return QString();
}

qint32 compareEncyclopedias(qint32) {
  const QString caption = QStringLiteral("Compare Encyclopedias");
  Encyclopedia* e = ency();
  if (!e) return IME_NOPERMISSION;
  QString path;
  if (engineDialogs().browseEncyclopedia(&path) == EngineDialogs::Answer::Cancel || path.isEmpty()) return IME_OK;
  if (QFileInfo(path).canonicalFilePath() == QFileInfo(e->path()).canonicalFilePath()) {
    tell(caption, QStringLiteral("That is the open encyclopedia: choose another one."));
    return IME_OK;
  }
  OpenOptions options;
  options.readOnly = true;
  Error err;
  const std::unique_ptr<Encyclopedia> other = Encyclopedia::open(path, options, &err);
  if (!other) {
    tell(caption, QStringLiteral("%1 could not be opened: %2").arg(path, err.message), qx::win::vbExclamation);
    return IME_OK;
  }
  // Diagrams and definitions, matched by their types' names (the metamodels may number them
  // differently) and names.
  QList<ItemRecord> mine, theirs;
  for (const qint32 itemClass : {kDiagramClass, kDefinitionClass}) {
    if (!e->store().readAll(ItemFilter{itemClass, 0, {}, 0}, &mine, &err) ||
        !other->store().readAll(ItemFilter{itemClass, 0, {}, 0}, &theirs, &err)) {
      tell(caption, QStringLiteral("The encyclopedias could not be read: %1").arg(err.message), qx::win::vbExclamation);
      return IME_OK;
    }
  }
  const Metamodel& mmA = e->metamodel();
  const Metamodel& mmB = other->metamodel();
  QSet<const Item*> mineItems;
  for (const ItemRecord& r : std::as_const(mine)) mineItems.insert(&r.item);
  const auto typeOf = [&](const Item& i) {
    const MetaType* t = (mineItems.contains(&i) ? mmA : mmB).type(i.itemClass, i.type);
    return t ? t->name : QStringLiteral("type %1").arg(i.type);
  };
  const QString nameA = QFileInfo(e->path()).fileName(), nameB = QFileInfo(path).fileName();
  QList<Line> lines;
  qsizetype differences = 0;
  compareItems(mine, theirs, nameA, nameB, typeOf, &lines, &differences);
  lines.prepend(Line{0, {QStringLiteral("%1 against %2: %3 difference(s) among diagrams and definitions (Before: %1, Now: %2).")
                             .arg(nameA, nameB)
                             .arg(differences)}});
  engineDialogs().showComparison(caption, lines);
  return IME_OK;
}

// ---- the comparison component ------------------------------------------------------------------

namespace {
const QString kComparisonProgId = QStringLiteral("QXDiffEngine.Application");
bool installedHere = false;
}  // namespace

void ComparisonComponent::Run(const QString& arguments) {
  const QString kind = arguments.trimmed().section(u' ', 0, 0);
  const qint32 command = kind == u"2" ? 228 : kind == u"3" ? 229 : kind == u"5" ? 230 : 0;
  if (!command) return;
  EngineMenus& menus = EngineMenus::instance();
  if (!menus.isEnabled(command)) {
    const QString why = menus.disabledReason(command);
    tell(command == 228 ? QStringLiteral("Compare Diagrams")
                        : command == 229 ? QStringLiteral("Compare Definitions") : QStringLiteral("Compare Encyclopedias"),
         why.isEmpty() ? QStringLiteral("The comparison cannot run now.") : why, qx::win::vbExclamation);
    return;
  }
  menus.execute(command);
}

void installComparisonComponent() {
  if (qx::com::isRegistered(kComparisonProgId)) return;
  qx::com::registerClass<ComparisonComponent>(kComparisonProgId);
  installedHere = true;
}

void removeComparisonComponent() {
  if (!installedHere) return;
  qx::com::unregisterClass(kComparisonProgId);
  installedHere = false;
}

}  // namespace qx::engine::tools
