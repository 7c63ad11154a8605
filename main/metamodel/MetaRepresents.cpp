/*
 * Works out which definition types, or which of their properties, a symbol type stands for, and
 * writes them as an XML fragment. InitMetaRepresents has to run first, since it sets the owner,
 * the symbol type and the kind of representation that steers the rest. The first full read through
 * MetaObjects gathers number records from the engine library; GetRepresentedObject turns records
 * into metamodel objects on that read and on later ones. GetRepresentsXML builds its text from the
 * same collection.
 */
#include "main/metamodel/MetaRepresents.h"
#include "main/metamodel/MetaCalls.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <exception>

namespace qx::main {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The value goes in as it stands, so text that may hold markup characters must pass through
// EscapeXml first. One arg call fills both places, so a "%1" inside a name is left alone.
QString tight(const QString& name, const QString& value) {
  return QStringLiteral(" %1=\"%2\"").arg(name, value);
}

}  // namespace

MetaRepresents::MetaRepresents() = default;

MetaRepresents::~MetaRepresents() { m_represented.clear(); }

// The owner is held weakly, so MetaObjects has to lock it on each read and copes with an owner
// that is gone.
void MetaRepresents::InitMetaRepresents(MetaItem* owner, qint32 symbolType) {
  m_owner = owner;
  m_lngSymbolType = symbolType;
  m_lngRepresentationalType = qxdesign().SymbolRepresentsRepConType(symbolType);
}

QString MetaRepresents::RepresentationalName() const {
  switch (m_lngRepresentationalType) {
    case enuQXSYM_NONE: return QStringLiteral("Non-representational");
    case enuQXSYM_NODE: return QStringLiteral("Node");
    case enuQXSYM_EXPLREL: return QStringLiteral("Explicit Relationship");
    case enuQXSYM_IMPLREL: return QStringLiteral("Implicit Relationship");
    default: return QString();
  }
}

void MetaRepresents::fillRepresentedList(MetaItem& owner) {
  const qint32 t = owner.TypeNumber();
  switch (m_lngRepresentationalType) {
    case enuQXSYM_IMPLREL: {
      qint32 defType = -1, index = -1;
      qxdesign().FirstSymbolRepresentsImplicitRelation(t, &defType, &index);
      while (defType > -1 && index > -1) {
        // The engine's index counts from 0 and the record's property number from 1: index 0 is
        // kept as 1, the position GetRepresentedObject later asks for.
        m_represented.append({defType, index + 1});
        // The next call writes its answer into defType and index, so the place to go on from is
        // passed in copies.
        const qint32 previousType = defType, previousIndex = index;
        qxdesign().NextSymbolRepresentsImplicitRelation(t, previousType, previousIndex, &defType, &index);
      }
      break;
    }
    case enuQXSYM_NODE:
    case enuQXSYM_EXPLREL: {
      qint32 defType = qxdesign().FirstSymbolRepresentsDefinition(t);
      while (defType > -1) {
        m_represented.append({defType, -1});
        defType = qxdesign().NextSymbolRepresentsDefinition(t, defType);
      }
      break;
    }
    case enuQXSYM_NONE: {
      QVariantList args{t, 0};
      CheckImfResult(ImfCall("QXGetMetaDataSymbolDefinitionType", args));
      // The engine writes the type into the second argument; 0 means there is none, and the list
      // stays empty.
      const qint32 defType = args[1].toInt();
      if (defType != 0) m_represented.append({defType, -1});
      break;
    }
    default: break;
  }
}

qx::com::Ptr<QXCollection> MetaRepresents::MetaObjects() {
  auto result = qx::com::makePtr<QXCollection>();
  const qx::com::Ptr<MetaItem> owner = m_owner.lock();
  // These early returns leave m_blnListMade false, so a read made before the object is ready does
  // not use up the one filling of the list.
  if (!owner || owner->Class() != 2 || m_lngSymbolType < 0) return result;
  if (!m_blnListMade) {
    // The read that makes the list reports nothing: it ends with what it has found so far,
    // and the list keeps its records without being filled again.
    m_blnListMade = true;
    try {
      fillRepresentedList(*owner);
      for (const MetaRepresentsType& record : m_represented) {
        const qx::com::ObjectRef object = GetRepresentedObject(record);
        if (!object.isNothing()) result->add(object);
      }
    } catch (const std::exception&) {
    }
    return result;
  }
  // Nothing is caught here: an exception from a lookup reaches the caller, where the first read
  // would have returned a shorter collection.
  for (const MetaRepresentsType& record : m_represented) {
    const qx::com::ObjectRef object = GetRepresentedObject(record);
    if (!object.isNothing()) result->add(object);
  }
  return result;
}

qx::com::ObjectRef MetaRepresents::GetRepresentedObject(const MetaRepresentsType& record) const {
  if (record.lngDefType == 0) return {};
  MetaItem& type = requireApplicationMetaItem(3, record.lngDefType);
  if (m_lngRepresentationalType == enuQXSYM_IMPLREL)
    return qx::com::toObjectRef(type.MetaProperties()->Item(record.lngPropNum));
  return qx::com::ObjectRef(&type);
}

QString MetaRepresents::GetRepresentsXML() {
  const qx::com::Ptr<QXCollection> objects = MetaObjects();
  const qint32 n = objects->Count();
  if (n == 0) return QString();
  QString entries;
  for (qint32 i = 1; i <= n; ++i) {
    const QVariant object = objects->Item(i);
    // An implicit relation gives one MetaItem element for each property, so two properties of one
    // type write that type twice. The other kinds write a single empty element for each type.
    if (m_lngRepresentationalType == enuQXSYM_IMPLREL) {
      MetaProperty& property = objectAs<MetaProperty>(object);
      const MetaItem& type = metaItemOf(qx::com::toVariant(property.metaItem()));
      entries += QStringLiteral("<MetaItem  TypeName=\"") + EscapeXml(type.TypeName()) +
                 QStringLiteral("\"") + tight(QStringLiteral("TypeNumber"), QString::number(type.TypeNumber())) +
                 QStringLiteral(" >") + kCrLf + QStringLiteral("<MetaProperties>") + kCrLf +
                 QStringLiteral("<MetaProperty") + tight(QStringLiteral("Name"), EscapeXml(property.name())) +
                 QStringLiteral(" >") + kCrLf + QStringLiteral("</MetaProperty>") + kCrLf +
                 QStringLiteral("</MetaProperties>") + kCrLf + QStringLiteral("</MetaItem>") + kCrLf;
    } else {
      const MetaItem& type = metaItemOf(object);
      entries += QStringLiteral("<MetaItem") + tight(QStringLiteral("TypeName"), EscapeXml(type.TypeName())) +
                 tight(QStringLiteral("TypeNumber"), QString::number(type.TypeNumber())) +
                 QStringLiteral(" />") + kCrLf;
    }
  }
  return QStringLiteral("<Represents") + tight(QStringLiteral("RepresentationalType"), QString::number(m_lngRepresentationalType)) +
         tight(QStringLiteral("RepresentationalName"), RepresentationalName()) + QStringLiteral(">") + kCrLf +
         QStringLiteral("<MetaItems>") + kCrLf + entries + kCrLf + QStringLiteral("</MetaItems>") + kCrLf +
         QStringLiteral("</Represents>") + kCrLf;
}

}  // namespace qx::main
