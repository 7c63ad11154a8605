// IMF members: the properties (attributes) of symbols, read and written as the text the
// shell sends; the formatted forms keep the same text. A property the symbol's type lacks and
// that is not stored answers IME_DEFNOSUCHATTR (read as empty by the callers).
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"

namespace qx::engine {

using namespace diagramarea;

namespace {

// The definition comes in at two places with different strictness. If the symbol does not know the
// property, the definition must supply it and its error is the answer; if the symbol knows it but
// holds an empty text, the definition is only a try and the answer stays IME_OK.
qint32 symbolGetAttribute(qint32 h, qint32 symbol, const QString& name, QString& value, qint32 max, bool orDefinition) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  ModelStore* st = store();
  if (!st) return IME_ENCYOPENFAILED;
  QString text;
  Error e;
  if (!st->propertyValue(s->record, name, &text, &e)) {
    // Only NoSuchProperty leads on to the definition; another error on the symbol is reported as
    // it is, even when a definition could have answered.
    if (!orDefinition || !s->definitionId || e.code != ErrorCode::NoSuchProperty) return symbolResult(e);
    ItemRecord definition;
    // Cleared so that the symbol's NoSuchProperty is not taken for an error of the reads that
    // follow.
    e = Error();
    if (!st->read(s->definitionId, &definition, &e) || !st->propertyValue(definition, name, &text, &e)) return symbolResult(e);
  } else if (orDefinition && text.isEmpty() && s->definitionId) {
    // Unset on the symbol: the definition's value shows through.
    ItemRecord definition;
    QString fromDefinition;
    // No error is collected here: a definition that is gone or lacks the property just leaves the
    // empty text.
    if (st->read(s->definitionId, &definition) && st->propertyValue(definition, name, &fromDefinition)) text = fromDefinition;
  }
  // Reached on success only, so the caller's value is left as it was on each error exit.
  putText(value, text, max);
  return IME_OK;
}

// Measures by doing the real read with no practical limit, so the length agrees with what the
// matching read finds, definition fallback included. It counts UTF-16 units, as QString does, and
// is 0 on failure.
qint32 attributeLength(qint32 h, qint32 symbol, const QString& name, qint32& length, bool orDefinition) {
  QString value;
  const qint32 rc = symbolGetAttribute(h, symbol, name, value, INT32_MAX, orDefinition);
  length = rc == IME_OK ? qint32(value.size()) : 0;
  return rc;
}

}  // namespace

qint32 diagramarea::symbolSetAttribute(qint32 h, qint32 symbol, const QString& name, const QString& value) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  // A blank name is turned away before DiagramOps is called, so no change is begun for it.
  if (name.trimmed().isEmpty()) return IME_INVALIDVALUE;
  Error e;
  // The edit is made on the symbol that DiagramOps hands to the callback, not on s, which serves
  // only to check the handle. The callback captures by reference and so must run before this
  // function returns.
  const bool ok = DiagramOps::change(
      h, symbol,
      [&](DiagramSymbol& x, Error* err) {
        ModelStore& store = EngineState::instance().encyclopedia()->store();
        // The name lives in the item and not in the property bag, so it is written apart, in
        // whatever case it is spelled, and must first pass the name rules of the symbol's type.
        if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
          if (!store.checkNameShape(kSymbolClass, x.type(), value, err)) return false;
          x.record.item.name = value;
          return true;
        }
        if (ModelStore::isItemProperty(name)) return fail(err, ErrorCode::NotPermitted, QStringLiteral("%1 cannot be written.").arg(name));
        // Only a property the metamodel knows for this type has its value checked; an unknown one
        // is stored as given, and nextAttribute later reports it without a MetaProperty.
        if (const MetaProperty* p = store.metamodel().property(kSymbolClass, x.type(), name); p && !store.checkValue(*p, value, err))
          return false;
        x.record.properties.set(name, value);
        return true;
      },
      &e);
  return ok ? IME_OK : symbolResult(e, IME_DEFSETATTRFAILED);
}

namespace {

// The stored property after prevName ("" for the first), in the order they were first set.
qint32 nextAttribute(qint32 h, qint32 symbol, const QString& prevName, QString& name, qint32 nameMax, QString& value,
                     qint32 valueMax, bool knownOnly, const MetaProperty** property) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  const Metamodel* mm = metamodel();
  if (!mm) return IME_ENCYOPENFAILED;
  const PropertyBag& bag = s->record.properties;
  // The index of a missing name is -1, so after adding 1 a start of 0 with a name given means "not
  // found". In a bag A, B, C the name B gives 2 and so C; an unknown X gives 0 and is refused,
  // since starting over would keep a caller's loop running for ever. A name deleted during a walk
  // can therefore not be used to go on.
  qsizetype i = prevName.isEmpty() ? 0 : bag.indexOf(prevName) + 1;
  if (!prevName.isEmpty() && i == 0) return IME_DEFNOSUCHATTR;
  for (; i < bag.size(); ++i) {
    const MetaProperty* p = mm->property(kSymbolClass, s->type(), bag.at(i).name);
    // Skipped ones do not end the walk: the search goes on to the next stored property the type
    // knows.
    if (knownOnly && !p) continue;
    putText(name, bag.at(i).name, nameMax);
    putText(value, bag.at(i).value, valueMax);
    // May be set to null on success, when knownOnly is off and the type lacks the property.
    if (property) *property = p;
    return IME_OK;
  }
  // The end of the list gives the same code as an unknown previous name, so callers cannot tell
  // the two apart.
  return IME_DEFNOSUCHATTR;
}

}  // namespace

qint32 ImfEngine::impl_QXGetSymAttribute(qint32& h, qint32& s, const QString& bsAttribName, QString& pbsAttribValue, qint32 wValueMax) {
  return symbolGetAttribute(h, s, bsAttribName, pbsAttribValue, wValueMax, false);
}
qint32 ImfEngine::impl_QXGetSymAttributeDGX(qint32& h, qint32& s, const QString& bsAttribName, QString& pbsAttribValue,
                                            qint32 wValueMax) {
  return symbolGetAttribute(h, s, bsAttribName, pbsAttribValue, wValueMax, false);
}
qint32 ImfEngine::impl_QXSetSymAttribute(qint32& h, qint32& s, const QString& bsAttribName, const QString& bsAttribValue) {
  return symbolSetAttribute(h, s, bsAttribName, bsAttribValue);
}
qint32 ImfEngine::impl_QXSetSymAttributeDGX(qint32& h, qint32& s, const QString& bsAttribName, const QString& bsAttribValue) {
  return symbolSetAttribute(h, s, bsAttribName, bsAttribValue);
}
qint32 ImfEngine::impl_QXGetSymAttributeLength(qint32& h, qint32& s, const QString& bsAttribName, qint32& lpwAttribLenRet) {
  return attributeLength(h, s, bsAttribName, lpwAttribLenRet, false);
}

qint32 ImfEngine::impl_QXDeleteSymAttribute(qint32& h, qint32& symbol, const QString& bsAttribName) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  // Tested outside the change, so a missing property gets its own answer and no change is begun.
  if (!s->record.properties.contains(bsAttribName)) return IME_DEFNOSUCHATTR;
  Error e;
  // The comma drops the result of remove and returns true, which tells DiagramOps that the edit
  // succeeded.
  return DiagramOps::change(h, symbol, [&](DiagramSymbol& x, Error*) { return x.record.properties.remove(bsAttribName), true; }, &e)
             ? IME_OK
             : symbolResult(e);
}

qint32 ImfEngine::impl_QXFindSymAttrNameAndValue(qint32& h, qint32& s, const QString& bsPrevAttribName, QString& pbsAttribName,
                                                 qint32 wAttribNameMax, QString& pbsAttribValue, qint32 wAttribValueMax) {
  return nextAttribute(h, s, bsPrevAttribName, pbsAttribName, wAttribNameMax, pbsAttribValue, wAttribValueMax, false, nullptr);
}

qint32 ImfEngine::impl_QXFindSymAttrNameAndValueExtDGX(qint32& h, qint32& s, const QString& bsPrevAttribName, QString& pbsAttribName,
                                                       qint32 wAttribNameMax, QString& pbsAttribValue, qint32 wAttribValueMax,
                                                       qint32 bKnownOnly, qint32 bFormatted, qint32& lpdwEditType,
                                                       qint32& lpdwEditLength, qint32& lpdwKey) {
  Q_UNUSED(bFormatted);  // values are kept as written
  const MetaProperty* p = nullptr;
  const qint32 rc = nextAttribute(h, s, bsPrevAttribName, pbsAttribName, wAttribNameMax, pbsAttribValue, wAttribValueMax,
                                  bKnownOnly != 0, &p);
  // The three outputs are written on success only. A property without a MetaProperty is described
  // as plain text of length 0 and no key; with bKnownOnly set, p cannot be null here.
  if (rc == IME_OK) {
    lpdwEditType = p ? p->editType : kEditText;
    lpdwEditLength = p ? p->editLength : 0;
    lpdwKey = p && p->key ? 1 : 0;
  }
  return rc;
}

qint32 ImfEngine::impl_QXGetSymOrDefAttribute(qint32& h, qint32& s, const QString& bsAttribName, QString& pbsAttribValue,
                                              qint32 wValueMax) {
  // Unlike QXGetSymAttribute, this lets the definition answer for a property that is empty or
  // unknown on the symbol.
  return symbolGetAttribute(h, s, bsAttribName, pbsAttribValue, wValueMax, true);
}
qint32 ImfEngine::impl_QXGetSymOrDefAttributeLength(qint32& h, qint32& s, const QString& bsAttribName, qint32& lpwAttribLenRet) {
  return attributeLength(h, s, bsAttribName, lpwAttribLenRet, true);
}
qint32 ImfEngine::impl_QXGetSymAttributeFmtd(qint32& h, qint32& s, const QString& bsAttribName, QString& pbsAttribValue,
                                             qint32 wValueMax) {
  return symbolGetAttribute(h, s, bsAttribName, pbsAttribValue, wValueMax, false);
}
qint32 ImfEngine::impl_QXSetSymAttributeFmtd(qint32& h, qint32& s, const QString& bsAttribName, const QString& bsAttribValue) {
  return symbolSetAttribute(h, s, bsAttribName, bsAttribValue);
}
qint32 ImfEngine::impl_QXGetSymAttributeFmtdLength(qint32& h, qint32& s, const QString& bsAttribName, qint32& lpwAttribLenRet) {
  return attributeLength(h, s, bsAttribName, lpwAttribLenRet, false);
}

}  // namespace qx::engine
