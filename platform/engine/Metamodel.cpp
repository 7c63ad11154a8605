/*
 * Answers queries about item types from hash indexes keyed by number or by folded name, and falls
 * back to plain scans where no index exists. Most symbol and diagram checks go through type()
 * first, so an unknown number ends in false, 0 or nullptr rather than an error. The pointers
 * handed out refer to objects the metamodel or its types own, so they must not be deleted or kept
 * beyond its life.
 */
#include "platform/engine/Metamodel.h"

#include <algorithm>

namespace qx::engine {

const MetaProperty* MetaType::property(const QString& name) const {
  const qint32 i = propertyIndex(name);
  return i < 0 ? nullptr : &properties[i];
}

qint32 MetaType::propertyIndex(const QString& name) const { return propertyIndex_.value(foldName(name), -1); }

// Slot 0 of the array stays out of reach, because classes count from 1; other numbers give a null
// string.
QString Metamodel::className(qint32 itemClass) const {
  return itemClass >= 1 && itemClass <= 3 ? classNames_[itemClass] : QString();
}

qint32 Metamodel::maxType(qint32 itemClass) const { return itemClass >= 1 && itemClass <= 3 ? maxType_[itemClass] : 0; }

const MetaType* Metamodel::type(qint32 itemClass, qint32 type) const {
  // The cast to quint32 keeps a negative type from sign-extending over the class in the upper
  // half. Class 2, type 5 gives the key 8589934597.
  return byNumber_.value((qint64(itemClass) << 32) | quint32(type), nullptr);
}

const MetaType* Metamodel::typeByName(qint32 itemClass, const QString& name) const {
  return byName_.value(QString::number(itemClass) + QLatin1Char(':') + foldName(name), nullptr);
}

QList<const MetaType*> Metamodel::types(qint32 itemClass) const {
  QList<const MetaType*> out;
  for (const auto& t : types_)
    if (t->itemClass == itemClass) out << t.get();
  std::sort(out.begin(), out.end(), [](const MetaType* a, const MetaType* b) { return a->number < b->number; });
  return out;
}

bool Metamodel::hasExplicitRelationSymbol(qint32 definitionType) const {
  // Asked once per definition type: a pass over the types, with no list made and sorted.
  for (const auto& t : types_)
    if (t->itemClass == kSymbolClass && t->represents == kRepresentsExplicit && t->definedByType == definitionType)
      return true;
  return false;
}

const MetaProperty* Metamodel::commonProperty(const QString& name) const {
  const qint32 i = commonIndex_.value(foldName(name), -1);
  return i < 0 ? nullptr : &common_[i];
}

const MetaProperty* Metamodel::property(qint32 itemClass, qint32 typeNumber, const QString& name) const {
  // The type's own property wins over a common one of the same name; an unknown type still gets
  // the common ones.
  if (const MetaType* t = type(itemClass, typeNumber))
    if (const MetaProperty* p = t->property(name)) return p;
  return commonProperty(name);
}

const MetaValueList* Metamodel::valueList(const QString& name) const {
  for (const MetaValueList& l : valueLists_)
    if (l.name.compare(name, Qt::CaseInsensitive) == 0) return &l;
  return nullptr;
}

const MetaRelationType* Metamodel::relationType(qint32 number) const {
  auto it = relations_.constFind(number);
  return it == relations_.cend() ? nullptr : &it.value();
}

qint32 Metamodel::definitionTypeOfSymbol(qint32 symbolType) const {
  const MetaType* t = type(kSymbolClass, symbolType);
  return t ? t->definedByType : 0;
}

bool Metamodel::isLineType(qint32 symbolType) const {
  const MetaType* t = type(kSymbolClass, symbolType);
  return t && t->isLine;
}

bool Metamodel::canConnect(qint32 lineType, qint32 fromType, qint32 toType) const {
  const MetaType* t = type(kSymbolClass, lineType);
  if (!t || !t->isLine) return false;
  for (const MetaConnectionRule& r : t->rules) {
    if (r.when != kWhenSymbols) continue;
    // A rule has a direction: t1 = 5, t2 = 0 allows 5 to anything, but not 7 to 5.
    if ((r.t1 == 0 || r.t1 == fromType) && (r.t2 == 0 || r.t2 == toType)) return true;
  }
  return false;
}

bool Metamodel::canConnectEnd(qint32 lineType, bool start, qint32 nodeType) const {
  const MetaType* t = type(kSymbolClass, lineType);
  if (!t || !t->isLine) return false;
  for (const MetaConnectionRule& r : t->rules) {
    if (r.when != kWhenSymbols) continue;
    const qint32 allowed = start ? r.t1 : r.t2;
    // Passing both ends singly does not prove the pair: with rules 5 to 7 and 6 to 8, start 5 and
    // end 8 pass here, yet canConnect refuses 5 to 8.
    if (allowed == 0 || allowed == nodeType) return true;
  }
  return false;
}

bool Metamodel::diagramHolds(qint32 diagramType, qint32 symbolType) const {
  const MetaType* t = type(kDiagramClass, diagramType);
  if (!t) return false;
  // On a vox diagram type the everyDiagram mark does not count, so the symbol must be in the
  // type's own list.
  if (const MetaType* s = type(kSymbolClass, symbolType); s && s->everyDiagram && !t->vox) return true;
  return std::any_of(t->symbols.cbegin(), t->symbols.cend(),
                     [&](const MetaDiagramSymbol& s) { return s.symbolType == symbolType; });
}

}  // namespace qx::engine
