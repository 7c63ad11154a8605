/*
 * Reads one property's definition through two engine calls and two services calls, keeps the
 * values, and derives names, keying rules, reference types, a value list and XML attributes from
 * them. InitMetaProperty needs the class, type and property number first, since they select the
 * record, and the parent too, since it hands the property to its owner when one of the from or to
 * fields is set. For the longer data it keeps only chain handles; KeyedBy, RefTypes and List
 * follow these on first use and keep the result. The parent is a weak reference, so methods that
 * need it test whether it is still there.
 */
#include "main/metamodel/MetaProperty.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaKeyedBy.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaRefType.h"
#include "main/objectmodel/QXCollection.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include <array>

namespace qx::main {

namespace {

constexpr qint32 kPropertyNameSize = 128;
constexpr qint32 kTextSize = 32768;
constexpr qint32 kTypeNameSize = 129;
// This size and the next three limit the texts of GetPropertyDetails. That call is given no sizes,
// so InitMetaProperty cuts its texts to these lengths itself.
constexpr qint32 kLegendSize = 255;
constexpr qint32 kMirrorsSize = 128;
constexpr qint32 kWhereSize = 32768;
constexpr qint32 kReferencedInSize = 127;
// The name of a referenced type that stands for any type.
constexpr qint32 kAnyTypeString = 44255;

// Both values go in through one arg call, so a "%2" inside a value is not replaced in turn.
// Nothing is escaped here: a caller with free text has to do that first, as
// GetInheritedFromAttributes does.
QString attribute(const char* name, const QString& value) {
  return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value);
}

QString truth(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

}  // namespace

// The result is the position in the list plus one, so the order of the names must match the
// EditClassTypes values: QXCForeignKeyGrid stands fourth and gives 4. A new name belongs at the
// end, together with a new enum value.
qint32 EditClassOfName(const QString& name) {
  static const std::array<QString, 9> names = {
      QStringLiteral("QXCPropertyOneOfBase"),      QStringLiteral("QXCPropertyOneOfReadOnlyBase"),
      QStringLiteral("QXCPropertyAttributeGrid"),  QStringLiteral("QXCForeignKeyGrid"),
      QStringLiteral("QXCPropertyColumnGrid"),     QStringLiteral("QXCPKorIndexAttrsProperty"),
      QStringLiteral("QXCPKAndIndexListProperty"), QStringLiteral("QXCPropertyDSExp"),
      QStringLiteral("QXCPropertyTextAsCode")};
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return qint32(i + 1);
  return EDITCLASS_None;
}

// Numbers count from 1: 1 gives "Text", 10 gives "OneOf", 19 gives "Float", while 0 and 20 come
// back as "0" and "20". KeyedBy compares these names with its own list of reference types, so a
// changed spelling or order here also changes which properties get derived keying rules.
QString EditTypeName(qint32 editType) {
  static const std::array<const char*, 19> names = {
      "Text",   "Date",         "Numeric", "Boolean",    "Expression", "Minispec",   "Time",
      "ListOf", "ExpressionOf", "OneOf",   "TemplateOf", "ParmListOf", "ParmOneOf",  "HeteroListOf",
      "HeteroOneOf", "Button",  "Color",   "URLs",       "Float"};
  if (editType >= 1 && editType <= qint32(names.size())) return QString::fromLatin1(names[size_t(editType - 1)]);
  return QString::number(editType);
}

MetaProperty::MetaProperty() = default;
MetaProperty::~MetaProperty() {
  m_colKeyedBy.reset();
  m_colRefTypes.reset();
}

void MetaProperty::SetParentMetaItem(MetaItem* owner) { m_parent = owner; }

qx::com::ObjectRef MetaProperty::metaItem() const { return qx::com::ObjectRef(m_parent.lock()); }

void MetaProperty::InitMetaProperty() {
  // Slot 4 is the size of the name in slot 3, which is why the numbers start at slot 5.
  QVariantList record{m_lngClass, m_lngTypeNumber, m_lngPropertyNumber, QString(), kPropertyNameSize, 0, 0, 0, 0, 0, 0, 0, 0};
  CheckImfResult(ImfCall("QXGetMetaDataProperty", record));
  m_strName = record[3].toString();
  m_lngEditType = record[5].toInt();
  m_lngEditLength = record[6].toInt();
  m_lngKey = record[7].toInt();
  m_lngOfMajorType = record[8].toInt();
  m_lngOfMinorType = record[9].toInt();
  m_lngOfRelateType = record[10].toInt();
  m_lngOfFlags = record[11].toInt();
  m_lngKeyedByHandle = record[12].toInt();

  // Six texts, each followed by its size, fill slots 3 to 14, so the texts are read from the odd
  // slots 3 to 13 and the numbers from 15 on.
  QVariantList more{m_lngClass, m_lngTypeNumber, m_lngPropertyNumber,
                    QString(), kTextSize, QString(), kTextSize, QString(), kTextSize,
                    QString(), kTextSize, QString(), kTextSize, QString(), kTextSize,
                    0, 0, 0, 0, 0, 0, 0, 0};
  CheckImfResult(ImfCall("QXGetMetaDataProperty2", more));
  m_strDefault = more[3].toString();
  m_strHelp = more[5].toString();
  m_strLabel = more[7].toString();
  m_strAltLabelLong = more[9].toString();
  m_strAltLabelShort = more[11].toString();
  const QString editClassName = more[13].toString();
  m_lngRangeMin = more[15].toInt();
  m_lngRangeMax = more[16].toInt();
  m_lngEditFlags = more[17].toInt();
  m_lngRequired = more[18].toInt();
  m_lngHelpId = more[19].toInt();
  m_lngRefTypeHandle = more[20].toInt();
  m_lngValueListHandle = more[21].toInt();
  m_lngMetaFlags = more[22].toInt();

  // The four texts stand side by side in slots 9 to 12, with no sizes between them as in the two
  // records above.
  QVariantList details{m_lngClass, m_lngTypeNumber, m_lngPropertyNumber, 0, 0, 0, 0, 0, 0,
                       QString(), QString(), QString(), QString(), 0, 0};
  ServicesCall("GetPropertyDetails", details);  // the result code is not examined
  m_lngAsGUID = details[3].toInt();
  m_lngInheritedFrom = details[4].toInt();
  m_lngFromDef = details[5].toInt();
  m_lngToDef = details[6].toInt();
  m_lngFromTag = details[7].toInt();
  m_lngToTag = details[8].toInt();
  m_strLegend = details[9].toString().left(kLegendSize);
  m_strMirrors = details[10].toString().left(kMirrorsSize);
  m_strWhere = details[11].toString().left(kWhereSize);
  m_strReferencedIn = details[12].toString().left(kReferencedInSize);
  m_lngFloatInt = details[13].toInt();
  m_lngFloatDec = details[14].toInt();

  // The owner hears of the property only here, so a parent set after this call would not be told.
  // One property may fill several of these roles.
  if (const qx::com::Ptr<MetaItem> owner = m_parent.lock()) {
    if (m_lngFromDef != 0) owner->SetFromDefProperty(this);
    if (m_lngToDef != 0) owner->SetToDefProperty(this);
    if (m_lngFromTag != 0) owner->SetFromTagProperty(this);
    if (m_lngToTag != 0) owner->SetToTagProperty(this);
  }

  // An empty variable with the maximum beside it, as for the type's mode.
  QVariantList mode{m_lngClass, m_lngTypeNumber, m_lngPropertyNumber, QString(), kTextSize, 0};
  ServicesCall("GetModeText", mode);  // the result code is not examined
  m_strMode = mode[3].toString().trimmed();
  m_lngModeNumber = mode[5].toInt();

  m_lngEditClass = EditClassOfName(editClassName);
  // Both lists are built when first asked for (most properties are never asked).
  m_colKeyedBy.reset();
  // Dropping the lists together with their flags makes a second initialisation follow the new
  // handles instead of returning what the old ones led to.
  m_colRefTypes.reset();
  m_blnKeyedByBuilt = m_blnRefTypesBuilt = false;
  // 0 marks the property as free until a MetaPage claims it for its group.
  m_lngGroupNumber = 0;
}

QString MetaProperty::OfMajorTypeName() const {
  switch (m_lngOfMajorType) {
    case 1: return QStringLiteral("Diagram");
    case 2: return QStringLiteral("Symbol");
    case 3: return QStringLiteral("Definition");
    default: return QString();
  }
}

QString MetaProperty::OfMinorTypeName() const {
  if (m_lngOfMinorType == -1) return LocalString(kAnyTypeString);
  if (m_lngOfMinorType >= 1) {
    QVariantList args{m_lngOfMajorType, m_lngOfMinorType, QString(), kTypeNameSize};
    CheckImfResult(ImfCall("QXGetMinorTypeName2", args));
    return args[2].toString();
  }
  return QString::number(m_lngOfMinorType);
}

qx::com::ObjectRef MetaProperty::inheritedPropertyFrom() const {
  try {
    // The class is taken from the owner, not from m_lngClass, because the lookup needs the class
    // object itself. With no owner, no class object or a class other than 3, the answer is Nothing
    // before any lookup of m_lngInheritedFrom is tried.
    const qx::com::Ptr<MetaItem> owner = m_parent.lock();
    const qx::com::Ptr<MetaClass> cls = owner ? owner->owningClass() : nullptr;
    if (!cls || cls->Class() != 3) return {};
    return qx::com::ObjectRef(cls->metaItem(m_lngInheritedFrom));
  } catch (const qx::com::ComError&) {
    // Never raised: a type that cannot be reached is no answer.
    return {};
  }
}

// The rules collect in a local collection that reaches the member only at the end. An exception on
// the way therefore leaves the built flag false and no half-filled list behind. A property with
// neither a chain nor a referenced type gets an empty collection, not null.
qx::com::Ptr<QXCollection> MetaProperty::KeyedBy() {
  if (m_blnKeyedByBuilt) return m_colKeyedBy;
  auto rules = qx::com::makePtr<QXCollection>();
  const auto addRule = [&](const qx::com::Ptr<MetaKeyedBy>& rule) {
    rule->SetParentMetaProperty(this);
    rules->add(qx::com::ObjectRef(rule));
  };
  static const QStringList referenceTypes = {
      QStringLiteral("OneOf"),      QStringLiteral("ListOf"),     QStringLiteral("HeteroOneOf"),
      QStringLiteral("HeteroListOf"), QStringLiteral("ExpressionOf"), QStringLiteral("TemplateOf"),
      QStringLiteral("ParmListOf"), QStringLiteral("ParmOneOf"),  QStringLiteral("Minispec")};
  if (m_lngKeyedByHandle != 0) {
    // InitMetaKeyedBy hands back the following handle in its second argument, and 0 ends the
    // chain. The parent is set before that call, so the rule already has it while its record is
    // read.
    for (qint32 handle = m_lngKeyedByHandle; handle != 0;) {
      auto rule = qx::com::makePtr<MetaKeyedBy>();
      rule->SetParentMetaProperty(this);
      qint32 next = 0;
      rule->InitMetaKeyedBy(handle, next);
      rules->add(qx::com::ObjectRef(rule));
      handle = next;
    }
  } else if (referenceTypes.contains(EditType()) && m_lngOfMajorType > 0 && m_lngOfMinorType > 0) {
    // The referenced type through the application's metamodel. A reference property that names
    // no type (a choice from a value list, a hetero property) has no keys to derive: without
    // this test its KeyedBy, and every metamodel document holding it, would fail.
    const qx::com::Ptr<QXCollection> properties =
        requireApplicationMetaItem(m_lngOfMajorType, m_lngOfMinorType).MetaProperties();
    // The collection counts from 1, so the loop runs up to and including the count.
    const qint32 count = properties->Count();
    for (qint32 i = 1; i <= count; ++i) {
      MetaProperty& property = objectAs<MetaProperty>(properties->Item(i));
      if (!property.Key()) continue;
      auto rule = qx::com::makePtr<MetaKeyedBy>();
      rule->SetKeyedByValues(property.name(), QString(), 1);
      addRule(rule);
    }
    // Added whether or not a key was found, so a derived list is not left empty: a type with the
    // keys Model and Owner gives Model, Owner, Name, and a type without keys gives just Name.
    auto name = qx::com::makePtr<MetaKeyedBy>();
    name->SetKeyedByValues(QStringLiteral("Name"), QString(), 1);
    addRule(name);
  }
  m_colKeyedBy = rules;
  m_blnKeyedByBuilt = true;
  return m_colKeyedBy;
}

qx::com::Ptr<QXCollection> MetaProperty::RefTypes() {
  if (m_blnRefTypesBuilt) return m_colRefTypes;
  auto types = qx::com::makePtr<QXCollection>();
  for (qint32 handle = m_lngRefTypeHandle; handle != 0;) {
    qint32 refType = 0, next = 0;
    // An error here leaves the method, because without this record the next handle is unknown. The
    // try block below covers only the name and the entry, where a failure costs a single type.
    CheckImfResult(qxdesign().GetMetaDataRefType(handle, &refType, &next));
    // Moves on before the name is read; otherwise a type that is skipped would be tried again
    // without end.
    handle = next;
    try {
      QVariantList args{m_lngOfMajorType, refType, QString(), kTypeNameSize};
      CheckImfResult(ImfCall("QXGetMinorTypeName2", args));
      auto type = qx::com::makePtr<MetaRefType>();
      type->setRefType(refType);
      type->setRefTypeName(args[2].toString());
      types->add(qx::com::ObjectRef(type), type->RefTypeName());
    } catch (const qx::com::ComError& e) {
      // Reported and skipped; an unattended run writes the report to the log, not a box.
      const QString text = QString::number(e.number()) + e.description();
      if (state().gQuietMode)
        WriteLog(text);
      else
        qx::win::MsgBox(text, qx::win::vbOKOnly);
    }
  }
  m_colRefTypes = types;
  m_blnRefTypesBuilt = true;
  return m_colRefTypes;
}

// The bits are tested on every call, before the kept list is looked at, so a list given through
// setList stays hidden while both are clear. Flags 12 pass (12 & 6 is 4) and flags 9 do not (9 & 6
// is 0).
qx::com::ObjectRef MetaProperty::List() {
  // The edit flags' list bits: EDITFLAG_LIST (2) and EDITFLAG_LISTONLY (4).
  if ((m_lngEditFlags & 6) == 0) return {};
  if (!m_list) {
    m_list = qx::com::makePtr<MetaList>();
    m_list->InitMetaList(m_lngValueListHandle);
  }
  return qx::com::ObjectRef(m_list);
}

// List builds its own list only when none is held, so one set here beforehand keeps it from
// reading the value list handle. Setting null makes the next permitted List call build one again.
void MetaProperty::setList(qx::com::Ptr<MetaList> list) { m_list = std::move(list); }

// Gives empty text when no type is found, so a caller can append the result without a test. The
// type name is escaped because it may hold characters that XML reserves; the number needs no
// escaping.
QString MetaProperty::GetInheritedFromAttributes() const {
  const qx::com::Ptr<MetaItem> from = inheritedPropertyFrom().ptr<MetaItem>();
  if (!from) return QString();
  return attribute("InheritedFromName", EscapeXml(from->TypeName())) +
         attribute("InheritedFromType", QString::number(from->TypeNumber()));
}

// For a class 3 property both attributes are written even when false, for example FromDef="TRUE"
// followed by ToDef="FALSE"; other classes get empty text.
QString MetaProperty::GetDefPropertyAttributes() const {
  // The class number is the owning type's.
  if (m_lngClass != 3) return QString();
  return attribute("FromDef", truth(IsFromDefProperty())) + attribute("ToDef", truth(IsToDefProperty()));
}

QString MetaProperty::GetTagPropertyAttributes() const {
  // Like the relation ends above, only definition types carry them.
  if (m_lngClass != 3) return QString();
  return attribute("FromTag", truth(IsFromTagProperty())) + attribute("ToTag", truth(IsToTagProperty()));
}

}  // namespace qx::main
