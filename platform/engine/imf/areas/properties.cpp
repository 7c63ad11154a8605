// The IMF engine object: properties of open definitions (and of any item opened as one),
// their walks, references, choices, float forms and the checked attribute buffers of the
// edit sessions.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/PropertyText.h"

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QLocale>

namespace qx::engine {

using namespace imf;

namespace {

// Properties kept by the engine itself: read through the item, never set as values.
bool engineKept(const QString& name) {
  // Name is let through because setValue writes it to the item itself. The comparison ignores
  // case, so "NAME" counts as Name too.
  return ModelStore::isItemProperty(name) && name.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0;
}

// Resolves the handle, then has the store read the value out of the open record. With a bad handle
// *value is left untouched, so callers pass a fresh string and get empty text back on that path.
qint32 getValue(qint32 handle, const QString& name, QString* value) {
  const OpenDefinition* d = definitionOf(handle);
  if (!d) return IME_DEFBADHANDLE;
  Error err;
  if (!ency()->store().propertyValue(d->record, name, value, &err)) return code(err);
  return IME_OK;
}

// Changes only the open record in memory; nothing reaches the encyclopedia until saveDefinition
// runs on the handle. The tests go from the handle to the lock to the name and last to the value,
// so a read-only definition answers IME_NOPERMISSION whatever name is given.
qint32 setValue(qint32 handle, const QString& name, const QString& value) {
  OpenDefinition* d = definitionOf(handle);
  if (!d) return IME_DEFBADHANDLE;
  if (d->readOnly) return IME_NOPERMISSION;  // opened without a lock
  if (name.trimmed().isEmpty()) return IME_DEFSETATTRFAILED;
  // The name lives in record.item, not in the property bag, so it must return before the bag is
  // reached. Blank names are refused and a name of exactly kMaxItemNameLength characters still
  // passes. The text is trimmed only for the test and is stored as given.
  if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
    if (value.trimmed().isEmpty()) return IME_CREATENULLNAME;
    if (value.size() > kMaxItemNameLength) return IME_NAMETOOLONG;
    d->record.item.name = value;
    return IME_OK;
  }
  if (engineKept(name)) return IME_DEFSETATTRFAILED;
  // Refused here already, as the save would refuse it.
  if (const MetaProperty* p = ency()->metamodel().property(d->record.item.itemClass, d->record.item.type, name);
      p && !ency()->store().checkValue(*p, value))
    return IME_INVALIDVALUE;
  // A name the metamodel does not know gets here without a value check and is stored as it is;
  // walk lists such names after the type's own.
  d->record.properties.set(name, value);
  return IME_OK;
}

// The properties a walk visits: the type's own (metamodel order), then, unless knownOnly,
// those stored under other names.
struct WalkEntry {
  // The name is a copy, so an entry does not depend on the property bag it was read from.
  QString name;
  // Null for a stored property that the metamodel does not know.
  const MetaProperty* meta = nullptr;
};

// Where the last walk step ended, so that the next step of the same walk finds its place at
// once instead of searching the whole list (a walk of n properties stays linear).
struct WalkHint {
  // Handle and index belong together: an index means nothing for another handle's walk.
  qint32 handle = 0;
  // -1 says that no step has been made yet; walk then searches by name.
  qsizetype index = -1;
};

// One hint serves all walks. Two walks that take turns overwrite each other's place, which costs a
// search by name but does not change the answer.
WalkHint& walkHint() {
  static WalkHint hint;
  return hint;
}

// One step of a walk whose only cursor is the previous name: empty asks for the first property,
// otherwise the one after it is answered. The caller passes each returned name back in until
// IME_DEFNOSUCHATTR. Both texts are cleared whenever no property is answered, and *meta is set
// only for a property of the type itself.
qint32 walk(qint32 handle, const QString& previous, bool knownOnly, QString& name, qint32 nameMax, QString& value,
            qint32 valueMax, const MetaProperty** meta) {
  const OpenDefinition* d = definitionOf(handle);
  *meta = nullptr;
  if (!d) {
    setText(name, QString(), nameMax);
    setText(value, QString(), valueMax);
    return IME_DEFBADHANDLE;
  }
  // The type's properties in metamodel order, then (unless known only) the stored ones the
  // metamodel does not know.
  const Metamodel& mm = ency()->metamodel();
  // Null when the metamodel has no such type; known is then 0 and the walk visits stored
  // properties only.
  const MetaType* t = mm.type(d->record.item.itemClass, d->record.item.type);
  const qsizetype known = t ? t->properties.size() : 0;
  QList<WalkEntry> unknown;
  // Rebuilt at each step, because properties may be set or deleted between two calls.
  if (!knownOnly)
    for (const PropertyBag::Entry& e : d->record.properties.entries())
      if (!mm.property(d->record.item.itemClass, d->record.item.type, e.name)) unknown << WalkEntry{e.name, nullptr};
  const qsizetype total = known + unknown.size();
  // Joins both lists under one index. With 5 known properties, index 4 is the last known one and
  // index 6 is unknown.at(1). The explicit return type hands out a reference to the name instead
  // of a copy.
  const auto nameAt = [&](qsizetype i) -> const QString& {
    return i < known ? t->properties.at(i).name : unknown.at(i - known).name;
  };
  qsizetype next = 0;
  if (!previous.isEmpty()) {
    WalkHint& hint = walkHint();
    // The hint is only a guess: the list may have changed since, or the last step may have used
    // the other knownOnly setting. It counts only if the name at that index is still the previous
    // one.
    if (hint.handle == handle && hint.index >= 0 && hint.index < total &&
        nameAt(hint.index).compare(previous, Qt::CaseInsensitive) == 0) {
      next = hint.index + 1;
    } else {
      // Stays -1 if the previous name is no longer in the list, for example after its deletion;
      // the walk then ends instead of starting over.
      next = -1;
      for (qsizetype i = 0; i < total; ++i)
        if (nameAt(i).compare(previous, Qt::CaseInsensitive) == 0) next = i + 1;
    }
  }
  // After the last property next equals total: with 3 properties and the third as previous, next
  // is 3.
  if (next < 0 || next >= total) {
    setText(name, QString(), nameMax);
    setText(value, QString(), valueMax);
    return IME_DEFNOSUCHATTR;  // the end of the walk
  }
  // Remembers the place of the property being answered now, which is the previous one of the next
  // step.
  walkHint() = WalkHint{handle, next};
  QString v;
  ency()->store().propertyValue(d->record, nameAt(next), &v);
  setText(name, nameAt(next), nameMax);
  setText(value, v, valueMax);
  *meta = next < known ? &t->properties.at(next) : nullptr;
  return IME_OK;
}

// Takes a comma as the decimal sign, whatever the system's locale: "3,5" gives 3.5 and "1,234"
// gives 1.234, not 1234. With both signs, "1.234,5" becomes "1.234.5" and *ok is false.
double parseNumber(const QString& text, bool* ok) {
  return QLocale::c().toDouble(text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')), ok);
}

// Brings a number into its display form, with the property's fixed count of decimals, or its
// storage form, with up to 15 significant digits. With floatDec 3, "2,50" is displayed as "2.500"
// and stored as "2.5". A floatDec of 0 or less gives the storage form in both cases.
qint32 floatForm(qint32 itemClass, qint32 type, const QString& name, const QString& value, bool display, QString& out,
                 qint32 max) {
  const Metamodel* mm = metamodel();
  const MetaProperty* p = mm ? mm->property(itemClass, type, name) : nullptr;
  QString text;
  qint32 rc = IME_OK;
  bool ok = false;
  const double d = parseNumber(value, &ok);
  // The empty value must be tested before ok, as parsing an empty text fails: empty is a valid
  // value and stays empty.
  if (!mm) rc = kNoEncyclopedia;
  else if (!p) rc = IME_DEFNOSUCHATTR;
  else if (value.trimmed().isEmpty()) text.clear();
  else if (!ok) rc = IME_INVALIDVALUE;
  else if (display && p->floatDec > 0) text = QLocale::c().toString(d, 'f', p->floatDec);
  else text = QLocale::c().toString(d, 'g', 15);
  setText(out, text, max);
  return rc;
}

// Checks an attribute buffer (<QXEdit ...><QXProperty QXPrpName= QXPrpValue=/>...</QXEdit>)
// for a class and type. Failed elements get ExceptionMessage and ExceptionCode; values are
// rewritten in their stored form. *values receives the checked (name, value) pairs.
qint32 checkBuffer(qint32 itemClass, qint32 type, const QString& buffer, QString* out,
                   QList<QPair<QString, QString>>* values) {
  const Metamodel* mm = metamodel();
  if (!mm) return kNoEncyclopedia;
  if (!mm->type(itemClass, type)) {
    *out = QStringLiteral("No type %1 in class %2.").arg(type).arg(itemClass);
    return IME_UNKNOWNOBJECT;
  }
  // The root element's name is not checked; only its QXProperty children count.
  qx::xml::Document doc = qx::xml::Document::create();
  if (!doc.loadXML(buffer)) {
    *out = doc.parseError().reason;
    return IME_PARSEERROR;
  }
  qint32 rc = IME_OK;
  const qx::xml::NodeList elements = doc.documentElement().selectNodes(QStringLiteral("QXProperty"));
  for (int i = 0; i < elements.length(); ++i) {
    qx::xml::Node e = elements.item(i);
    const QString name = e.getAttribute(QStringLiteral("QXPrpName"));
    // An element without a name is passed over and goes back unchanged, with no exception set.
    if (name.isEmpty()) continue;
    const QString value = e.getAttribute(QStringLiteral("QXPrpValue"));
    const MetaProperty* p = mm->property(itemClass, type, name);
    QString stored, why;
    qint32 failure = IME_OK;
    if (!p) {
      failure = IME_DEFNOSUCHATTR;
      why = QStringLiteral("There is no property \"%1\".").arg(name);
    } else if (!checkValue(*mm, *p, value, &stored, &why)) {
      failure = IME_INVALIDVALUE;
    }
    // Relies on IME_OK being zero. The element tells the exact cause, while the whole buffer
    // answers IME_INVALIDVALUE, also for an unknown property. The loop goes on, so that one call
    // reports all failed elements.
    if (failure) {
      e.setAttribute(QStringLiteral("ExceptionMessage"), why);
      e.setAttribute(QStringLiteral("ExceptionCode"), QString::number(failure));
      rc = IME_INVALIDVALUE;
      continue;
    }
    e.setAttribute(QStringLiteral("QXPrpValue"), stored);
    // The pair takes the metamodel's spelling of the name, not the buffer's. After a failure the
    // list may hold the good elements only, so callers apply it only on IME_OK.
    values->append({p->name, stored});
  }
  *out = doc.documentElement().xml();
  return rc;
}

// Stops at the first refused value; those before it stay set in the open record. Callers must not
// save after a failure.
qint32 applyValues(qint32 handle, const QList<QPair<QString, QString>>& values) {
  for (const auto& v : values)
    if (const qint32 rc = setValue(handle, v.first, v.second)) return rc;
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXGetAttribute(qint32& lphDefHandle, const QString& bsAttribName, QString& pbsAttribValue,
                                      qint32 wValueMax) {
  QString value;
  const qint32 rc = getValue(lphDefHandle, bsAttribName, &value);
  setText(pbsAttribValue, value, wValueMax);
  return rc;
}

qint32 ImfEngine::impl_QXSetAttribute(qint32& lphDefHandle, const QString& bsAttribName, const QString& bsAttribValue) {
  return setValue(lphDefHandle, bsAttribName, bsAttribValue);
}

// Counts UTF-16 units of the whole value, without a terminator.
qint32 ImfEngine::impl_QXGetAttributeLength(qint32& lphDefHandle, const QString& bsAttribName, qint32& lpwAttribLenRet) {
  QString value;
  const qint32 rc = getValue(lphDefHandle, bsAttribName, &value);
  lpwAttribLenRet = qint32(value.size());
  return rc;
}

qint32 ImfEngine::impl_QXDeleteAttribute(qint32& lphDefHandle, const QString& bsAttribName) {
  OpenDefinition* d = definitionOf(lphDefHandle);
  if (!d) return IME_DEFBADHANDLE;
  if (d->readOnly) return IME_NOPERMISSION;
  // Tests isItemProperty itself, not engineKept, so the exception made for Name when setting does
  // not apply to deleting.
  if (ModelStore::isItemProperty(bsAttribName)) return IME_DEFSETATTRFAILED;
  if (d->record.properties.remove(bsAttribName)) return IME_OK;
  const Metamodel& mm = ency()->metamodel();
  // Nothing was stored under the name. For a property of the type that is already the wanted
  // state, hence IME_OK; only a name unknown to the type is an error.
  return mm.property(d->record.item.itemClass, d->record.item.type, bsAttribName) ? IME_OK : IME_DEFNOSUCHATTR;
}

qint32 ImfEngine::impl_QXFindAttrNameAndValue(qint32& lphDefHandle, const QString& bsPrevAttribName,
                                              QString& pbsAttribName, qint32 wAttribNameMax, QString& pbsAttribValue,
                                              qint32 wAttribValueMax) {
  const MetaProperty* meta = nullptr;
  return walk(lphDefHandle, bsPrevAttribName, false, pbsAttribName, wAttribNameMax, pbsAttribValue, wAttribValueMax,
              &meta);
}

qint32 ImfEngine::impl_QXFindAttrNameAndValueExt(qint32& lphDefHandle, const QString& bsPrevAttribName,
                                                 QString& pbsAttribName, qint32 wAttribNameMax, QString& pbsAttribValue,
                                                 qint32 wAttribValueMax, qint32 bKnownOnly, qint32 bFormatted,
                                                 qint32& lpdwEditType, qint32& lpdwEditLength, qint32& lpdwKey) {
  Q_UNUSED(bFormatted);  // values are kept in their one form
  const MetaProperty* meta = nullptr;
  const qint32 rc = walk(lphDefHandle, bsPrevAttribName, bKnownOnly != 0, pbsAttribName, wAttribNameMax,
                         pbsAttribValue, wAttribValueMax, &meta);
  // A stored property without a metamodel entry is shown as plain text, with the length of the
  // returned value as its edit length. When the walk has ended, all three outputs are 0.
  lpdwEditType = rc == IME_OK ? (meta ? meta->editType : qint32(kEditText)) : 0;
  lpdwEditLength = rc == IME_OK ? (meta ? meta->editLength : qint32(pbsAttribValue.size())) : 0;
  lpdwKey = flag(meta && meta->key);
  return rc;
}

// The three Fmtd members forward to their plain counterparts, so text and length agree between
// both sets.
qint32 ImfEngine::impl_QXGetAttributeFmtd(qint32& lphDefHandle, const QString& bsAttribName, QString& pbsAttribValue,
                                          qint32 wValueMax) {
  return impl_QXGetAttribute(lphDefHandle, bsAttribName, pbsAttribValue, wValueMax);
}

qint32 ImfEngine::impl_QXSetAttributeFmtd(qint32& lphDefHandle, const QString& bsAttribName,
                                          const QString& bsAttribValue) {
  return impl_QXSetAttribute(lphDefHandle, bsAttribName, bsAttribValue);
}

qint32 ImfEngine::impl_QXGetAttributeFmtdLength(qint32& lphDefHandle, const QString& bsAttribName,
                                                qint32& lpwAttribLenRet) {
  return impl_QXGetAttributeLength(lphDefHandle, bsAttribName, lpwAttribLenRet);
}

qint32 ImfEngine::impl_QXGetReferencedIds(qint32& lphDefHandle, const QString& bsPropertyName, QString& pbsddIdsRet,
                                          qint32 cbddIdsRet, qint32& lpwddIdCountRet) {
  lpwddIdCountRet = 0;
  QString value;
  const qint32 rc = getValue(lphDefHandle, bsPropertyName, &value);
  QStringList ids;
  if (rc == IME_OK) {
    // Not tested again: getValue has just resolved the same handle.
    const OpenDefinition* d = definitionOf(lphDefHandle);
    // References without an id are left out: ids 12, 0 and 31 give "12,31" and a count of 2. A
    // property the metamodel does not know gives IME_OK with no ids.
    if (const MetaProperty* p = ency()->metamodel().property(d->record.item.itemClass, d->record.item.type, bsPropertyName))
      for (const PropertyReference& r : propertyReferences(*ency(), *p, value))
        if (r.ddId) ids << QString::number(r.ddId);
  }
  lpwddIdCountRet = qint32(ids.size());
  setText(pbsddIdsRet, ids.join(QLatin1Char(',')), cbddIdsRet);
  return rc;
}

// Needs no open definition: class, type and property name are looked up in the metamodel alone.
qint32 ImfEngine::impl_QXGetObjectFloatDisplayValue(qint32 dwClass, qint32 dwType, const QString& bsPropName,
                                                    const QString& bsValue, QString& bsFormatedValue, qint32 cbRet) {
  return floatForm(dwClass, dwType, bsPropName, bsValue, true, bsFormatedValue, cbRet);
}

qint32 ImfEngine::impl_QXGetObjectFloatStorageValue(qint32 dwClass, qint32 dwType, const QString& bsPropName,
                                                    const QString& bsValue, QString& bsFormatedValue, qint32 cbRet) {
  return floatForm(dwClass, dwType, bsPropName, bsValue, false, bsFormatedValue, cbRet);
}

qint32 ImfEngine::impl_QXGetChoicesListAsXML(qint32 ddId, qint32 wMajorType, qint32 wMinorType, const QString& pbsMemo,
                                             const QString& pbsName, const QString& pbsPropName,
                                             const QString& pbsRestrictionValue, QString& pbsRetXML, qint32 dwSize) {
  Q_UNUSED(ddId);
  Q_UNUSED(pbsMemo);
  Q_UNUSED(pbsName);
  const Metamodel* mm = metamodel();
  const MetaProperty* p = mm ? mm->property(wMajorType, wMinorType, pbsPropName) : nullptr;
  // p is set only if there is a metamodel, so ency() is not dereferenced without one.
  setText(pbsRetXML, p ? choicesXml(*ency(), *p, pbsRestrictionValue) : QString(), dwSize);
  if (!mm) return kNoEncyclopedia;
  return p ? IME_OK : IME_DEFNOSUCHATTR;
}

// Checks only: the collected pairs are dropped and no item is opened.
qint32 ImfEngine::impl_QXValidateXMLAttribBuffer(qint32 iClass, qint32 iType, const QString& pbsXMLBuffer,
                                                 qint32 bFormat, QString& pbsBufferOut, qint32 dwBufferOutMax) {
  Q_UNUSED(bFormat);  // the answer is always the buffer in its stored form
  QString out;
  QList<QPair<QString, QString>> values;
  const qint32 rc = checkBuffer(iClass, iType, pbsXMLBuffer, &out, &values);
  setText(pbsBufferOut, out, dwBufferOutMax);
  return rc;
}

qint32 ImfEngine::impl_QXValidateXMLAttribBufferAndMaybeSave(qint32 ddId, qint32 iClass, qint32 iType,
                                                             const QString& pbsXMLBuffer, qint32 bFormat,
                                                             QString& pbsBufferOut, qint32 dwBufferOutMax,
                                                             qint32 bSave) {
  Q_UNUSED(bFormat);
  QString out;
  QList<QPair<QString, QString>> values;
  qint32 rc = checkBuffer(iClass, iType, pbsXMLBuffer, &out, &values);
  // The definition is opened only for a buffer without any failure, so a partly valid buffer saves
  // nothing.
  if (rc == IME_OK && bSave) {
    Error err;
    const qint32 h = state().openDefinition(ddId, true, &err);
    if (h <= 0) {
      rc = code(err);
      out = err.message;
    } else {
      const Item& item = state().definition(h)->record.item;
      // The values were checked for iClass and iType, so they may only go into an item of just
      // that class and type.
      if (item.itemClass != iClass || item.type != iType) rc = IME_BADOBJECTCLASS;
      if (rc == IME_OK) rc = applyValues(h, values);
      qint32 id = ddId;
      if (rc == IME_OK && !state().saveDefinition(h, &id, &err)) {
        rc = code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
        out = err.message;
      }
      // Reached on success and failure alike once the definition is open. After a refused value it
      // is closed without a save.
      state().closeDefinition(h);
    }
  }
  setText(pbsBufferOut, out, dwBufferOutMax);
  return rc;
}

// Works on a definition the caller holds open and leaves it open. With bSave 0 the values are
// still set in that record, to be saved later, whereas QXValidateXMLAttribBufferAndMaybeSave then
// only checks.
qint32 ImfEngine::impl_QXValidateXMLAttribBufferAndMaybeSaveObject(qint32 ddId, qint32 iClass, qint32 iType,
                                                                   const QString& pbsName, qint32 lpObject,
                                                                   const QString& pbsXMLBuffer, qint32 bFormat,
                                                                   QString& pbsBufferOut, qint32 dwBufferOutMax,
                                                                   qint32 bSave) {
  Q_UNUSED(bFormat);
  QString out;
  QList<QPair<QString, QString>> values;
  qint32 rc = checkBuffer(iClass, iType, pbsXMLBuffer, &out, &values);
  const OpenDefinition* d = definitionOf(lpObject);
  // The handle must be open and belong to ddId, else the values would go into another item.
  if (rc == IME_OK && (!d || d->record.item.ddId != ddId)) rc = IME_DEFBADHANDLE;
  // An empty name means that the item keeps the one it has.
  if (rc == IME_OK && !pbsName.isEmpty()) rc = setValue(lpObject, QStringLiteral("Name"), pbsName);
  if (rc == IME_OK) rc = applyValues(lpObject, values);
  if (rc == IME_OK && bSave) {
    Error err;
    qint32 id = ddId;
    if (!state().saveDefinition(lpObject, &id, &err)) {
      rc = code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
      out = err.message;
    }
  }
  setText(pbsBufferOut, out, dwBufferOutMax);
  return rc;
}

qint32 ImfEngine::impl_QXValidateXMLAttribBufferAndMaybeCreateObject(qint32 iClass, qint32 iType,
                                                                     const QString& pbsName,
                                                                     const QString& pbsXMLBuffer, qint32 bFormat,
                                                                     qint32 bSave, QString& pbsBufferOut,
                                                                     qint32 dwBufferOutMax, qint32& lpidDefinitionRet) {
  Q_UNUSED(bFormat);
  lpidDefinitionRet = 0;
  QString out;
  QList<QPair<QString, QString>> values;
  qint32 rc = checkBuffer(iClass, iType, pbsXMLBuffer, &out, &values);
  // Only definitions can be created here, though buffers of other classes are checked first and
  // get their exceptions.
  if (rc == IME_OK && iClass != kDefinitionClass) rc = IME_BADOBJECTCLASS;
  if (rc == IME_OK && bSave) {
    Error err;
    const qint32 h = state().createDefinition(pbsName, iType, &err);
    if (h <= 0) {
      rc = code(err, IME_DEFFINDFAILED, IME_DEFCREATEFAILED);
      out = err.message;
    } else {
      rc = applyValues(h, values);
      qint32 id = 0;
      if (rc == IME_OK && !state().saveDefinition(h, &id, &err)) {
        rc = code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
        out = err.message;
      }
      state().closeDefinition(h);
      // The id is handed out, and the new object announced, only after the save has succeeded and
      // the definition is closed. With bSave 0 a good buffer answers IME_OK and id 0.
      if (rc == IME_OK) {
        lpidDefinitionRet = id;
        notifyNewObject(id);
      }
    }
  }
  setText(pbsBufferOut, out, dwBufferOutMax);
  return rc;
}

}  // namespace qx::engine
