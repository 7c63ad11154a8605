#include "utils/xml/QX_XMLHelper.h"

#include "utils/general/ProjectGlobals.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/SchemaCache.h"

#include <algorithm>

namespace qx::utils {
namespace {

const QString kValidateSource = QStringLiteral("QX_XML_ValidateSchema");

// A new document as the class makes its own: XPath selection, otherwise the layer's defaults.
qx::xml::Document newDocument() { return qx::xml::Document::create(); }

// A localised text with {0} filled, through the resource library's application object.
QString formatLocal(qint32 id, const QString& argument) {
  const qx::com::Ptr<qx::com::Object> resource = qx::com::globalInstance(QStringLiteral("QXXRes.Resource"));
  const QString text = qx::vb::CStr(qx::com::call(resource, "GetLocalString", {id}));
  return qx::vb::CStr(qx::com::call(resource, "FormatLocalString", {text, argument}));
}

// The new system identifier: the folder followed by the old identifier's file name (the part
// after its last separator), or by the whole identifier when it names no folder.
QString newSystemId(const QString& oldId, const QString& folder) {
  const qsizetype cut = std::max(oldId.lastIndexOf(QLatin1Char('\\')), oldId.lastIndexOf(QLatin1Char('/')));
  return AddBackslash(folder) + (cut < 0 ? oldId : oldId.mid(cut + 1));
}

}  // namespace

QX_XMLHelper::QX_XMLHelper(QObject* parent) : Object(parent) { registerXmlMetaTypes(); }

QX_XMLHelper::~QX_XMLHelper() = default;

qx::xml::Document QX_XMLHelper::QX_XML_OpenDomDoc(const QString& v_strFile) {
  return withComErrors(QStringLiteral("QX_XML_OpenDomDoc"), [&] {
    qx::xml::Document document = newDocument();
    document.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    return document.load(v_strFile) ? document : qx::xml::Document();
  });
}

qx::xml::Node QX_XMLHelper::QX_XML_AddOrSetRoot(qx::xml::Document& r_objDomDoc, const QString& v_strRootNameIfAdding) {
  return withComErrors(QStringLiteral("QX_XML_AddOrSetRoot"), [&] {
    if (r_objDomDoc.isNull()) r_objDomDoc = newDocument();
    qx::xml::Node root = r_objDomDoc.childNodes().item(0);
    if (root.isNull()) root = r_objDomDoc.appendChild(r_objDomDoc.createElement(v_strRootNameIfAdding));
    return root;
  });
}

qx::xml::Node QX_XMLHelper::QX_XML_AddNode(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                           const QString& v_strName) {
  return withComErrors(QStringLiteral("QX_XML_AddNode"), [&] {
    const qx::xml::Node node = r_objDomDoc.createElement(v_strName);
    return r_objParent.appendChild(node);
  });
}

qx::xml::Node QX_XMLHelper::QX_XML_AddOrSetNode(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                                const QString& v_strName) {
  const qx::xml::Node found =
      withComErrors(QStringLiteral("QX_XML_AddOrSetNode"), [&] { return r_objParent.selectSingleNode(v_strName); });
  return found.isNull() ? QX_XML_AddNode(r_objDomDoc, r_objParent, v_strName) : found;
}

void QX_XMLHelper::QX_XML_DeleteNode(qx::xml::Document&, qx::xml::Node& r_objParent, const QString& v_strName) {
  // Deleting is best effort: a match that is not a direct child, a bad expression or an empty
  // parent leave everything as it is.
  try {
    const qx::xml::Node found = r_objParent.selectSingleNode(v_strName);
    if (!found.isNull()) r_objParent.removeChild(found);
  } catch (const qx::xml::Error&) {
  }
}

qx::xml::Node QX_XMLHelper::QX_XML_AddAttribute(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                                const QString& v_strName, const QString& v_strValue) {
  return withComErrors(QStringLiteral("QX_XML_AddAttribute"), [&] {
    qx::xml::Node attribute = r_objDomDoc.createAttribute(v_strName);
    attribute.setText(v_strValue);
    qx::xml::NamedNodeMap attributes = r_objParent.attributes();
    if (attributes.isNull()) throw qx::xml::Error(qx::xml::Error::EmptyObject, QStringLiteral("the parent has no attributes"));
    attributes.setNamedItem(attribute);
    return attribute;
  });
}

qx::xml::Node QX_XMLHelper::QX_XML_AddOrSetAttribute(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                                     const QString& v_strName, const QString& v_strValue) {
  qx::xml::Node existing = withComErrors(QStringLiteral("QX_XML_AddOrSetAttribute"), [&] {
    qx::xml::Node found = r_objParent.attributes().getNamedItem(v_strName);
    if (!found.isNull()) found.setText(v_strValue);
    return found;
  });
  return existing.isNull() ? QX_XML_AddAttribute(r_objDomDoc, r_objParent, v_strName, v_strValue) : existing;
}

void QX_XMLHelper::QX_XML_DeleteAttribute(qx::xml::Document&, qx::xml::Node& r_objParent, const QString& v_strName) {
  // Best effort, as deleting a node.
  try {
    qx::xml::NamedNodeMap attributes = r_objParent.attributes();
    if (!attributes.getNamedItem(v_strName).isNull()) attributes.removeNamedItem(v_strName);
  } catch (const qx::xml::Error&) {
  }
}

bool QX_XMLHelper::QX_XML_LoadDocwithDTDPathFix(qx::xml::Document& objXMLDoc, const QString& v_strXMLFile,
                                                const QString& v_strNewDTDPathIfNeeded) {
  const QString source = QStringLiteral("QX_XML_LoadDocwithDTDPathFix");
  bool loaded = withComErrors(source, [&] {
    if (objXMLDoc.isNull()) throw qx::xml::Error(qx::xml::Error::EmptyObject, QStringLiteral("no document"));
    // The external DTD is read, so a DTD that is not where the declaration says fails the load.
    objXMLDoc.setResolveExternals(true);
    return objXMLDoc.load(v_strXMLFile);
  });

  if (!loaded) {
    loaded = withComErrors(source, [&] {
      objXMLDoc = newDocument();
      objXMLDoc.setResolveExternals(false);
      objXMLDoc.setValidateOnParse(false);
      if (!objXMLDoc.load(v_strXMLFile)) return false;

      const QString documentText = objXMLDoc.xml();
      const QString doctypeText = objXMLDoc.doctype().xml();
      const QString systemId = objXMLDoc.doctype().systemId();
      const qsizetype at = doctypeText.isEmpty() ? -1 : documentText.indexOf(doctypeText);
      if (at < 0) throw qx::com::ComError(qx::com::InvalidProcedureCall, {}, source);
      const QString newText = documentText.left(at) + QStringLiteral("<!DOCTYPE QXMatrixContents SYSTEM \"") +
                              newSystemId(systemId, v_strNewDTDPathIfNeeded) + QStringLiteral("\">") +
                              documentText.mid(at + doctypeText.size());

      // The rewritten text replaces the file only when it parses; a DTD that is missing under
      // the new folder too shows in the final load.
      qx::xml::Document rewritten = newDocument();
      rewritten.setValidateOnParse(false);
      if (!rewritten.loadXML(newText)) return false;
      QString saveError;
      if (!rewritten.save(v_strXMLFile, &saveError)) return false;

      objXMLDoc = newDocument();
      objXMLDoc.setResolveExternals(true);
      return objXMLDoc.load(v_strXMLFile);
    });
  }

  if (loaded)
    withComErrors(source, [&] { objXMLDoc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath")); });
  return loaded;
}

bool QX_XMLHelper::QX_XML_ValidateSchema(const QString& strXMLPath, const QString& strXSDPath) {
  qx::xml::Document schema = newDocument();
  if (!schema.load(strXSDPath))
    throw qx::com::ComError(1, formatLocal(41147, schema.parseError().reason), kValidateSource);

  QString targetNamespace;
  try {
    targetNamespace = schema.documentElement().getAttribute(QStringLiteral("targetNamespace"));
  } catch (const qx::xml::Error&) {
    // No element or attribute: the schema has no target namespace.
  }

  qx::xml::SchemaCache cache = qx::xml::SchemaCache::create();
  withComErrors(kValidateSource, [&] { cache.add(targetNamespace, schema); });

  qx::xml::Document document = newDocument();
  document.setValidateOnParse(false);
  document.setResolveExternals(false);
  if (!document.load(strXMLPath))
    throw qx::com::ComError(1, formatLocal(41148, document.parseError().reason), kValidateSource);

  document.setSchemas(cache);
  const qx::xml::ParseError result = withComErrors(kValidateSource, [&] { return document.validate(); });
  if (result.errorCode == 0) return true;
  throw qx::com::ComError(1, result.reason, kValidateSource);
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_XMLHelper, "QXUtils.QX_XMLHelper", "{F4B6A7CB-AB18-41B6-95AC-9990DC9FB289}",
                  qx::com::Instancing::GlobalMultiUse)
