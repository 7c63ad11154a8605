// Definition: the item's data document, one property as XML, the list of a relational
// property, the related-items list and the export through the XML component.
#include "main/infrastructure/DataEnvelope.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelReads.h"
#include "main/objectmodel/OfCollection.h"
#include "main/objectmodel/PropertiesXml.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

namespace qx::main {

namespace {

constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_BADDDID = 8195;
// Message numbers for LocalString: 49 goes with error 8194, 52 with 8195, and 54 is the prefix
// GetXML puts before the text of an error.
constexpr qint32 kInvalidObjectText = 49;
constexpr qint32 kBadIdText = 52;
constexpr qint32 kExportFailedText = 54;
constexpr qint32 kRelatedItemsList = 4;

QString source(const char* member) { return QStringLiteral("Definition.") + QLatin1String(member); }

}  // namespace

// The engine hands the XML back in slot 2 of args, which goes in empty. A nonzero return code
// gives an empty string, so a caller cannot tell a failed read from a property without XML.
QString Definition::GetPropertyAsXML(const QString& Propname) {
  checkOpen("GetPropertyAsXML");
  QVariantList args{m_handle, Propname, QString(), 0};
  const qint32 rc = qx::com::call(state().gServicesEngine, "GetPropertyAsXML", args).toInt();
  return rc == 0 ? args[2].toString() : QString();
}

// Builds one document: the envelope start made from six values of the item, then the XML of each
// metamodel property, then the closing tag. A property whose read returns a nonzero code adds
// nothing and the loop goes on.
QString Definition::GetDataAsXML() {
  const qx::com::ObjectRef metaItem = MetaItem();
  const qint32 id = ddId();
  const QString itemName = name();
  const qint32 qxClass = QXClass();
  const qint32 type = QXType();
  const QString typeName = TypeName();
  QString out = dataEnvelopeStart(id, itemName, qxClass, type, typeName);
  for (const qx::com::ObjectRef& prop : metaModelReads().MetaProperties(metaItem))
    out += GetPropertyAsXML(metaModelReads().PropertyName(prop));
  // Must match the root element that dataEnvelopeStart opens.
  out += QStringLiteral("</QXEdit>");
  return out;
}

bool Definition::SetDataAsXML(QString& strData) {
  const qx::com::ObjectRef encyRef = encyclopedia();  // 8194 when detached, not trapped
  // m_ency is an uncounted reference, so this lock keeps the Encyclopedia alive while the
  // properties are applied.
  const qx::com::Ptr<Encyclopedia> ency = m_ency.lock();
  return ApplyPropertiesXml(strData, propertiesXmlTarget(this, [&] { return ency; }),
                            PropertiesXmlFailures::MarkEachAndGoOn);
}

qx::com::ObjectRef Definition::GetPropertyAsCollection(const QString& Propname) {
  checkOpen("GetPropertyAsCollection");
  auto list = qx::com::makePtr<OfCollection>();
  list->Initialize(qx::com::ObjectRef(this), Propname);
  return qx::com::ObjectRef(list);
}

qx::com::ObjectRef Definition::GetRelatedObjects(qint32 RelType) {
  checkOpen("GetRelatedObjects");
  // An open wrapper can still have id 0; the list is keyed by the id, so that case raises 8195
  // before a list is made.
  if (m_ddId == 0) RaiseError(QXERR_BADDDID, source("GetRelatedObjects"), LocalString(kBadIdText));
  auto list = qx::com::makePtr<QXObjects>();
  list->SetEncyclopedia(m_ency.get());
  list->Init(kRelatedItemsList, m_ddId, nullptr, RelType, QString());
  return qx::com::ObjectRef(list);
}

bool Definition::GetXML(QString& strXMLTextOut) {
  try {
    // Raised inside the try on purpose: the catch keeps the number and puts text 54 in front, so a
    // closed wrapper gives 8194 with text 54 followed by text 49.
    if (!isOpen()) RaiseError(QXERR_INVALIDOBJECT, source("GetXML"), LocalString(kInvalidObjectText));
    if (m_ddId == 0) RaiseError(QXERR_BADDDID, source("GetXML"), LocalString(kBadIdText));
    const qx::com::Ptr<qx::com::Object> component = qx::com::createObject(QString::fromLatin1(kXmlComponentClass));
    QVariantList args{m_ddId, m_qxClass, strXMLTextOut, 0};
    const qint32 rc = qx::vb::CLng(qx::com::call(component, "ExportItemXML", args));
    // The caller's string is replaced even when the return code is nonzero; an error raised
    // earlier leaves it as it was.
    strXMLTextOut = args[2].toString();
    return rc == 0;
  } catch (const qx::com::ComError& e) {
    RaiseError(e.number(), source("GetXML"), LocalString(kExportFailedText) + e.description());
  }
}

// A nonzero export code becomes an empty string, but errors raised by GetXML still reach the
// caller.
QString Definition::xml() {
  QString text;
  return GetXML(text) ? text : QString();
}

}  // namespace qx::main
