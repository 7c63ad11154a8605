// Definition: the item's data document, one property as XML, the list of a relational
// property, the related-items list and the export through the XML component.
#include "main/infrastructure/DataEnvelope.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/OfCollection.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QScopeGuard>

namespace qx::main {

namespace {

constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_BADDDID = 8195;
constexpr qint32 kInvalidObjectText = 49;
constexpr qint32 kBadIdText = 52;
constexpr qint32 kExportFailedText = 54;
constexpr qint32 kRelatedItemsList = 4;

QString source(const char* member) { return QStringLiteral("Definition.") + QLatin1String(member); }

}  // namespace

QString Definition::GetPropertyAsXML(const QString& Propname) {
  checkOpen("GetPropertyAsXML");
  QVariantList args{m_handle, Propname, QString(), 0};
  const qint32 rc = qx::com::call(state().gServicesEngine, "GetPropertyAsXML", args).toInt();
  return rc == 0 ? args[2].toString() : QString();
}

QString Definition::GetDataAsXML() {
  const qx::com::ObjectRef metaItem = MetaItem();
  const qint32 id = ddId();
  const QString itemName = name();
  const qint32 qxClass = QXClass();
  const qint32 type = QXType();
  const QString typeName = TypeName();
  QString out = dataEnvelopeStart(id, itemName, qxClass, type, typeName);
  for (const QVariant& prop : qx::com::enumerate(qx::com::get(metaItem, "MetaProperties")))
    out += GetPropertyAsXML(qx::com::get(prop, "name").toString());
  out += QStringLiteral("</QXEdit>");
  return out;
}

bool Definition::SetDataAsXML(QString& strData) {
  const qx::com::ObjectRef encyRef = encyclopedia();  // 8194 when detached, not trapped
  Encyclopedia* ency = m_ency.get();
  const bool readOnlyBefore = ency->openObjectsAsReadOnly();
  bool restorePending = false;
  // A switch that its element left on is undone on every way out.
  const auto restore = qScopeGuard([&] {
    if (restorePending) ency->setOpenObjectsAsReadOnly(readOnlyBefore);
  });

  qx::xml::Document doc = qx::xml::Document::create();
  // A text that does not parse applies nothing; the caller hears of it by a False answer and
  // keeps its text unchanged.
  if (!doc.loadXML(strData)) return false;

  qx::xml::NodeList elements;
  try {
    elements = doc.selectNodes(QStringLiteral("*/QXProperty"));
  } catch (const std::exception&) {
    return true;
  }
  bool changed = false;
  for (const qx::xml::Node& element : elements) {
    try {
      const QString propName = requiredDataAttribute(element, QStringLiteral("QXPrpName"));
      if (propName.isEmpty()) continue;
      const QString value = requiredDataAttribute(element, QStringLiteral("QXPrpValue"));
      const QString modification = element.getAttribute(QStringLiteral("QXPrpModification"));
      const bool add = modification == QLatin1String("AddDDID");
      const bool remove = modification == QLatin1String("RemoveDDID");
      if (modification.isEmpty()) {
        SetProperty(propName, NormaliseLineBreaks(value));
      } else if (add || remove) {
        ency->setOpenObjectsAsReadOnly(true);
        restorePending = true;
        const qx::com::ObjectRef listRef = GetPropertyAsCollection(propName);
        auto* list = qobject_cast<OfCollection*>(listRef.get());
        if (list) {
          qint32 id = qx::vb::CLng(QVariant(value));
          if (add) {
            const qx::com::ObjectRef def = ency->GetDefinitionById(id);
            if (!def.isNothing()) {
              QVariant item = QVariant::fromValue(def);
              list->Add(item);
              list->SetProperty();
            }
          } else {
            for (qint32 i = 1; i <= list->Count(); ++i) {
              if (qx::vb::CLng(qx::com::get(list->Item(i), "ddId")) != id) continue;
              list->Remove(i);
              list->SetProperty();
              break;
            }
          }
        }
        ency->setOpenObjectsAsReadOnly(readOnlyBefore);
        restorePending = false;
      }
    } catch (const qx::com::ComError& e) {
      try {
        qx::xml::Node target = element;
        target.setAttribute(QStringLiteral("ExceptionMessage"), e.description());
        target.setAttribute(QStringLiteral("ExceptionCode"), QString::number(e.number()));
      } catch (...) {
      }
      changed = true;
    }
  }
  if (changed) strData = doc.xml();
  return true;
}

qx::com::ObjectRef Definition::GetPropertyAsCollection(const QString& Propname) {
  checkOpen("GetPropertyAsCollection");
  auto list = qx::com::makePtr<OfCollection>();
  list->Initialize(qx::com::ObjectRef(this), Propname);
  return qx::com::ObjectRef(list);
}

qx::com::ObjectRef Definition::GetRelatedObjects(qint32 RelType) {
  checkOpen("GetRelatedObjects");
  if (m_ddId == 0) RaiseError(QXERR_BADDDID, source("GetRelatedObjects"), LocalString(kBadIdText));
  auto list = qx::com::makePtr<QXObjects>();
  list->SetEncyclopedia(m_ency.get());
  list->Init(kRelatedItemsList, m_ddId, nullptr, RelType, QString());
  return qx::com::ObjectRef(list);
}

bool Definition::GetXML(QString& strXMLTextOut) {
  try {
    if (!isOpen()) RaiseError(QXERR_INVALIDOBJECT, source("GetXML"), LocalString(kInvalidObjectText));
    if (m_ddId == 0) RaiseError(QXERR_BADDDID, source("GetXML"), LocalString(kBadIdText));
    const qx::com::Ptr<qx::com::Object> component = qx::com::createObject(QString::fromLatin1(kXmlComponentClass));
    QVariantList args{m_ddId, m_qxClass, strXMLTextOut, 0};
    const qint32 rc = qx::vb::CLng(qx::com::call(component, "ExportItemXML", args));
    strXMLTextOut = args[2].toString();
    return rc == 0;
  } catch (const qx::com::ComError& e) {
    RaiseError(e.number(), source("GetXML"), LocalString(kExportFailedText) + e.description());
  }
}

QString Definition::xml() {
  QString text;
  return GetXML(text) ? text : QString();
}

}  // namespace qx::main
