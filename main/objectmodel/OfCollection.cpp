/*
 * Turns a relational property of an owner object into an editable list of the items it refers to,
 * and writes the list back as the property's text. Initialize must succeed first: it binds the
 * owner and the metamodel property and loads the present items from the property's XML. Add
 * resolves an object or a reference text to an item and may create and save that item at once, but
 * the owner's property changes only in SetProperty. The property's KeyedBy entries steer both
 * directions, telling which name segments stand in the text and which come from the owner.
 */
#include "main/objectmodel/OfCollection.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelReads.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QScopeGuard>

namespace qx::main {

namespace {

constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_NOTIMPLEMENTED = 8196;
constexpr qint32 QXERR_INVALIDCLASS = 8202;
constexpr qint32 QXERR_TOOMANYOBJECTS = 8203;
constexpr qint32 QXERR_INVALIDPROPERTY = 8204;
constexpr qint32 QXERR_INVALIDTYPE = 8207;
constexpr qint32 QXERR_ITEMALREADYPRESENT = 8216;

// Text ids for LocalString. Most give the message raised with an error, but the word and property
// ids further down give text the code compares or uses as a property name.
constexpr qint32 kNotSetText = 92;
constexpr qint32 kTooManyText = 93;
constexpr qint32 kNotAnItemText = 94;
constexpr qint32 kWrongClassText = 95;
constexpr qint32 kNoSuchPropertyText = 96;
constexpr qint32 kNotWritableText = 97;
constexpr qint32 kSymbolsText = 98;
constexpr qint32 kBadReferenceText = 99;
constexpr qint32 kNotRelationalText = 140;
constexpr qint32 kNoColonText = 354;
constexpr qint32 kNoClassText = 355;
constexpr qint32 kClassMismatchText = 356;
constexpr qint32 kNoSecondColonText = 357;
constexpr qint32 kNoTypeText = 358;
constexpr qint32 kTypeNotAllowedText = 359;
constexpr qint32 kDiagramWordText = 492;
constexpr qint32 kSymbolWordText = 493;
constexpr qint32 kDefinitionWordText = 494;
// LocalString yields property names for these two, and SetProperty reads them from the item to
// build a number prefix.
constexpr qint32 kNumberedFlagPropertyText = 55913;
constexpr qint32 kNumberPropertyText = 55914;
// TranslateKeyword compares with these three local words and answers the text of the matching id
// among the three class words above.
constexpr qint32 kLocalDiagramWordText = 56001;
constexpr qint32 kLocalSymbolWordText = 56262;
constexpr qint32 kLocalDefinitionWordText = 56000;

// The same numbering is used by OfMajorType, by itemQXClass and by the Class attribute in the
// property's XML.
constexpr qint32 kDiagramClass = 1;
constexpr qint32 kSymbolClass = 2;
constexpr qint32 kDefinitionClass = 3;

// Builds the source named in a raised error, so "Add" gives "OfCollection.Add".
QString source(const char* member) { return QStringLiteral("OfCollection.") + QLatin1String(member); }

// Edit keywords that make a property relational. Initialize matches them with regard to case and
// refuses a property with another keyword.
const QStringList& keywords() {
  static const QStringList list = {"OneOf",        "ListOf",     "HeteroOneOf", "HeteroListOf", "ExpressionOf",
                                   "TemplateOf",   "ParmListOf", "ParmOneOf",   "Minispec"};
  return list;
}

MetaModelReads& meta() { return metaModelReads(); }

// A key entry the reference text gives (rather than the owner).
bool typed(const qx::com::ObjectRef& entry) {
  // Either sign is enough: a FromName of "*", or a qualifiable entry whatever its FromName says.
  // Reading, adding and writing all rely on this one test, so they agree on which segments stand
  // in the text.
  return meta().FromName(entry).compare(QLatin1String("*"), Qt::CaseInsensitive) == 0 || meta().Qualifiable(entry);
}

// The source property of an inherited entry: FromName, or KeyedName when that is empty.
QString fromProperty(const qx::com::ObjectRef& entry) {
  // An entry with KeyedName "Model" and an empty FromName reads the owner's "Model"; with FromName
  // "Parent" it reads the owner's "Parent" instead.
  const QString from = meta().FromName(entry);
  return from.isEmpty() ? meta().KeyedName(entry) : from;
}

QString itemClassName(const qx::com::ObjectRef& item) { return qx::com::className(item.get()); }

// The Encyclopedia an item wrapper answers (its Encyclopedia member); 91 when it has none.
Encyclopedia& encyclopediaOf(const qx::com::ObjectRef& ency) {
  // The result carries no ownership, so the caller must keep ency, or another reference, while
  // using it.
  Encyclopedia* open = ency.as<Encyclopedia>();
  if (!open) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *open;
}

// The owner's metamodel. The owner is a definition's, a diagram's or a symbol's wrapper (the
// last two through the diagram seam).
qx::com::ObjectRef ownerMetaModel(const qx::com::ObjectRef& owner) {
  // The temporary reference lives until the end of this expression, so the encyclopedia is still
  // held while metaModel() runs.
  return encyclopediaOf(itemEncyclopedia(owner)).metaModel();
}

bool sameItem(const qx::com::ObjectRef& a, const qx::com::ObjectRef& b) {
  // Two wrappers may stand for one repository item, so different objects with equal ids also count
  // as the same.
  if (a.get() == b.get()) return true;
  return itemDdId(a) == itemDdId(b);
}

}  // namespace

// ---- filling ---------------------------------------------------------------------------------

void OfCollection::Initialize(const qx::com::ObjectRef& owner, const QString& Propname) {
  // A failed lookup and an empty answer both leave property as Nothing, so the caller gets the one
  // invalid-property error below.
  qx::com::ObjectRef property;
  try {
    property = meta().PropertyByKey(itemMetaItem(owner), Propname);
  } catch (const qx::com::ComError&) {
  }
  if (property.isNothing())
    RaiseError(QXERR_INVALIDPROPERTY, source("Initialize"), LocalString(kNoSuchPropertyText));
  if (!keywords().contains(meta().EditType(property)))
    RaiseError(QXERR_INVALIDPROPERTY, source("Initialize"), LocalString(kNotRelationalText));
  if (meta().OfMajorType(property) == kSymbolClass)
    RaiseError(QXERR_NOTIMPLEMENTED, source("Initialize"), LocalString(kSymbolsText));
  // Stored only after the checks have passed, so a first Initialize that fails on them leaves the
  // collection unset and checkSet goes on refusing.
  m_owner = owner;
  m_property = property;

  // A diagram's or a symbol's own property, not its definition's.
  const QString xml = itemPropertyAsXML(owner, Propname, true);
  qx::xml::Document doc = qx::xml::Document::create();
  // Text that does not load as XML leaves a collection that is bound and usable but has no items.
  if (!doc.loadXML(xml)) return;
  const qx::com::ObjectRef ency = itemEncyclopedia(owner);
  for (const qx::xml::Node& e : doc.getElementsByTagName(QStringLiteral("QXRelatedItem"))) {
    qint32 id = qx::vb::CLng(QVariant(e.getAttribute(QStringLiteral("DDID"))));
    const qint32 itemClass = qx::vb::CLng(QVariant(e.getAttribute(QStringLiteral("Class"))));
    // Related items of another class, such as symbols, are passed over, so Count may be lower than
    // the number of QXRelatedItem elements.
    if (itemClass == kDiagramClass)
      m_items << encyclopediaOf(ency).GetDiagramById(id);
    else if (itemClass == kDefinitionClass)
      m_items << encyclopediaOf(ency).GetDefinitionById(id);
  }
}

// ---- reading -----------------------------------------------------------------------------------

void OfCollection::checkSet(const char* member) const {
  if (m_owner.isNothing() || m_property.isNothing())
    RaiseError(QXERR_INVALIDOBJECT, source(member), LocalString(kNotSetText));
}

QString OfCollection::editType() const { return meta().EditType(m_property); }

// In these two forms the items may differ in type, so a reference text names class and type as
// well, and Add and SetProperty take separate branches for them.
bool OfCollection::isHetero() const {
  const QString k = editType();
  return k == QLatin1String("HeteroOneOf") || k == QLatin1String("HeteroListOf");
}

qint32 OfCollection::Count() {
  checkSet("Count");
  return qint32(m_items.size());
}

qx::com::ObjectRef OfCollection::Item(qint32 index) {
  checkSet("Item");
  // Positions count from 1: with two items 1 and 2 are valid, while 0 and 3 raise the subscript
  // error.
  if (index < 1 || index > m_items.size()) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
  return m_items.at(index - 1);
}

QString OfCollection::name() {
  checkSet("Name");
  return meta().PropertyName(m_property);
}

// The list is a snapshot, so removing items during an enumeration does not disturb it. There is no
// checkSet here: an unbound collection enumerates as empty.
QVariantList OfCollection::NewEnum() const {
  QVariantList out;
  for (const qx::com::ObjectRef& item : m_items) out << QVariant::fromValue(item);
  return out;
}

// Empties only the list in memory; the owner keeps its references until SetProperty writes the
// empty text.
QVariant OfCollection::Clear() {
  checkSet("Clear");
  while (!m_items.isEmpty()) m_items.removeFirst();
  return {};
}

void OfCollection::Remove(qint32 index) {
  checkSet("Remove");
  if (index < 1 || index > m_items.size()) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
  // Later items move down by one, so a loop that removes several positions should run from the
  // highest to the lowest.
  m_items.removeAt(index - 1);
}

// ---- reference texts -----------------------------------------------------------------------------

QString OfCollection::TranslateKeyword(const QString& word) {
  // Passed by reference below, so the setting comes back in this variable rather than as the
  // call's result.
  QVariant locale = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                {QStringLiteral("Locale"), qx::com::byRef(locale), 3, QStringLiteral("Modelhall")});
  const QString setting = locale.toString().left(3);
  // No setting, or one that begins with "409", leaves the word as typed. Otherwise a local class
  // word is exchanged for its counterpart, and a word that matches none goes on unchanged to Add's
  // class lookup. The comparisons regard case.
  if (setting.isEmpty() || setting == QLatin1String("409")) return word;
  if (word == LocalString(kLocalDefinitionWordText)) return LocalString(kDefinitionWordText);
  if (word == LocalString(kLocalDiagramWordText)) return LocalString(kDiagramWordText);
  if (word == LocalString(kLocalSymbolWordText)) return LocalString(kSymbolWordText);
  return word;
}

// Strips a reference segment down to the bare name. For example, @12 "Order Line"+ loses the mark
// and its space, keeps the space inside the quotes, then loses the plus, leaving "Order Line" with
// its quotes. Without quotes, @12 Order Line is cut at the space and gives Order.
QString OfCollection::CleanName(const QString& segment) {
  QString s = segment;
  if (s.startsWith(u'@')) {
    qsizetype i = 1;
    while (i < s.size() && s.at(i).isDigit()) ++i;
    if (i < s.size() && s.at(i) == u' ') ++i;
    s = s.mid(i);
  }
  // Spaces are handled before slashes, and each pass counts quotes afresh because the earlier one
  // may have shortened the text. In the slash pass /A/B first loses its leading slash and is then
  // cut to A.
  for (const QChar sep : {QChar(u' '), QChar(u'/')}) {
    while (s.startsWith(sep)) s.remove(0, 1);
    qint32 quotes = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
      // An odd count means the position lies inside quotes, where a separator belongs to the name.
      if (s.at(i) == u'"') ++quotes;
      else if (s.at(i) == sep && quotes % 2 == 0) {
        s.truncate(i);
        break;
      }
    }
  }
  if (s.endsWith(u'+')) s.chop(1);
  return s;
}

QString OfCollection::ownerValue(const QString& propName) const {
  try {
    // A property that cannot be read counts as empty, so callers cannot tell it from one that is
    // blank.
    return itemGetProperty(m_owner, propName);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

// Writes an item's reference text from its typed key entries, in KeyedBy order; GetFullKeyedName
// takes the same entries apart again. Segments supplied by the owner are left out, since that
// method adds them itself.
QString OfCollection::ItemNameFor(const qx::com::ObjectRef& item) {
  QStringList parts;
  for (const qx::com::ObjectRef& entry : meta().KeyedBy(m_property)) {
    if (!typed(entry)) continue;
    const QString keyed = meta().KeyedName(entry);
    const QString value = keyed.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 ? itemName(item)
                                                                                         : itemGetProperty(item, keyed);
    parts << QuoteNameIfNeeded(value);
  }
  return parts.join(u'.');
}

// Expands a typed reference to the full key of the target. Each KeyedBy entry first gets a
// segment, from the text or from the owner; the segments are then put in the order of the target's
// key properties, with the name last. If Model comes from an owner whose Model is Sales and is the
// target's one key property, the text Order becomes Sales.Order.
QString OfCollection::GetFullKeyedName(const QString& typedText) {
  const QStringList parts = typedText.split(u'.');
  qsizetype next = 0;
  QMap<QString, QString> segments;  // by KeyedName, without regard to case
  for (const qx::com::ObjectRef& entry : meta().KeyedBy(m_property)) {
    QString segment;
    if (typed(entry)) {
      // Too few pieces for the typed entries is an error; pieces left over after the last typed
      // entry are not looked at.
      if (next >= parts.size())
        RaiseError(QXERR_INVALIDPROPERTY, source("GetFullKeyedName"), LocalString(kBadReferenceText));
      // Splitting at dots also breaks quoted names, so pieces are joined again while the quote
      // count is odd: "A.B".C splits into "A and B" and C, and the first two become "A.B" again.
      QString taken = parts.at(next++);
      while (taken.count(u'"') % 2 == 1 && next < parts.size()) taken += u'.' + parts.at(next++);
      segment = CleanName(taken);
    } else {
      segment = QuoteNameIfNeeded(ownerValue(fromProperty(entry)));
    }
    // Lower-case keys let the metamodel's property names match the KeyedName whatever their case.
    // An entry that repeats a KeyedName replaces the earlier segment.
    segments.insert(meta().KeyedName(entry).toLower(), segment);
  }
  // The target type comes from the property's major and minor type; a lookup that fails or finds
  // nothing ends in the same bad-reference error.
  qx::com::ObjectRef metaItem;
  try {
    const qx::com::ObjectRef metaModel = ownerMetaModel(m_owner);
    const qx::com::ObjectRef metaClass = meta().ClassByKey(metaModel, meta().OfMajorType(m_property));
    metaItem = meta().ItemByKey(metaClass, meta().OfMinorType(m_property));
  } catch (const qx::com::ComError&) {
  }
  if (metaItem.isNothing())
    RaiseError(QXERR_INVALIDPROPERTY, source("GetFullKeyedName"), LocalString(kBadReferenceText));
  QStringList joined;
  for (const qx::com::ObjectRef& prop : meta().MetaProperties(metaItem)) {
    if (!meta().Key(prop)) continue;
    const QString key = meta().PropertyName(prop).toLower();
    // Each key property of the target needs a segment; leaving one out would shift the others and
    // name a different item.
    if (!segments.contains(key))
      RaiseError(QXERR_INVALIDPROPERTY, source("GetFullKeyedName"), LocalString(kBadReferenceText));
    joined << segments.value(key);
  }
  // The name is required even when it is not among the key properties walked above.
  if (!segments.contains(QStringLiteral("name"))) throw qx::com::ComError(qx::com::InvalidProcedureCall);
  joined << segments.value(QStringLiteral("name"));
  return joined.join(u'.');
}

// ---- adding ------------------------------------------------------------------------------------

qx::com::ObjectRef OfCollection::findOrCreate(const QString& itemName, qint32 type, const qx::com::ObjectRef& given) {
  const qx::com::ObjectRef held = itemEncyclopedia(m_owner);  // held while it is used
  auto* ency = held.as<Encyclopedia>();
  if (!ency) RaiseError(QXERR_INVALIDOBJECT, source("Add"), LocalString(kNotSetText));
  const bool diagrams = meta().OfMajorType(m_property) == kDiagramClass;
  qx::com::ObjectRef found;
  {
    const bool before = ency->openObjectsAsReadOnly();
    ency->setOpenObjectsAsReadOnly(true);
    // Restores the caller's setting also when an error leaves the block. The block closes before
    // anything is created, so new items are made under the former setting, not the read-only one.
    const auto restore = qScopeGuard([&] { ency->setOpenObjectsAsReadOnly(before); });
    try {
      QString n = itemName;
      qint32 t = type;
      const qx::com::ObjectRef list = diagrams ? ency->GetFilteredDiagrams(n, t) : ency->GetFilteredDefinitions(n, t);
      // The result list is read on demand: its first item, when it has one.
      auto* items = list.as<QXObjects>();
      if (!items) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      // Only the first match counts, and the test avoids asking an empty list for an item. A
      // lookup that raises is treated as finding nothing.
      if (items->IsMoreThan(0)) found = items->Item(1);
    } catch (const qx::com::ComError&) {
    }
  }
  // An object handed in is what the collection gets, even when the lookup found an item of that
  // name; the found one then only prevents a second creation.
  if (!given.isNothing()) {
    // Only an object that is not in the repository yet is created; a saved item keeps its id.
    if (found.isNothing() && itemDdId(given) == 0) {
      // A Definition creates itself; a diagram is reached through the diagram seam, as its class
      // is not used here.
      if (auto* def = qobject_cast<Definition*>(given.get())) def->CreateDefinition(itemName, type);
      else diagramWrappers().CreateDiagram(*given.get(), itemName, type, false);
      itemSave(given);
    }
    return given;
  }
  if (!found.isNothing()) return found;
  // Fresh copies, so whatever the lookup did to its own n and t does not reach the creation.
  QString n = itemName;
  qint32 t = type;
  const qx::com::ObjectRef made = diagrams ? ency->CreateDiagram(n, t) : ency->CreateDefinition(n, t);
  // Saved at once, so the new item is in the encyclopedia whether or not SetProperty is called
  // later.
  itemSave(made);
  return made;
}

// The shorter forms pass invalid variants, which the full Add reads as a position not given.
qx::com::ObjectRef OfCollection::Add(QVariant& r_vntNewItem) { return Add(r_vntNewItem, QVariant(), QVariant()); }
qx::com::ObjectRef OfCollection::Add(QVariant& r_vntNewItem, const QVariant& Before) {
  return Add(r_vntNewItem, Before, QVariant());
}

// Works in stages: resolve the argument to an item, copy the owner's key values onto it, refuse
// duplicates and a second item in a single-item property, then insert. The list changes only at
// the end, so an error on the way leaves m_items as it was.
qx::com::ObjectRef OfCollection::Add(QVariant& r_vntNewItem, const QVariant& Before, const QVariant& After) {
  checkSet("Add");
  const qx::com::ObjectRef& property = m_property;
  const qint32 ofMajor = meta().OfMajorType(property);
  const qint32 ofMinor = meta().OfMinorType(property);
  const bool hetero = isHetero();
  auto refTypeNumbers = [&]() {
    QList<qint32> numbers;
    for (const qx::com::ObjectRef& r : meta().RefTypes(property)) numbers << meta().RefTypeNumber(r);
    return numbers;
  };

  qx::com::ObjectRef item;
  if (qx::com::isObject(r_vntNewItem)) {
    const qx::com::ObjectRef given = qx::com::toObjectRef(r_vntNewItem);
    const QString cls = itemClassName(given);
    if (cls != QLatin1String("Definition") && cls != QLatin1String("Diagram") && cls != QLatin1String("Symbol"))
      RaiseError(QXERR_INVALIDOBJECT, source("Add"), LocalString(kNotAnItemText));
    if (itemQXClass(given) != ofMajor) RaiseError(QXERR_INVALIDCLASS, source("Add"), LocalString(kWrongClassText));
    const qint32 type = itemQXType(given);
    // A mixed list accepts any type among its reference types; otherwise the type must equal the
    // property's one minor type.
    if (hetero ? !refTypeNumbers().contains(type) : type != ofMinor)
      RaiseError(QXERR_INVALIDTYPE, source("Add"), LocalString(kWrongClassText));
    // In a mixed list the object is taken as it is, without lookup or creation. Otherwise its name
    // is completed with the owner's segments, and an object without an id is created when no item
    // has that name.
    item = hetero ? given : findOrCreate(GetFullKeyedName(ItemNameFor(given)), ofMinor, given);
  } else {
    const QString typedText = qx::vb::CStr(r_vntNewItem);
    QString itemName;
    qint32 type = ofMinor;
    if (hetero) {
      // Definition:Entity:Customer is cut at position 10 into the class word Definition and the
      // rest, then at position 6 of the rest into the type Entity and the name Customer. Only the
      // first two colons count, so the name may contain more.
      const qsizetype first = typedText.indexOf(u':');
      if (first < 0) RaiseError(QXERR_INVALIDCLASS, source("Add"), LocalString(kNoColonText) + typedText);
      QString word = TranslateKeyword(typedText.left(first));
      qx::com::ObjectRef metaClass;
      try {
        const qx::com::ObjectRef metaModel = ownerMetaModel(m_owner);
        // The metamodel keys its classes by the plural, so Definition is looked up as Definitions.
        metaClass = meta().ClassByKey(metaModel, word + QStringLiteral("s"));
      } catch (const qx::com::ComError&) {
      }
      if (metaClass.isNothing())
        RaiseError(QXERR_INVALIDCLASS, source("Add"), LocalString(kNoClassText) + typedText);
      if (meta().ClassNumber(metaClass) != ofMajor)
        RaiseError(QXERR_INVALIDCLASS, source("Add"), LocalString(kClassMismatchText) + typedText);
      const QString rest = typedText.mid(first + 1);
      const qsizetype second = rest.indexOf(u':');
      if (second < 0) RaiseError(QXERR_INVALIDTYPE, source("Add"), LocalString(kNoSecondColonText) + typedText);
      const QString typeName = rest.left(second);
      qx::com::ObjectRef metaItem;
      try {
        metaItem = meta().SupportedItemByKey(metaClass, typeName);
      } catch (const qx::com::ComError&) {
      }
      if (metaItem.isNothing())
        RaiseError(QXERR_INVALIDTYPE, source("Add"), LocalString(kNoTypeText) + typedText);
      qx::com::ObjectRef refType;
      try {
        // Uses the metamodel's own name of the type rather than the typed one. A type can be
        // supported by the metamodel and still not be allowed for this property, hence the
        // separate error.
        refType = meta().RefTypeByKey(property, meta().TypeName(metaItem));
      } catch (const qx::com::ComError&) {
      }
      if (refType.isNothing())
        RaiseError(QXERR_INVALIDTYPE, source("Add"), LocalString(kTypeNotAllowedText) + typedText);
      type = meta().RefTypeNumber(refType);
      // Taken as written: the owner's segments are not added in this form, so the text must
      // already hold the full name.
      itemName = rest.mid(second + 1);
    } else {
      itemName = GetFullKeyedName(typedText);
    }
    item = findOrCreate(itemName, type, {});
  }

  if (!hetero) {
    // The key segments that come from the owner are copied onto the item.
    for (const qx::com::ObjectRef& entry : meta().KeyedBy(property)) {
      if (typed(entry)) continue;
      const QString keyed = meta().KeyedName(entry);
      // An item may hold the owner's value bare or quoted, so both forms are kept for the
      // comparison below.
      const QString raw = ownerValue(fromProperty(entry));
      const QString value = QuoteNameIfNeeded(raw);
      // An item that already carries the value is left alone: items found by the lookup are
      // open read-only.
      QString current;
      // A value that cannot be read counts as empty, so the owner's value is then written unless
      // that is empty too.
      try {
        current = itemGetProperty(item, keyed);
      } catch (const qx::com::ComError&) {
      }
      if (current == value || current == raw) continue;
      itemSetProperty(item, keyed, value);
    }
  }
  // Runs before the single-item check, so adding the item a OneOf already holds reports a
  // duplicate rather than too many objects.
  for (const qx::com::ObjectRef& held : m_items)
    if (sameItem(held, item))
      RaiseError(QXERR_ITEMALREADYPRESENT, source("Add"), QStringLiteral("Item is already referenced."));
  const QString keyword = editType();
  if ((keyword == QLatin1String("OneOf") || keyword == QLatin1String("HeteroOneOf")) && !m_items.isEmpty())
    RaiseError(QXERR_TOOMANYOBJECTS, source("Add"), LocalString(kTooManyText));

  // A position left out arrives either as an invalid variant from the shorter overloads or as the
  // marker IsMissing recognises.
  const bool hasBefore = Before.isValid() && !qx::vb::IsMissing(Before);
  const bool hasAfter = After.isValid() && !qx::vb::IsMissing(After);
  // After wins when both positions are given. With items A and B, After 1 inserts at index 1 and
  // Before 2 does too, both giving A, new, B. On an empty list each explicit position is refused.
  if (hasAfter) {
    const qint32 after = qx::vb::CLng(After);
    if (after < 1 || after > m_items.size()) throw qx::com::ComError(qx::com::InvalidProcedureCall);
    m_items.insert(after, item);
  } else if (hasBefore) {
    const qint32 before = qx::vb::CLng(Before);
    if (before < 1 || before > m_items.size()) throw qx::com::ComError(qx::com::InvalidProcedureCall);
    m_items.insert(before - 1, item);
  } else {
    m_items << item;
  }
  return item;
}

// ---- writing back -------------------------------------------------------------------------------

QString OfCollection::writeTypedLines() {
  // Writes one line per item in the class:type:name form that Add reads, such as
  // Definition:Entity:Customer. An empty collection gives empty text.
  const QString word = meta().OfMajorTypeName(m_property);
  QString out;
  for (const qx::com::ObjectRef& item : m_items)
    out += word + u':' + QuoteNameIfNeeded(itemTypeName(item)) + u':' + itemGetField(item, 12) + QStringLiteral("\r\n");
  return out;
}

// Rebuilds the whole property text from m_items, so what the list lacks is dropped from the owner.
// No itemSave follows here, unlike for items made in findOrCreate.
void OfCollection::SetProperty() {
  checkSet("SetProperty");
  const qx::com::ObjectRef& property = m_property;
  const QString keyword = editType();
  const QString propName = meta().PropertyName(property);
  QString value;
  if (isHetero()) {
    value = writeTypedLines();
  } else if (keyword == QLatin1String("OneOf") || keyword == QLatin1String("ListOf")) {
    // The present value is read for the text stored in front of each reference, which m_items does
    // not hold. If it cannot be read, entries are written without that text.
    qx::xml::Document current = qx::xml::Document::create();
    bool loaded = false;
    try {
      loaded = current.loadXML(itemPropertyAsXML(m_owner, propName));
    } catch (const qx::com::ComError&) {
    }
    const qint32 ownerClass = itemQXClass(m_owner);
    const qint32 ownerType = ownerClass == kDefinitionClass ? itemQXType(m_owner) : 0;
    const qint32 editClass = meta().EditClass(property);
    const QList<qx::com::ObjectRef> keyedBy = meta().KeyedBy(property);
    QStringList entries;
    for (const qx::com::ObjectRef& item : m_items) {
      QString prefix;
      // An item that is capable but not numbered drops its stored prefix, so a cleared number does
      // not come back from the old text. One that is not capable keeps whatever stood before it.
      bool capable = false, numbered = false;
      const qint32 itemClass = itemQXClass(item);
      if (ownerClass == kDefinitionClass && itemClass == kDefinitionClass) {
        const qint32 itemType = itemQXType(item);
        // A non-zero editClass is needed in all three cases, and owner type 15 counts only
        // together with item type 105.
        if ((ownerType == 77 || itemType == 106 || (ownerType == 15 && itemType == 105)) && editClass != 0) {
          capable = true;
          if (itemGetProperty(item, LocalString(kNumberedFlagPropertyText)) == QLatin1String("T")) {
            // With the number 5 this gives @5, which remains the prefix when no stored text is
            // found below.
            prefix = u'@' + itemGetProperty(item, LocalString(kNumberPropertyText));
            numbered = true;
          }
        }
      }
      // The quoted form is what gets written; the plain one is needed as well, because the stored
      // text may hold the reference without quotes.
      QStringList parts, plainParts;
      for (const qx::com::ObjectRef& entry : keyedBy) {
        if (!typed(entry)) continue;
        const QString plain = itemGetProperty(item, meta().KeyedName(entry));
        plainParts << plain;
        parts << QuoteNameIfNeeded(plain);
      }
      if (loaded && (!capable || numbered)) {
        const QString id = QString::number(itemDdId(item));
        for (const qx::xml::Node& e : current.getElementsByTagName(QStringLiteral("QXRelatedItem"))) {
          if (e.getAttribute(QStringLiteral("DDID")) != id) continue;
          const qx::xml::Node before = e.previousSibling();
          // Without a text node in front there is nothing to carry over, and the prefix stays as
          // set above.
          if (before.isNull() || before.nodeType() != qx::xml::NodeType::Text) break;
          // The engine's text node may hold the whole stored line; only what stands before the
          // reference is a prefix, so a round trip does not repeat the reference.
          QString stored = before.nodeValue().trimmed();
          while (stored.endsWith(u',')) stored = stored.chopped(1).trimmed();
          // Stored text "@3 Customer," has lost its comma by now; removing the reference Customer
          // leaves @3, so the entry is written as @3 Customer. This replaces a prefix built from
          // the number property.
          for (const QString& reference : {parts.join(u'.'), plainParts.join(u'.')}) {
            if (reference.isEmpty() || !stored.endsWith(reference, Qt::CaseInsensitive)) continue;
            stored = stored.left(stored.size() - reference.size()).trimmed();
            break;
          }
          if (!stored.isEmpty()) prefix = stored + u' ';
          break;
        }
      }
      // Owner-supplied segments are not written, since GetFullKeyedName takes them from the owner
      // when the text is read.
      entries << prefix + parts.join(u'.');
    }
    // A single reference has no line break, and an empty list clears the property. In a ListOf
    // each entry, the last included, ends with a line break.
    if (keyword == QLatin1String("OneOf")) value = entries.isEmpty() ? QString() : entries.first();
    else
      for (const QString& e : entries) value += e + QStringLiteral("\r\n");
  } else {
    // Keywords that Initialize accepts but no branch above handles, such as ExpressionOf and
    // Minispec, end here: their collections can be read and changed in memory but not written
    // back.
    RaiseError(QXERR_INVALIDPROPERTY, source("SetProperty"), LocalString(kNotWritableText));
  }
  itemSetProperty(m_owner, propName, value);
}

}  // namespace qx::main
