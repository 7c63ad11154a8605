#pragma once
// QXUtils.QX_XMLHelper: the common DOM operations of the program and this library over
// platform/xml: open a file, find or create the root, add, find-or-add and delete child
// elements and attributes, reload a document whose DTD is not where its declaration says, and
// validate a file against an XSD schema. It keeps no state.
//
// Name arguments are XPath expressions relative to the parent where a node is looked up, and
// element or attribute names where one is created. Errors of the XML layer (an empty document
// or parent, an invalid name or expression) reach the caller as COM errors (XmlCom.h), except
// in the two delete members, which ignore them.
#include "utils/xml/XmlCom.h"

#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

class QX_XMLHelper : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_XMLHelper(QObject* parent = nullptr);
  ~QX_XMLHelper() override;

  // The loaded document with XPath selection, or an empty document when the file does not
  // load (no error).
  Q_INVOKABLE qx::xml::Document QX_XML_OpenDomDoc(const QString& v_strFile);
  // The document's first child node, whatever its kind (in a loaded file possibly the XML
  // declaration). An empty document is first replaced by a new one; a document without
  // children gets an element of the given name.
  Q_INVOKABLE qx::xml::Node QX_XML_AddOrSetRoot(qx::xml::Document& r_objDomDoc,
                                                const QString& v_strRootNameIfAdding = QStringLiteral("ROOT"));
  Q_INVOKABLE qx::xml::Node QX_XML_AddNode(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                           const QString& v_strName);
  Q_INVOKABLE qx::xml::Node QX_XML_AddOrSetNode(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                                const QString& v_strName);
  // Removes the first match when it is a child of the parent; ignores every error.
  Q_INVOKABLE void QX_XML_DeleteNode(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                     const QString& v_strName);
  // A new attribute in the parent's attribute map (replacing one of that name).
  Q_INVOKABLE qx::xml::Node QX_XML_AddAttribute(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                                const QString& v_strName, const QString& v_strValue);
  Q_INVOKABLE qx::xml::Node QX_XML_AddOrSetAttribute(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                                     const QString& v_strName, const QString& v_strValue);
  Q_INVOKABLE void QX_XML_DeleteAttribute(qx::xml::Document& r_objDomDoc, qx::xml::Node& r_objParent,
                                          const QString& v_strName);
  // Loads the file into objXMLDoc with its external DTD. When that fails but the file itself
  // parses, its document type declaration is pointed at the DTD's file name in the given
  // folder (as <!DOCTYPE QXMatrixContents SYSTEM "...">), the file is rewritten and loaded
  // again. The result says whether the final load worked; objXMLDoc holds the final document.
  // The file is rewritten only with a text that parses. An empty document raises 91; a file
  // without a document type declaration raises once the declaration is needed.
  Q_INVOKABLE bool QX_XML_LoadDocwithDTDPathFix(qx::xml::Document& objXMLDoc, const QString& v_strXMLFile,
                                                const QString& v_strNewDTDPathIfNeeded);
  // True when the file is valid against the schema (under the schema's target namespace).
  // An unreadable schema or document, and an invalid document, raise error 1 with the source
  // "QX_XML_ValidateSchema" and the reason (for the unreadable files inside the localised
  // texts 41147 and 41148).
  Q_INVOKABLE bool QX_XML_ValidateSchema(const QString& strXMLPath, const QString& strXSDPath);
};

}  // namespace qx::utils
