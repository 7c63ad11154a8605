// The checks of qxdesign on items selected in a browser: Verify (what an item must hold) and
// Assert relations (the relations a diagram's lines imply, written into their definitions).
// Each lists what it found in an output window of the shell.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/ModelChecks.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/PropertyText.h"

#include <QStringList>

using namespace qx::engine;
using namespace qx::engine::imf;

namespace {

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

QList<int32_t> idsOf(const int32_t* ids) {
  QList<int32_t> list;
  for (const int32_t* id = ids; id && *id; ++id) list << *id;
  return list;
}

QString typeName(const Metamodel& mm, qint32 itemClass, qint32 type) {
  const MetaType* t = mm.type(itemClass, type);
  return t ? t->name : QStringLiteral("type %1").arg(type);
}

// "Entity "Customer" (1234)"
QString described(const Metamodel& mm, const Item& item) {
  return QStringLiteral("%1 \"%2\" (%3)").arg(typeName(mm, item.itemClass, item.type), item.name).arg(item.ddId);
}

// The report in an output window of the shell: a heading line, then one line per finding.
void report(const QString& caption, const QString& heading, const QStringList& lines) {
  QString text = heading + QLatin1Char('\n');
  for (const QString& line : lines) text += QStringLiteral("  ") + line + QLatin1Char('\n');
  state().callHost(QStringLiteral("ShowOutputWindow"), {caption, text});
}

// The definition a symbol depicts, 0 for none.
qint32 definitionOf(ModelStore& store, qint32 symbol) {
  const QList<qint32> ids = store.related(kRelDefinedBy, symbol);
  return ids.isEmpty() ? 0 : ids.first();
}

// Makes the property of `holder` name `target` (added to a list, or set); true when written,
// with what was written in *written. Nothing when it names it already.
bool assertReference(Encyclopedia& e, qint32 holder, const QString& propertyName, qint32 target, QString* written,
                     QStringList* failures) {
  ModelStore& store = e.store();
  const Metamodel& mm = e.metamodel();
  ItemRecord rec;
  Item targetItem;
  if (!holder || !target || !store.read(holder, &rec) || !store.read(target, &targetItem)) return false;
  const MetaProperty* p = mm.property(rec.item.itemClass, rec.item.type, propertyName);
  if (!p || !isRelational(*p)) return false;
  QString value;
  store.propertyValue(rec, p->name, &value);
  for (const PropertyReference& r : propertyReferences(e, *p, value))
    if (r.ddId == target) return false;
  const bool list = p->editTypeName.endsWith(QLatin1String("ListOf"), Qt::CaseInsensitive);
  const QString kept = value.trimmed();
  rec.properties.set(p->name, list && !kept.isEmpty() ? kept + QStringLiteral(", ") + targetItem.name : targetItem.name);
  Error err;
  if (!store.save(rec, &err)) {
    *failures << QStringLiteral("%1: \"%2\" could not be written: %3").arg(described(mm, rec.item), p->name, err.message);
    return false;
  }
  *written = QStringLiteral("%1: \"%2\" now names %3.").arg(described(mm, rec.item), p->name, described(mm, targetItem));
  return true;
}

// The relations one line implies: an implicit line's definition rules (the definition at its
// start names the one at its end in the rule's property); an explicit line's definition names
// the definitions at its ends in its from and to properties.
void assertLine(Encyclopedia& e, const Item& line, QStringList* written, QStringList* failures) {
  ModelStore& store = e.store();
  const Metamodel& mm = e.metamodel();
  const MetaType* lt = mm.type(kSymbolClass, line.type);
  if (!lt || !lt->isLine) return;
  const QList<qint32> starts = store.related(kRelStartAt, line.ddId);
  const QList<qint32> ends = store.related(kRelEndAt, line.ddId);
  if (starts.isEmpty() || ends.isEmpty()) return;
  const qint32 from = definitionOf(store, starts.first());
  const qint32 to = definitionOf(store, ends.first());
  if (!from || !to) return;
  QString text;
  for (const MetaImplicitRelation& rule : lt->implicitRelations) {
    Item fromItem;
    if (!store.read(from, &fromItem) || fromItem.type != rule.definitionType) continue;
    if (assertReference(e, from, rule.propertyName, to, &text, failures)) *written << text;
  }
  const qint32 own = lt->represents == kRepresentsExplicit ? definitionOf(store, line.ddId) : 0;
  Item ownItem;
  const MetaType* dt = own && store.read(own, &ownItem) ? mm.type(kDefinitionClass, ownItem.type) : nullptr;
  if (!dt) return;
  for (const MetaProperty& p : dt->properties) {
    if (p.fromDef && assertReference(e, own, p.name, from, &text, failures)) *written << text;
    if (p.toDef && assertReference(e, own, p.name, to, &text, failures)) *written << text;
  }
}

}  // namespace

int16_t VerifyEncySelectedItems(int16_t mode, const int32_t* ids) {
  Q_UNUSED(mode);  // both modes check the same
  Encyclopedia* e = ency();
  if (!ids || !e) return kFalse;
  QStringList problems;
  const QList<int32_t> list = idsOf(ids);
  for (const ModelFinding& f : checkItems(*e, list)) problems << f.text;
  const QString heading =
      problems.isEmpty()
          ? QStringLiteral("Verify: %1 item(s) checked, nothing to report.").arg(list.size())
          : QStringLiteral("Verify: %1 item(s) checked, %2 problem(s) found:").arg(list.size()).arg(problems.size());
  report(QStringLiteral("Verify"), heading, problems);
  return problems.isEmpty() ? kTrue : kFalse;
}

int16_t AssertRelsForSelectedItems(const int32_t* ids) {
  Encyclopedia* e = ency();
  if (!ids || !e) return kFalse;
  ModelStore& store = e->store();
  QStringList written, failures, missing;
  for (const int32_t id : idsOf(ids)) {
    Item item;
    if (!store.read(id, &item)) {
      missing << QStringLiteral("Item %1 does not exist.").arg(id);
      continue;
    }
    QList<qint32> lines;
    if (item.itemClass == kDiagramClass) lines = store.symbolsOf(id);
    else if (item.itemClass == kSymbolClass) lines << id;
    for (const qint32 lineId : lines) {
      Item line;
      if (store.read(lineId, &line)) assertLine(*e, line, &written, &failures);
    }
  }
  const QString heading = QStringLiteral("Assert relations: %1 relation(s) written.").arg(written.size());
  report(QStringLiteral("Assert Relations"), heading, missing + written + failures);
  return missing.isEmpty() && failures.isEmpty() ? kTrue : kFalse;
}
