// The IMF engine object: the metamodel (classes, types, properties, pages, groups, symbol
// lists, drawing defaults). Answers come from the open encyclopedia's metamodel, or from the
// program's default metamodel while none is open. Chains (keyed-by entries, reference
// types, symbols of a diagram type, test strings) are walked by handles of the session.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/MetamodelLoader.h"

namespace qx::engine {

using namespace imf;

namespace {

// The open metamodel is asked for on each call, so answers change as soon as an encyclopedia is
// opened or closed; don't keep the pointer from one engine call to the next. The result can be
// null, which is why the methods below test it before use.
const Metamodel* mm() {
  if (const Metamodel* m = metamodel()) return m;
  // The static shared_ptr loads the default metamodel on the first call that needs it and then
  // holds it, so the raw pointer returned below stays valid after this function ends.
  static std::shared_ptr<const Metamodel> fallback = MetamodelLoader::defaultMetamodel();
  return fallback.get();
}

// The strict lookup: null for a number the metamodel leaves unused, where typeAt() answers with an
// empty placeholder. Use this one when the caller needs a real type with properties, pages or
// drawing defaults.
const MetaType* typeOf(qint32 itemClass, qint32 type) {
  const Metamodel* m = mm();
  return m ? m->type(itemClass, type) : nullptr;
}

// A type number of the class's range (1 to its highest) that the metamodel leaves unused is an
// unsupported type with an empty name and nothing else: callers walk every number of the range
// (positions are type numbers). Numbers outside the range have no type.
const MetaType* typeAt(qint32 itemClass, qint32 type) {
  // A real type wins over the placeholder. If the highest type of a class is 40 and 17 is unused,
  // 17 passes the range test below and gets the placeholder, while 41 gets null.
  if (const MetaType* t = typeOf(itemClass, type)) return t;
  const Metamodel* m = mm();
  if (!m || type < 1 || type > m->maxType(itemClass)) return nullptr;
  // Built once and shared by all unused numbers of all classes, so nothing in it tells which class
  // or number was asked for. The flags are cleared by hand so that callers see a type that can't
  // be shown, created, edited or deleted; the other members keep the defaults of MetaType.
  static const MetaType unused = [] {
    MetaType t;
    t.visible = t.newable = t.editable = t.deletable = false;
    t.instantiable = t.addressable = t.nameRequired = false;
    return t;
  }();
  return &unused;
}

// A property by its number (1..count) within its type.
const MetaProperty* propertyOf(qint32 itemClass, qint32 type, qint32 number) {
  // Goes through typeOf(), so an unused type number has no properties. The type is tested before
  // its list is touched, and the range test must come before the index: number 1 reads
  // properties[0] and number count reads the last entry.
  const MetaType* t = typeOf(itemClass, type);
  if (!t || number < 1 || number > t->properties.size()) return nullptr;
  return &t->properties[number - 1];
}

// Names of the edit classes (EditClassTypes 1..9; 0 has none).
QString editClassName(qint32 editClass) {
  // The empty first entry keeps each name at the index equal to its edit class, so 3 finds the
  // attribute grid without an offset. Order matters here.
  static const char* const names[] = {"",
                                      "QXCPropertyOneOfBase",
                                      "QXCPropertyOneOfReadOnlyBase",
                                      "QXCPropertyAttributeGrid",
                                      "QXCForeignKeyGrid",
                                      "QXCPropertyColumnGrid",
                                      "QXCPKorIndexAttrsProperty",
                                      "QXCPKAndIndexListProperty",
                                      "QXCPropertyDSExp",
                                      "QXCPropertyTextAsCode"};
  // The bound 10 is the number of entries in the array above and has to change with it. Zero and
  // numbers outside the range give an empty text, not a failure.
  return editClass > 0 && editClass < 10 ? QLatin1String(names[editClass]) : QString();
}

// Describes a place in the metamodel and has the session give it a handle. The link holds class,
// type, number and index rather than a pointer, so each step of a walk looks its entry up again.
// Index counts from 0, while number is the 1-based property or page number. Callers hand out 0
// instead of a handle when a chain is empty or at its end.
qint32 chain(MetaChainLink::Kind kind, qint32 itemClass, qint32 type, qint32 number, qint32 index,
             const QString& name = {}) {
  MetaChainLink link;
  link.kind = kind;
  link.itemClass = itemClass;
  link.type = type;
  link.number = number;
  link.index = index;
  link.name = name;
  return session().chainHandle(link);
}

// Shared body of the yes/no questions about a type; the pointer to member picks which flag is
// read. As it uses typeAt(), an unused number in the range answers IME_OK, for example with 0 for
// visible, and only a number outside the range gives IME_UNKNOWNOBJECT.
qint32 typeFlag(qint32 itemClass, qint32 type, qint32& result, bool MetaType::*member) {
  const MetaType* t = typeAt(itemClass, type);
  result = t ? flag(t->*member) : 0;
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

// Like typeFlag(), but for a property found by name, with the test given as a member function. The
// variant is turned into text, so a number in it is looked up as a name, not as a property
// position. An unused type number is IME_UNKNOWNOBJECT here, since it has no properties to ask
// about.
qint32 propertyFlag(qint32 itemClass, qint32 type, const QVariant& name, qint32& result, bool (MetaProperty::*test)() const) {
  const Metamodel* m = mm();
  const MetaProperty* p = m && typeOf(itemClass, type) ? m->property(itemClass, type, name.toString()) : nullptr;
  result = p ? flag((p->*test)()) : 0;
  // The two failures are told apart: an unknown type comes first, then a known type without such a
  // property. The result is already 0 in both cases.
  if (!typeOf(itemClass, type)) return IME_UNKNOWNOBJECT;
  return p ? IME_OK : IME_DEFNOSUCHATTR;
}

// Keeps a name with a comma in one piece when the names are joined into a comma-separated list:
// Keys, Indexes becomes "Keys, Indexes" in quotes, while General stays as it is.
QString quotedIfNeeded(const QString& name) {
  return name.contains(QLatin1Char(',')) ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

// Drawing defaults of a symbol type (the same on every diagram type).
struct ItemInformation {
  // The zeros are also the answer for an unknown symbol type, because the callers copy these
  // fields out whatever the return code is.
  qint32 isArrow = 0, isHierarchyNode = 0, width = 0, height = 0, fontFlags = 0, fontHeight = 0, penStyle = 0,
         textDrawFlags = 0, styleFlags = 0, penColor = 0, fillColor = 0, fontColor = 0;
};

// The one place where both QXGetMetaItemInformation calls get their values. An unknown symbol type
// returns before info is touched, so the caller's zeros remain.
qint32 itemInformation(qint32 diagramType, qint32 symbolType, ItemInformation* info) {
  Q_UNUSED(diagramType);
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  if (!t) return IME_UNKNOWNOBJECT;
  const MetaDrawing& d = t->drawing;
  // An arrowhead at either end makes the symbol an arrow; which end has it is not passed on.
  info->isArrow = flag(d.arrowFrom || d.arrowTo);
  info->isHierarchyNode = flag(d.hierarchyNode);
  info->width = d.width;
  info->height = d.height;
  info->fontFlags = d.fontFlags;
  info->fontHeight = d.fontHeight;
  info->penStyle = d.penStyle;
  info->textDrawFlags = d.textDrawFlags;
  info->styleFlags = d.styleFlags;
  info->penColor = d.penColor;
  info->fillColor = d.fillColor;
  info->fontColor = d.fontColor;
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXGetMetaDataMaxClass(qint32& lpwClass) {
  lpwClass = mm() ? mm()->maxClass() : 0;
  return mm() ? IME_OK : kNoEncyclopedia;
}

// The result is the upper limit for callers that walk type numbers from 1. A class without types
// and a missing metamodel both give 0 with IME_BADOBJECTCLASS.
qint32 ImfEngine::impl_QXGetMetaDataMaxType(qint32 wClass, qint32& lpwType) {
  lpwType = mm() ? mm()->maxType(wClass) : 0;
  return lpwType > 0 ? IME_OK : IME_BADOBJECTCLASS;
}

// An unused number within the range succeeds with an empty name, so a loop over the range must
// look at the name, or ask QXIsTypeSupported, to skip it.
qint32 ImfEngine::impl_QXGetMinorTypeName2(qint32 wMajorType, qint32 wMinorType, QString& pbsNameRet,
                                           qint32 cbNameMax) {
  const MetaType* t = typeAt(wMajorType, wMinorType);
  setText(pbsNameRet, t ? t->name : QString(), cbNameMax);
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

// The way back from a name to its type number. Blanks around the name are dropped before the
// lookup, the diagram context has no influence, and 0 means not found.
qint32 ImfEngine::impl_QXGetTypeId2(qint32 wMajorType, const QString& bsName, qint32 wDiagContext, qint32& lpwTypeId) {
  Q_UNUSED(wDiagContext);
  const MetaType* t = mm() ? mm()->typeByName(wMajorType, bsName.trimmed()) : nullptr;
  lpwTypeId = t ? t->number : 0;
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

// Counts the same list that QXGetSupportedTypeName indexes, so valid ordinals run from 0 to this
// count less one. The return code depends on the highest type number instead.
qint32 ImfEngine::impl_QXGetCountSupportedTypes(qint32 iMajorType, qint32& lpwIsSupRet) {
  lpwIsSupRet = mm() ? qint32(mm()->types(iMajorType).size()) : 0;
  return mm() && mm()->maxType(iMajorType) > 0 ? IME_OK : IME_BADOBJECTCLASS;
}

qint32 ImfEngine::impl_QXGetSupportedTypeName(qint32 iMajorType, qint32 iTypeOrdinal, QString& pbsNameRet,
                                              qint32 cbNameRet) {
  // The ordinal is a 0-based position in the list of types, not a type number. QXGetTypeId2 turns
  // the name found here into the number other calls expect.
  const QList<const MetaType*> types = mm() ? mm()->types(iMajorType) : QList<const MetaType*>();
  const bool ok = iTypeOrdinal >= 0 && iTypeOrdinal < types.size();
  setText(pbsNameRet, ok ? types[iTypeOrdinal]->name : QString(), cbNameRet);
  return ok ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXIsTypeSupported(qint32 iMajorType, qint32 iMinorType, qint32& lpwIsSupRet) {
  // Uses typeOf() on purpose of the question: the placeholder of typeAt() would make unused
  // numbers look supported. An unknown type is an answer of 0 here, not an error.
  lpwIsSupRet = flag(typeOf(iMajorType, iMinorType) != nullptr);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetMetaDataUpdateStatus(qint32 wClass, qint32 wType, qint32& lpdwbNewable,
                                                 qint32& lpdwbEditable, qint32& lpdwbDeletable) {
  // For an unused number the placeholder gives three zeros with IME_OK; outside the range the same
  // zeros come with IME_UNKNOWNOBJECT.
  const MetaType* t = typeAt(wClass, wType);
  lpdwbNewable = flag(t && t->newable);
  lpdwbEditable = flag(t && t->editable);
  lpdwbDeletable = flag(t && t->deletable);
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXIsClassTypeReadOnly(qint32 v_lngClass, qint32 v_lngType, qint32& r_lngResult) {
  return typeFlag(v_lngClass, v_lngType, r_lngResult, &MetaType::readOnly);
}

qint32 ImfEngine::impl_QXIsClassTypeVisible(qint32 v_lngClass, qint32 v_lngType, qint32& r_lngResult) {
  return typeFlag(v_lngClass, v_lngType, r_lngResult, &MetaType::visible);
}

qint32 ImfEngine::impl_QXIsClassTypeReadOnlyInstance(qint32 iClass, qint32 iType, qint32& lpdwDefHandle,
                                                     qint32& lnglpwResult) {
  // The class and type are taken from the caller and not compared with the item behind the handle,
  // so they must be those of the open definition. The marks used below are the ones in its record,
  // which QXFreezeOrCheckOut refreshes in open handles.
  const OpenDefinition* d = definitionOf(lpdwDefHandle);
  const MetaType* t = typeOf(iClass, iType);
  // A bad handle also leaves 0 in the result, so 0 means "not read-only" only together with
  // IME_OK.
  if (!d) {
    lnglpwResult = 0;
    return IME_DEFBADHANDLE;
  }
  const QString me = ency() ? ency()->userName() : QString();
  // A check-out blocks only other users: with ADMIN as holder, the user admin may still change the
  // item, as case is ignored, and an empty holder blocks nobody. A freeze is tested without this
  // helper, so it blocks the user who set it too.
  auto others = [&](const QString& holder) { return !holder.isEmpty() && holder.compare(me, Qt::CaseInsensitive) != 0; };
  // The user's right to change the item, not how this handle was opened: a definition opened
  // without its lock to be examined is not read-only for that.
  const bool readOnly = (t && t->readOnly) || !ency()->isWorkspaceWritable() ||
                        !d->record.item.frozenBy.isEmpty() || others(d->record.item.checkedOutBy);
  lnglpwResult = flag(readOnly);
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsClassTypeNameReadOnly(qint32 v_lngClass, qint32 v_lngType, qint32& r_lngResult) {
  return typeFlag(v_lngClass, v_lngType, r_lngResult, &MetaType::nameReadOnly);
}

qint32 ImfEngine::impl_QXIsClassTypeInstantiableEx(qint32 v_lngClass, qint32 v_lngType, qint32& r_lngResult) {
  return typeFlag(v_lngClass, v_lngType, r_lngResult, &MetaType::instantiable);
}

qint32 ImfEngine::impl_QXIsClassTypePropertyReadOnly(qint32 v_lngClass, qint32 v_lngType, const QVariant& bsPropName,
                                                     qint32& r_lngResult) {
  return propertyFlag(v_lngClass, v_lngType, bsPropName, r_lngResult, &MetaProperty::isReadOnly);
}

qint32 ImfEngine::impl_QXIsClassTypePropertyVisible(qint32 v_lngClass, qint32 v_lngType, const QVariant& bsPropName,
                                                    qint32& r_lngResult) {
  return propertyFlag(v_lngClass, v_lngType, bsPropName, r_lngResult, &MetaProperty::isVisible);
}

qint32 ImfEngine::impl_QXIsThisaVOXDiagramType(qint32 v_lngMinorType, qint32& r_lngRet) {
  // The class is fixed here and only the type number comes from the caller; the definition variant
  // below does the same with kDefinitionClass.
  return typeFlag(kDiagramClass, v_lngMinorType, r_lngRet, &MetaType::vox);
}

qint32 ImfEngine::impl_QXIsThisaVOXDefinitionType(qint32 v_lngMinorType, qint32& r_lngRet) {
  return typeFlag(kDefinitionClass, v_lngMinorType, r_lngRet, &MetaType::vox);
}

qint32 ImfEngine::impl_QXIsThisaUserObjectType(qint32 v_lngMajorType, qint32 v_lngMinorType, qint32& r_lngRet) {
  return typeFlag(v_lngMajorType, v_lngMinorType, r_lngRet, &MetaType::userObject);
}

// Gives the upper limit for the property number of QXGetMetaDataProperty and
// QXGetMetaDataProperty2. An unused type has 0 properties and IME_OK, so a loop from 1 to the
// count simply does nothing.
qint32 ImfEngine::impl_QXGetMetaDataMaxPropertyCnt(qint32 wClass, qint32 wType, qint32& lpdwPropertyCnt) {
  const MetaType* t = typeAt(wClass, wType);
  lpdwPropertyCnt = t ? qint32(t->properties.size()) : 0;
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaDataProperty(qint32 wClass, qint32 wType, qint32 dwPropertyNmb,
                                             QString& lpszPropertyName, qint32 wPropertyNameMax, qint32& lpdwEditType,
                                             qint32& lpdwEditLength, qint32& lpdwKey, qint32& lpdwOfMajorType,
                                             qint32& lpdwOfMinorType, qint32& lpdwOfRelateType, qint32& lpdwOfFlags,
                                             qint32& lpdwlpKeyedBy) {
  // Every output is set whether or not the property exists, so a failed call leaves no values of
  // an earlier one in the caller's variables. Keep this when adding an output.
  const MetaProperty* p = propertyOf(wClass, wType, dwPropertyNmb);
  setText(lpszPropertyName, p ? p->name : QString(), wPropertyNameMax);
  lpdwEditType = p ? p->editType : 0;
  lpdwEditLength = p ? p->editLength : 0;
  lpdwKey = flag(p && p->key);
  lpdwOfMajorType = p ? p->ofClass : 0;
  lpdwOfMinorType = p ? p->ofType : 0;
  lpdwOfRelateType = p ? p->ofRelate : 0;
  lpdwOfFlags = p ? p->ofFlags : 0;
  // Starts the keyed-by chain at index 0; QXGetMetaDataKeyedBy reads it and hands out the
  // following handles. 0 means the property has no such entries.
  lpdwlpKeyedBy = p && !p->keyedBy.isEmpty() ? chain(MetaChainLink::KeyedBy, wClass, wType, dwPropertyNmb, 0) : 0;
  return p ? IME_OK : IME_DEFNOSUCHATTR;
}

qint32 ImfEngine::impl_QXGetMetaDataProperty2(
    qint32 wClass, qint32 wType, qint32 dwPropertyNmb, QString& pbsDefStrValue, qint32 wDefStrValueMax,
    QString& pbsHelpStr, qint32 wHelpStrMax, QString& pbsLabelStr, qint32 wLabelStrMax, QString& pbsAltLabelLong,
    qint32 wAltLabelLongMax, QString& pbsAltLabelShort, qint32 wAltLabelShortMax, QString& lpszEditClassStr,
    qint32 wEditClassStrMax, qint32& lpdwMin, qint32& lpdwMax, qint32& lpdwEditFlags, qint32& lpdwbRequired,
    qint32& lpdwHelpId, qint32& lpdwSpare, qint32& lpdwSpare1, qint32& lpdwSpare2) {
  // The second half of a property's data, with the same numbering and the same rule that outputs
  // are cleared on failure.
  const MetaProperty* p = propertyOf(wClass, wType, dwPropertyNmb);
  setText(pbsDefStrValue, p ? p->defaultValue : QString(), wDefStrValueMax);
  setText(pbsHelpStr, p ? p->help : QString(), wHelpStrMax);
  setText(pbsLabelStr, p ? p->label : QString(), wLabelStrMax);
  setText(pbsAltLabelLong, p ? p->altLong : QString(), wAltLabelLongMax);
  setText(pbsAltLabelShort, p ? p->altShort : QString(), wAltLabelShortMax);
  setText(lpszEditClassStr, p ? editClassName(p->editClass) : QString(), wEditClassStrMax);
  lpdwMin = p ? p->min : 0;
  lpdwMax = p ? p->max : 0;
  lpdwEditFlags = p ? p->editFlags : 0;
  lpdwbRequired = flag(p && p->isRequired());
  lpdwHelpId = p ? p->helpId : 0;
  // A handle to the first reference type of the property, or 0 when it has none.
  lpdwSpare = p && !p->refTypes.isEmpty() ? chain(MetaChainLink::RefType, wClass, wType, dwPropertyNmb, 0) : 0;
  // A value list belongs to the metamodel and not to one type, so its link carries only the list's
  // name and zeros. A name the metamodel doesn't know gives 0 rather than a handle that leads
  // nowhere. mm() needs no test here, because a non-null property came from it.
  lpdwSpare1 = p && !p->valueList.isEmpty() && mm()->valueList(p->valueList)
                   ? chain(MetaChainLink::ValueList, 0, 0, 0, 0, p->valueList)
                   : 0;
  lpdwSpare2 = p ? p->metaFlags : 0;
  return p ? IME_OK : IME_DEFNOSUCHATTR;
}

qint32 ImfEngine::impl_QXGetMetaDataKeyedBy(qint32 dwlpKeyedBy, QString& pbsKeyedName, qint32 wKeyedNameMax,
                                            QString& pbsFromName, qint32 wFromNameMax, qint32& lpdwbQualifiable,
                                            qint32& lpdwlpNextKeyedBy) {
  // The kind is tested before the numbers are used, since a handle of another chain, such as a
  // page test, holds numbers with another meaning. The property is then looked up afresh.
  const MetaChainLink* link = session().chainLink(dwlpKeyedBy);
  const MetaProperty* p = link && link->kind == MetaChainLink::KeyedBy
                              ? propertyOf(link->itemClass, link->type, link->number)
                              : nullptr;
  // The index is checked again at each step because the metamodel now in use need not be the one
  // the handle was made from. No test for negative values is needed: chains start at 0 and only
  // count up.
  const MetaKeyedBy* k = p && link->index < p->keyedBy.size() ? &p->keyedBy[link->index] : nullptr;
  setText(pbsKeyedName, k ? k->keyedName : QString(), wKeyedNameMax);
  setText(pbsFromName, k ? k->fromName : QString(), wFromNameMax);
  lpdwbQualifiable = flag(k && k->qualifiable);
  // With three entries, indexes 0 and 1 hand out a handle for the next one and index 2 hands out
  // 0, which ends the walk.
  lpdwlpNextKeyedBy = k && link->index + 1 < p->keyedBy.size()
                          ? chain(MetaChainLink::KeyedBy, link->itemClass, link->type, link->number, link->index + 1)
                          : 0;
  return k ? IME_OK : IME_NULLHANDLE;
}

qint32 ImfEngine::impl_QXGetAttributeProperties(qint32 wObjectClass, qint32 wObjectType, const QString& bsAttributeName,
                                                QString& pbsAttrDescArea, qint32 cbRet) {
  const MetaProperty* p = mm() && typeOf(wObjectClass, wObjectType)
                              ? mm()->property(wObjectClass, wObjectType, bsAttributeName)
                              : nullptr;
  // The help text is preferred and the label stands in when it is empty. A property with neither
  // still returns IME_OK with an empty text.
  setText(pbsAttrDescArea, p ? (p->help.isEmpty() ? p->label : p->help) : QString(), cbRet);
  return p ? IME_OK : IME_DEFNOSUCHATTR;
}

qint32 ImfEngine::impl_QXGetMetaDataSymbolsList(qint32 wDiagramType, qint32& lphItemHandleRet) {
  const MetaType* t = typeAt(kDiagramClass, wDiagramType);
  // A diagram type without symbols is no error: the handle is 0 and the code IME_OK, so callers
  // must test the handle before walking on.
  lphItemHandleRet = t && !t->symbols.isEmpty() ? chain(MetaChainLink::DiagramSymbol, kDiagramClass, wDiagramType, 0, 0) : 0;
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaDataNextSymbol(qint32 hItemHandle, qint32& lpwMinorTypeRet, QString& pbsMinorNameRet,
                                               qint32 cbNameMax, qint32& lphNextItemHandleRet) {
  const MetaChainLink* link = session().chainLink(hItemHandle);
  // Only the diagram type is taken from the link, as the class of this chain is fixed.
  const MetaType* dgm = link && link->kind == MetaChainLink::DiagramSymbol ? typeOf(kDiagramClass, link->type) : nullptr;
  const MetaDiagramSymbol* s = dgm && link->index < dgm->symbols.size() ? &dgm->symbols[link->index] : nullptr;
  // The entry and its symbol type are looked up separately. If the metamodel lacks that type, the
  // number is still returned, with an empty name and IME_OK, and the walk goes on.
  const MetaType* symbol = s ? typeOf(kSymbolClass, s->symbolType) : nullptr;
  lpwMinorTypeRet = s ? s->symbolType : 0;
  setText(pbsMinorNameRet, symbol ? symbol->name : QString(), cbNameMax);
  lphNextItemHandleRet = s && link->index + 1 < dgm->symbols.size()
                             ? chain(MetaChainLink::DiagramSymbol, kDiagramClass, link->type, 0, link->index + 1)
                             : 0;
  return s ? IME_OK : IME_NULLHANDLE;
}

qint32 ImfEngine::impl_QXGetMetaDataSymbolDefinitionType(qint32 v_lngSymbolType, qint32& r_lngDefinitionType) {
  r_lngDefinitionType = mm() ? mm()->definitionTypeOfSymbol(v_lngSymbolType) : 0;
  // The code tells only whether the symbol number lies in the range of its class; it says nothing
  // about the definition type found above.
  return typeAt(kSymbolClass, v_lngSymbolType) ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaDataMaxPages(qint32 wClass, qint32 wType, qint32& lpdwPageCnt) {
  const MetaType* t = typeAt(wClass, wType);
  lpdwPageCnt = t ? qint32(t->pages.size()) : 0;
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaDataMaxGroups(qint32 wClass, qint32 wType, qint32& lpdwGroupCnt) {
  const MetaType* t = typeAt(wClass, wType);
  lpdwGroupCnt = t ? qint32(t->groups.size()) : 0;
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaDataPage(qint32 wClass, qint32 wType, qint32 dwPageNmb, QString& pbsPageName,
                                         qint32 wPageNameMax, QString& pbsPageLabel, qint32 wPageLabelMax,
                                         QString& pbsTestProc, qint32 wTestProcMax, QString& pbsTestProperty,
                                         qint32 wTestPropertyMax, qint32& lpdwTestString,
                                         qint32& lnglpwStartsChapter, qint32& lnglpwStartIndex, qint32& lpdwHelpId,
                                         qint32& lpdwPageFlags, qint32& lnglpwCols, qint32& lnglpwDlgAlign,
                                         qint32& lnglpwLayoutBits) {
  const MetaType* t = typeOf(wClass, wType);
  // Pages are numbered from 1, as properties are, so page 1 is pages[0]. A wrong page number gives
  // the same IME_UNKNOWNOBJECT as an unknown type.
  const MetaPage* page = t && dwPageNmb >= 1 && dwPageNmb <= t->pages.size() ? &t->pages[dwPageNmb - 1] : nullptr;
  setText(pbsPageName, page ? page->name : QString(), wPageNameMax);
  setText(pbsPageLabel, page ? page->label : QString(), wPageLabelMax);
  setText(pbsTestProc, page ? page->testProc : QString(), wTestProcMax);
  setText(pbsTestProperty, page ? page->testProperty : QString(), wTestPropertyMax);
  // In this chain the link's number is the page and its index the test string within that page,
  // starting at 0.
  lpdwTestString = page && !page->testStrings.isEmpty() ? chain(MetaChainLink::PageTest, wClass, wType, dwPageNmb, 0) : 0;
  lnglpwStartsChapter = flag(page && page->startsChapter);
  lnglpwStartIndex = page ? page->startIndex : 0;
  lpdwHelpId = page ? page->helpId : 0;
  lpdwPageFlags = page ? page->flags : 0;
  lnglpwCols = page ? page->columns : 0;
  lnglpwDlgAlign = page ? page->align : 0;
  lnglpwLayoutBits = page ? page->layout : 0;
  return page ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaDataPageTestString(qint32 wTestString, qint32& lpdwNextTestString,
                                                   QString& pbsTestString, qint32 wTestStringMax) {
  const MetaChainLink* link = session().chainLink(wTestString);
  const MetaType* t = link && link->kind == MetaChainLink::PageTest ? typeOf(link->itemClass, link->type) : nullptr;
  // Type, page and string are checked in turn, each step relying on the one before. A handle that
  // fails at any of them gives an empty text, no next handle and IME_NULLHANDLE.
  const MetaPage* page = t && link->number >= 1 && link->number <= t->pages.size() ? &t->pages[link->number - 1] : nullptr;
  const bool ok = page && link->index < page->testStrings.size();
  setText(pbsTestString, ok ? page->testStrings[link->index] : QString(), wTestStringMax);
  lpdwNextTestString = ok && link->index + 1 < page->testStrings.size()
                           ? chain(MetaChainLink::PageTest, link->itemClass, link->type, link->number, link->index + 1)
                           : 0;
  return ok ? IME_OK : IME_NULLHANDLE;
}

qint32 ImfEngine::impl_QXGetMetaDataGroup(qint32 wClass, qint32 wType, qint32 dwGroupNmb, QString& pbsGroupName,
                                          qint32 wGroupNameMax, QString& pbsGroupLabel, qint32 wGroupLabelMax,
                                          qint32& lnglpwStartIndex, qint32& lnglpwEndIndex, qint32& lnglpwCols,
                                          qint32& lnglpwDlgAlign, qint32& lnglpwLayoutBits) {
  const MetaType* t = typeOf(wClass, wType);
  // Same 1-based numbering as the pages; QXGetMetaDataMaxGroups gives the highest valid number.
  const MetaGroup* g = t && dwGroupNmb >= 1 && dwGroupNmb <= t->groups.size() ? &t->groups[dwGroupNmb - 1] : nullptr;
  setText(pbsGroupName, g ? g->name : QString(), wGroupNameMax);
  setText(pbsGroupLabel, g ? g->label : QString(), wGroupLabelMax);
  lnglpwStartIndex = g ? g->startIndex : 0;
  lnglpwEndIndex = g ? g->endIndex : 0;
  lnglpwCols = g ? g->columns : 0;
  lnglpwDlgAlign = g ? g->align : 0;
  lnglpwLayoutBits = g ? g->layout : 0;
  return g ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetChaptersNewOrderValue(qint32 dwClass, qint32 dwType, QString& bsFormatedValue,
                                                  qint32 cbRet) {
  const MetaType* t = typeAt(dwClass, dwType);
  QStringList names;
  if (t)
    for (const QString& c : t->chapters) names << quotedIfNeeded(c);
  // Chapters keep the order of the metamodel. Two chapters, General and one named Keys, Indexes,
  // give: General, "Keys, Indexes". A type without chapters gives an empty text with IME_OK.
  setText(bsFormatedValue, names.join(QStringLiteral(", ")), cbRet);
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetImageFileNames(qint32 iMajorType, qint32 iMinorType, QString& pbsDiagramFileNameRet,
                                           qint32 iDiagramFileNameMax, QString& pbsMenuFileNameRet,
                                           qint32 iMenuFileNameMax) {
  const MetaType* t = typeAt(iMajorType, iMinorType);
  setText(pbsDiagramFileNameRet, t ? t->imageDiagram : QString(), iDiagramFileNameMax);
  setText(pbsMenuFileNameRet, t ? t->imageMenu : QString(), iMenuFileNameMax);
  return t ? IME_OK : IME_UNKNOWNOBJECT;
}

qint32 ImfEngine::impl_QXGetMetaItemInformation(qint32 iDiagramMinorType, qint32 iSymbolMinorType, qint32& lpIsArrow,
                                                qint32& lpIsHierarchyNode, qint32& lpWidth, qint32& lpHeight,
                                                qint32& lpFontFlags, qint32& lplFontHeight, qint32& lpPenStyle,
                                                qint32& lpTextDrawFlags, qint32& lpStyleFlags, qint32& lpPenColor,
                                                qint32& lpFillColor, qint32& lpFontColor) {
  ItemInformation i;
  // The code is kept and returned after the copying, so that an unknown symbol type still sets all
  // outputs, to 0.
  const qint32 rc = itemInformation(iDiagramMinorType, iSymbolMinorType, &i);
  lpIsArrow = i.isArrow;
  lpIsHierarchyNode = i.isHierarchyNode;
  lpWidth = i.width;
  lpHeight = i.height;
  lpFontFlags = i.fontFlags;
  lplFontHeight = i.fontHeight;
  lpPenStyle = i.penStyle;
  lpTextDrawFlags = i.textDrawFlags;
  lpStyleFlags = i.styleFlags;
  lpPenColor = i.penColor;
  lpFillColor = i.fillColor;
  lpFontColor = i.fontColor;
  return rc;
}

qint32 ImfEngine::impl_QXGetMetaItemInformation2(
    qint32 iDiagramMinorType, qint32 iSymbolMinorType, qint32& lpIsArrow, qint32& lpIsHierarchyNode, qint32& lpWidth,
    qint32& lpHeight, qint32& lpFontFlags_ForName, qint32& lplFontHeight_ForName, qint32& lpFontFlags_ForGC,
    qint32& lplFontHeight_ForGC, qint32& lpFontFlags_ForOther, qint32& lplFontHeight_ForOther, qint32& lpPenStyle,
    qint32& lpTextDrawFlags, qint32& lpStyleFlags, qint32& lpPenColor, qint32& lpFillColor,
    qint32& lpFontColor_ForName, qint32& lpFontColor_ForGC, qint32& lpFontColor_ForOther) {
  ItemInformation i;
  // Same source as QXGetMetaItemInformation, so a change to the drawing defaults shows up in both
  // calls alike.
  const qint32 rc = itemInformation(iDiagramMinorType, iSymbolMinorType, &i);
  lpIsArrow = i.isArrow;
  lpIsHierarchyNode = i.isHierarchyNode;
  lpWidth = i.width;
  lpHeight = i.height;
  // One font for every text part of a symbol type.
  lpFontFlags_ForName = lpFontFlags_ForGC = lpFontFlags_ForOther = i.fontFlags;
  lplFontHeight_ForName = lplFontHeight_ForGC = lplFontHeight_ForOther = i.fontHeight;
  lpPenStyle = i.penStyle;
  lpTextDrawFlags = i.textDrawFlags;
  lpStyleFlags = i.styleFlags;
  lpPenColor = i.penColor;
  lpFillColor = i.fillColor;
  // The single font colour goes to the name, GC and other outputs alike, as the flags and height
  // do above.
  lpFontColor_ForName = lpFontColor_ForGC = lpFontColor_ForOther = i.fontColor;
  return rc;
}

}  // namespace qx::engine
