// The services engine: the metamodel's connection rules of line symbol types, the draw
// commands of diagram types, the mode texts of types and properties, the embedded symbol
// types of diagram types, the property details the IMF metadata calls leave out, the size of
// a type's property dialog and the values of the metamodel's value lists.
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/MetamodelLoader.h"

namespace qx::engine {

using namespace services;

qint16 ServicesEngine::impl_ValidConnections(qint16 lineSymType, qint16 ruleIndex, qint32& t1, qint32& t2, qint32& t3,
                                             qint32& when) {
  static std::shared_ptr<const Metamodel> fallback = MetamodelLoader::defaultMetamodel();
  const Metamodel* mm = metamodel() ? metamodel() : fallback.get();
  const MetaType* t = mm ? mm->type(kSymbolClass, lineSymType) : nullptr;
  if (!t || ruleIndex < 0 || ruleIndex >= t->rules.size()) return 1;  // no more rules
  const MetaConnectionRule& r = t->rules[ruleIndex];
  t1 = r.t1;
  t2 = r.t2;
  t3 = r.t3;
  when = r.when;
  return 0;
}

// The diagram-type XML of a diagram type (the text kept with its draw menu); rc
// IME_INVALIDVALUE and "" for a number that names no diagram type.
qint32 ServicesEngine::impl_GetDrawMenuXML(qint32 diagType, QString& text, qint32& rc) {
  text = EngineMenus::instance().diagramTypeXml(diagType);
  rc = text.isEmpty() ? IME_INVALIDVALUE : IME_OK;
  return rc;
}

namespace {

const MetaType* metaType(qint32 itemClass, qint32 type) {
  const Metamodel* mm = metamodel();
  return mm ? mm->type(itemClass, type) : nullptr;
}

// A property by its number (1..count) within its type, as the IMF metadata calls count them.
const MetaProperty* metaProperty(qint32 itemClass, qint32 type, qint32 propNo) {
  const MetaType* t = metaType(itemClass, type);
  if (!t || propNo < 1 || propNo > t->properties.size()) return nullptr;
  return &t->properties[propNo - 1];
}

// Where the walk of GetEmbeddedSymbolType stands: the diagram type and the next index into
// its symbols.
struct EmbeddedWalk {
  qint32 diagramType = 0;
  qint32 next = 0;
};
EmbeddedWalk& embeddedWalk() {
  static EmbeddedWalk walk;
  return walk;
}

}  // namespace

// The mode text and number of a type (propNo -1) or of one of its properties. An unknown
// type or property answers "" and 0 with IME_UNKNOWNOBJECT (callers ignore the code).
qint32 ServicesEngine::impl_GetModeText(qint32 itemClass, qint32 type, qint32 propNo, QString& text, qint32 max,
                                        qint32& modeNumber) {
  const MetaType* t = metaType(itemClass, type);
  const MetaProperty* p = propNo == -1 ? nullptr : metaProperty(itemClass, type, propNo);
  const bool found = propNo == -1 ? t != nullptr : p != nullptr;
  setText(text, !found ? QString() : p ? p->mode : t->mode, max);
  modeNumber = !found ? 0 : p ? p->modeNumber : t->modeNumber;
  return found ? IME_OK : IME_UNKNOWNOBJECT;
}

// One embedded symbol type of a diagram type per call: first = 1 starts the walk again (for
// this diagram type), 0 goes on; 0 after the last one and for a type without any.
qint32 ServicesEngine::impl_GetEmbeddedSymbolType(qint32 diagType, qint32 first, qint32& symType) {
  EmbeddedWalk& walk = embeddedWalk();
  if (first != 0 || walk.diagramType != diagType) walk = {diagType, 0};
  symType = 0;
  const MetaType* t = metaType(kDiagramClass, diagType);
  if (!t) return IME_UNKNOWNOBJECT;
  while (walk.next < t->symbols.size()) {
    const MetaDiagramSymbol& s = t->symbols[walk.next++];
    if (s.embedded) {
      symType = s.symbolType;
      break;
    }
  }
  return IME_OK;
}

// What a property is beyond the IMF metadata record: GUID keying, the definition type it is
// inherited from, its roles at the ends of a relation, its texts and float digits. An unknown
// property answers zeros and empty texts with IME_UNKNOWNOBJECT.
qint32 ServicesEngine::impl_GetPropertyDetails(qint32 itemClass, qint32 type, qint32 propNo, qint32& asGUID,
                                               qint32& inheritedFromType, qint32& fromDef, qint32& toDef,
                                               qint32& fromTag, qint32& toTag, QString& legend, QString& mirrors,
                                               QString& where, QString& referencedIn, qint32& floatInt,
                                               qint32& floatDec) {
  const MetaProperty* p = metaProperty(itemClass, type, propNo);
  asGUID = flag(p && p->asGuid);
  inheritedFromType = p ? p->inheritedFromType : 0;
  fromDef = flag(p && p->fromDef);
  toDef = flag(p && p->toDef);
  fromTag = flag(p && p->fromTag);
  toTag = flag(p && p->toTag);
  setText(legend, p ? p->legend : QString(), 255);
  setText(mirrors, p ? p->mirrors : QString(), 128);
  setText(where, p ? p->where : QString(), 32768);
  setText(referencedIn, p ? p->referencedIn : QString(), 127);
  floatInt = p ? p->floatInt : 0;
  floatDec = p ? p->floatDec : 0;
  return p ? IME_OK : IME_UNKNOWNOBJECT;
}

// The type whose items complete an item of this type (the metamodel's referor): its class
// and type with IME_OK; zeros and IME_UNKNOWNOBJECT for a type without one and for an
// unknown type.
qint32 ServicesEngine::impl_GetCompleteReferor(qint32 itemClass, qint32 type, qint32& refClass, qint32& refType,
                                               qint32& rc) {
  const MetaType* t = metaType(itemClass, type);
  const bool has = t && t->referorClass != 0;
  refClass = has ? t->referorClass : 0;
  refType = has ? t->referorType : 0;
  return rc = has ? IME_OK : IME_UNKNOWNOBJECT;
}

// The number of controls of a type's property dialog: one past the highest control index its
// properties, pages and groups reach; 0 for an unknown type.
qint32 ServicesEngine::impl_GetControlCount(qint32 itemClass, qint32 type) {
  const MetaType* t = metaType(itemClass, type);
  if (!t) return 0;
  qint32 count = 0;
  for (const MetaProperty& p : t->properties) count = qMax(count, p.controlIndex + 1);
  for (const MetaPage& p : t->pages) count = qMax(count, p.endIndex + 1);
  for (const MetaGroup& g : t->groups) count = qMax(count, g.endIndex + 1);
  return count;
}

namespace {

// The value list behind a list handle (from QXGetMetaDataProperty2) or a value handle (from
// GetValueListHeader); nullptr for any other handle.
const MetaValueList* valueListOf(qint32 handle, MetaChainLink::Kind kind) {
  const MetaChainLink* link = session().chainLink(handle);
  const Metamodel* mm = metamodel();
  return link && mm && link->kind == kind ? mm->valueList(link->name) : nullptr;
}

// Value i0 (from 0) of the list behind a value handle, or nullptr.
const MetaValueItem* valueItem(qint32 valueHandle, qint32 i0) {
  const MetaValueList* list = valueListOf(valueHandle, MetaChainLink::ValueItems);
  return list && i0 >= 0 && i0 < list->items.size() ? &list->items[i0] : nullptr;
}

constexpr qint32 kValueTextSize = 32768;
constexpr qint32 kImageTextSize = 500;

// One text of a value, cut to the caller's size; an index outside the list answers
// IME_INVALIDVALUE and leaves the text alone.
qint32 valueText(qint32 valueHandle, qint32 i0, QString MetaValueItem::*field, qint32 size, QString& text,
                 qint32& rc) {
  const MetaValueItem* item = valueItem(valueHandle, i0);
  if (!item) return rc = IME_INVALIDVALUE;
  setText(text, item->*field, size);
  return rc = IME_OK;
}

}  // namespace

// A value list's name, its number of values and the handle its values are read with.
qint32 ServicesEngine::impl_GetValueListHeader(qint32 listHandle, QString& name, qint32& count, qint32& valueHandle,
                                               qint32& rc) {
  const MetaValueList* list = valueListOf(listHandle, MetaChainLink::ValueList);
  if (!list) {
    count = 0;
    valueHandle = 0;
    return rc = IME_NULLHANDLE;
  }
  setText(name, list->name, kValueTextSize);
  count = qint32(list->items.size());
  MetaChainLink values;
  values.kind = MetaChainLink::ValueItems;
  values.name = list->name;
  valueHandle = session().chainHandle(values);
  return rc = IME_OK;
}

qint32 ServicesEngine::impl_GetValueListItemText(qint32 valueHandle, qint32 i0, QString& text, qint32& rc) {
  return valueText(valueHandle, i0, &MetaValueItem::text, kValueTextSize, text, rc);
}

qint32 ServicesEngine::impl_GetValueListItemMode(qint32 valueHandle, qint32 i0, QString& text, qint32& rc) {
  return valueText(valueHandle, i0, &MetaValueItem::mode, kValueTextSize, text, rc);
}

// A value without a fill colour leaves the caller's number as it was.
qint32 ServicesEngine::impl_GetValueListItemFillColor(qint32 valueHandle, qint32 i0, qint32& colour, qint32& rc) {
  const MetaValueItem* item = valueItem(valueHandle, i0);
  if (!item) return rc = IME_INVALIDVALUE;
  if (item->fillColor != -1) colour = item->fillColor;
  return rc = IME_OK;
}

qint32 ServicesEngine::impl_GetValueListItemDiagramImage(qint32 valueHandle, qint32 i0, QString& text, qint32& rc) {
  return valueText(valueHandle, i0, &MetaValueItem::diagramImage, kImageTextSize, text, rc);
}

qint32 ServicesEngine::impl_GetValueListItemMenuImage(qint32 valueHandle, qint32 i0, QString& text, qint32& rc) {
  return valueText(valueHandle, i0, &MetaValueItem::menuImage, kImageTextSize, text, rc);
}

}  // namespace qx::engine
