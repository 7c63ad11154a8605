// Diagram: the repository XML through the XML component, and the data envelope of its
// properties.
#include "main/infrastructure/DataEnvelope.h"
#include "main/diagram/Diagram.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/objectmodel/PropertiesXml.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

namespace qx::main {

namespace {

constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_BADDDID = 8195;
constexpr qint32 kInvalidObjectText = 56;
constexpr qint32 kBadIdText = 60;
constexpr qint32 kExportFailedText = 70;
constexpr qint32 kApplyFailedText = 183;

// Error source name, such as "Diagram.GetXML" for "GetXML".
QString procedure(const char* member) { return QStringLiteral("Diagram.") + QLatin1String(member); }

}  // namespace

// Exports by handle when the diagram is in DGX mode and has one, otherwise by id and class. A
// non-zero code from the component gives false, whereas a ComError is raised again with its number
// and a prefixed text; callers must allow for both.
bool Diagram::GetXML(QString& strXMLTextOut) {
  try {
    if (!parent()) RaiseError(QXERR_INVALIDOBJECT, procedure("GetXML"), LocalString(kInvalidObjectText));
    if (m_ddId == 0) RaiseError(QXERR_BADDDID, procedure("GetXML"), LocalString(kBadIdText));
    const qx::com::Ptr<qx::com::Object> component = qx::com::createObject(QString::fromLatin1(kXmlComponentClass));
    qint32 rc = 0;
    if (m_dgxMode && m_handle != 0) {
      QVariantList args{m_handle, strXMLTextOut, -1};
      rc = qx::vb::CLng(qx::com::call(component, "ExportDiagramXML", args));
      // The component returns its XML through the argument list, at index 1 here and index 2 in
      // the other branch. Only this route adds the declaration and the Class element around it.
      strXMLTextOut = QLatin1String(kXmlDeclaration) + QStringLiteral("<Class>") + args[1].toString() +
                      QStringLiteral("</Class>");
    } else {
      QVariantList args{m_ddId, m_qxClass, strXMLTextOut, -1};
      rc = qx::vb::CLng(qx::com::call(component, "ExportItemXML", args));
      strXMLTextOut = args[2].toString();
    }
    return rc == 0;
  } catch (const qx::com::ComError& e) {
    RaiseError(e.number(), procedure("GetXML"), LocalString(kExportFailedText) + e.description());
  }
}

// A false result becomes an empty string, but errors raised by GetXML still pass through.
QString Diagram::xml() {
  QString text;
  return GetXML(text) ? text : QString();
}

// Shared body of SetXML and SetXML2. dontSave has three states: -1 means the caller has no such
// option, 0 and 1 carry the flag. Without DGX mode or a handle nothing is applied, and the
// modified text comes back as it was given.
QString Diagram::setXml(const char* member, QString& modified, QString& original, qint32 dontSave) {
  try {
    if (!parent()) RaiseError(QXERR_INVALIDOBJECT, procedure(member), LocalString(kInvalidObjectText));
    if (m_ddId == 0) RaiseError(QXERR_BADDDID, procedure(member), LocalString(kBadIdText));
    if (m_dgxMode && m_handle != 0) {
      const qx::com::Ptr<qx::com::Object> component = qx::com::createObject(QString::fromLatin1(kXmlComponentClass));
      QVariantList args{modified, original, m_handle};
      // The argument count must match the method chosen below, so both test dontSave >= 0: -1
      // sends three arguments to ApplyDiagramXML, 0 or 1 sends four to ApplyDiagramXML2.
      if (dontSave >= 0) args << (dontSave != 0);
      const qint32 rc =
          qx::vb::CLng(qx::com::call(component, dontSave >= 0 ? "ApplyDiagramXML2" : "ApplyDiagramXML", args));
      // The component's text is taken over whatever the return code, so the caller's string
      // changes even when the code is not zero.
      modified = args[0].toString();
      // The engine may have reused the handles of the symbols it changed: every wrapper made
      // before is detached, as after any other change of the diagram's content.
      if (rc == 0) ReleaseSymbols();
    }
    return modified;
  } catch (const qx::com::ComError& e) {
    RaiseError(e.number(), procedure(member), LocalString(kApplyFailedText) + e.description());
  }
}

QString Diagram::SetXML(QString& strModifiedXML, QString& strOriginalXML) {
  return setXml("SetXML", strModifiedXML, strOriginalXML, -1);
}

// Maps the flag to 1 or 0, never -1, so the four-argument call is always the one chosen.
QString Diagram::SetXML2(QString& strModifiedXML, QString& strOriginalXML, bool bDontSave) {
  return setXml("SetXML2", strModifiedXML, strOriginalXML, bDontSave ? 1 : 0);
}

// Gathers the identifying values first, since the envelope's start needs them, then appends each
// property in the order of the meta item's list. The closing tag here has to match the element
// dataEnvelopeStart opens.
QString Diagram::GetDataAsXML() {
  const qint32 id = ddId();
  const QString itemName = name();
  const qint32 qxClass = QXClass();
  const qint32 type = QXType();
  const QString typeName = TypeName();
  const qx::com::ObjectRef metaItem = MetaItem();
  QString out = dataEnvelopeStart(id, itemName, qxClass, type, typeName);
  for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(metaItem).propertyList())
    out += GetPropertyAsXMLInner(prop->name());
  return out + QStringLiteral("</QXEdit>");
}

bool Diagram::SetDataAsXML(QString& strData) {
  // The validity check is handed over as a callback, so it runs when the property code asks for
  // it, and its errors name SetDataAsXML. StopAtFirst selects ending at the first failure.
  return ApplyPropertiesXml(strData, propertiesXmlTarget(this, [this] { return checkValid("SetDataAsXML"); }),
                            PropertiesXmlFailures::StopAtFirst);
}

}  // namespace qx::main
