// The QXDUtilsXML_l* document, element, text, attribute and query exports: each looks up its
// handles, makes the DOM calls and hands texts back as UTF-8 in caller buffers or as new
// COM strings. Every error inside becomes the failure result 1.
#include "native/xml/XmlExports.h"

#include "native/settings/DbcsText.h"
#include "native/xml/XmlExportSupport.h"
#include "native/xml/XmlHandles.h"

#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QDateTime>

#include <algorithm>

using namespace qx::native::xmlexport;
namespace xml = qx::xml;
namespace H = qx::native::XmlHandles;

namespace {

// The white space setting is applied while the document is still empty, because it governs how a
// later load parses the text.
xml::Document newDocument(bool preserveWhiteSpace) {
  xml::Document d = xml::Document::create();
  d.setPreserveWhiteSpace(preserveWhiteSpace);
  return d;
}

// The document in the caller's variable; an empty variable gets a new document first, which
// stays there whatever happens next.
xml::Document documentIn(QXXmlHandle* pDoc) {
  // A non-zero handle is looked up and never replaced, so a stale one ends the export with an
  // error instead of quietly starting a new document.
  if (*pDoc != 0) return H::document(*pDoc);
  // Registered before the caller's further lookups, so an export that fails later, say on a bad
  // parent handle, still leaves a live document in the variable. The caller has to release it even
  // after a failure result.
  xml::Document d = newDocument(false);
  *pDoc = H::addDocument(d);
  return d;
}

// Where new nodes go: the parent element when one is given, else the document.
xml::Node parentOrDocument(QXXmlHandle parent, const xml::Document& doc) {
  // Handle 0 means "no parent given". Other values must resolve as an element; a bad one raises
  // and does not fall back to the document.
  return parent != 0 ? H::element(parent) : xml::Node(doc);
}

// Hands a text back as UTF-8 in the caller's buffer of `size` bytes. The result does not report
// whether the whole text fitted, so callers ask the matching length export first and allocate that
// many bytes.
int32_t copyOut(char* buffer, int32_t size, const QString& text) {
  if (!buffer || size <= 0) return kFailed;
  qx::native::CopyToCallerBuffer(buffer, text.toUtf8(), size);
  return kOk;
}

// Two modes: with an empty variable the text becomes a new document and `parent` is ignored; with
// an existing document the text is parsed separately and its first node is appended under
// `parent`, or under the document when `parent` is 0.
int32_t loadXml(const QString& text, QXXmlHandle* pDoc, QXXmlHandle parent) {
  if (!pDoc) return kFailed;
  if (*pDoc == 0) {
    // The handle is stored before parsing, so text that does not parse returns 1 and still leaves
    // an empty document for the caller to release.
    xml::Document d = newDocument(false);
    *pDoc = H::addDocument(d);
    return d.loadXML(text) ? kOk : kFailed;
  }
  // Both handles are resolved before the parse, so a bad one fails without touching the target.
  xml::Document target = H::document(*pDoc);
  xml::Node to = parentOrDocument(parent, target);
  // Parsing into a scratch document keeps the target unchanged when the text is malformed. It
  // takes over the target's white space setting so that the fragment is read by the same rule.
  xml::Document temporary = newDocument(target.preserveWhiteSpace());
  if (!temporary.loadXML(text)) return kFailed;
  // The text's first node, which is its root element only when the text starts with it.
  to.appendChild(temporary.firstChild());
  return kOk;
}

// Creates an element named `name` in the namespace given, or (namespaceURI null) in the
// parent's namespace, and appends it where parentOrDocument says.
int32_t createElement(const char* name, const QString* namespaceURI, QXXmlHandle* pDoc, QXXmlHandle parent,
                      QXXmlHandle* pElem) {
  if (!pDoc || !pElem) return kFailed;
  // This may create the document, and it runs before the parent lookup; a bad parent therefore
  // fails with the new document already in `*pDoc`.
  xml::Document doc = documentIn(pDoc);
  xml::Node to = parentOrDocument(parent, doc);
  // Three cases: a given URI wins, even an empty one; without one the parent's namespace is
  // inherited; without a parent there is none. Under a parent in "urn:a", a null `namespaceURI`
  // yields "urn:a", while a pointer to "" yields an element in no namespace.
  const QString uri = namespaceURI ? *namespaceURI : parent != 0 ? to.namespaceURI() : QString();
  const QString tag = fromCaller(name);
  xml::Node element = uri.isEmpty() ? doc.createElement(tag) : doc.createNode(xml::NodeType::Element, tag, uri);
  // Appended before the handle is issued, so a refused append leaves no handle behind and `*pElem`
  // unchanged.
  to.appendChild(element);
  *pElem = H::addElement(element);
  return kOk;
}

// Builds the attribute completely before attaching it, so the element is not touched if creating
// it or setting its value raises. Null `name` or `value` pointers arrive here as empty texts.
int32_t createAttribute(const char* name, const char* value, xml::Document& doc, xml::Node& element) {
  xml::Node attribute = doc.createAttribute(fromCaller(name));
  attribute.setText(fromCaller(value));
  element.setAttributeNode(attribute);
  return kOk;
}

// The parent is resolved as a general node, without the fallback of parentOrDocument: 0 does not
// stand for the document here.
int32_t addComment(const QString& text, QXXmlHandle doc, QXXmlHandle parent) {
  xml::Document d = H::document(doc);
  xml::Node to = H::node(parent);
  to.appendChild(d.createComment(text));
  return kOk;
}

// The file name and extension of a path given with either separator, each cut to 255
// characters.
QString fileNameOf(const QString& path) {
  // The last of the three separators wins, so "C:model.xml" gives "model.xml". Without a separator
  // the index is -1 and `mid(0)` keeps the whole path.
  const qsizetype slash = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
  const QString file = path.mid(slash + 1);
  const qsizetype dot = file.lastIndexOf(u'.');
  // The extension keeps its dot and starts at the last one: "model.v2.xml" splits into "model.v2"
  // and ".xml". A name such as ".profile" is all extension with an empty name.
  QString name = dot < 0 ? file : file.left(dot);
  QString extension = dot < 0 ? QString() : file.mid(dot);
  auto cut = [](QString& s) {
    if (s.size() <= 255) return;
    // If unit 254 opens a surrogate pair, cutting at 255 would leave half a character, so the cut
    // moves one unit back to 254.
    s.truncate(s.at(254).isHighSurrogate() ? 254 : 255);
  };
  cut(name);
  cut(extension);
  return name + extension;
}

// Raised inside an export for a node or attribute that is not there: the failure result.
struct NotThere {};

// The named attribute of the element.
xml::Node attributeNode(const char* name, QXXmlHandle elem) {
  // Looks the attribute up by name and raises NotThere when it is missing, so callers can use the
  // returned node without a null check.
  const xml::Node a = H::element(elem).getAttributeNode(fromCaller(name));
  if (a.isNull()) throw NotThere();
  return a;
}

// Writes the length into the caller's variable after setting it to 0 first.
template <class Text>
int32_t lengthOut(int32_t* pLength, Text&& text) {
  // The text is computed through a callback so that the 0 is written before a handle lookup or a
  // missing attribute can raise; a failed call then leaves 0, not an old length. The value counts
  // UTF-8 bytes plus the NUL: "é" gives 3.
  if (!pLength) return kFailed;
  *pLength = 0;
  *pLength = byteLengthWithNul(text());
  return kOk;
}

}  // namespace

extern "C" {

// ---- documents and loading -------------------------------------------------------------

int32_t QXDUtilsXML_lCreateDocument(QXXmlHandle* pDoc, int32_t preserveWhiteSpace) {
  return guarded([&] {
    // A variable that already holds a handle is refused, since overwriting it would lose the
    // document it names.
    if (!pDoc || *pDoc != 0) return kFailed;
    *pDoc = H::addDocument(newDocument(preserveWhiteSpace == 1));
    return kOk;
  });
}

int32_t QXDUtilsXML_lLoadXML(const uint16_t* text, QXXmlHandle* pDoc, QXXmlHandle parent) {
  return guarded([&] {
    // The text carries no length, so it is read up to its NUL unit. A null pointer is treated as
    // the empty text.
    const QString t = text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text)) : QString("");
    return loadXml(t, pDoc, parent);
  });
}

int32_t QXDUtilsXML_lLoadXMLString(const char* text, QXXmlHandle* pDoc, QXXmlHandle parent) {
  return guarded([&] { return loadXml(fromCaller(text), pDoc, parent); });
}

int32_t QXDUtilsXML_lLoadXMLFile(const char* path, QXXmlHandle* pDoc) {
  return guarded([&] {
    if (!pDoc || !path || !*path) return kFailed;
    if (*pDoc != 0) {
      // The old document is released first and the variable cleared at once, so an error while
      // creating the new one cannot leave a released handle there. A handle that cannot be
      // released stops the call before anything is loaded.
      if (!H::releaseDocument(*pDoc)) return kFailed;
      *pDoc = 0;
    }
    xml::Document d = newDocument(false);
    *pDoc = H::addDocument(d);
    // When the file cannot be loaded the result is 1, yet the variable already holds the new
    // document, which the caller must release.
    return d.load(fromCaller(path)) ? kOk : kFailed;
  });
}

int32_t QXDUtilsXML_lGetDocumentBSTR(QXXmlHandle doc, uint16_t** xmlText) {
  return guarded([&] {
    // The string is allocated with malloc and belongs to the caller. The assignment comes last, so
    // on failure `*xmlText` keeps its former value.
    if (!xmlText) return kFailed;
    *xmlText = newComString(H::document(doc).xml());
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetDocumentSize(QXXmlHandle doc, int32_t* size) {
  return guarded([&] {
    // Gives the buffer size QXDUtilsXML_lGetDocument needs, in UTF-8 bytes with the NUL. Unlike
    // the lengthOut exports, it leaves `*size` unchanged on failure.
    if (!size) return kFailed;
    *size = byteLengthWithNul(H::document(doc).xml());
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetDocument(QXXmlHandle doc, char* buffer, int32_t size) {
  return guarded([&] {
    // Checked here as well as in copyOut, so that an unusable size fails before the document is
    // serialised.
    if (size <= 0) return kFailed;
    return copyOut(buffer, size, H::document(doc).xml());
  });
}

int32_t QXDUtilsXML_lReleaseDocument(QXXmlHandle* pDoc) {
  return guarded([&] {
    // The variable is cleared only after a successful release, so a repeated call with it fails at
    // the zero check and does not release twice.
    if (!pDoc || *pDoc == 0 || !H::releaseDocument(*pDoc)) return kFailed;
    *pDoc = 0;
    return kOk;
  });
}

// ---- elements and nodes ----------------------------------------------------------------

int32_t QXDUtilsXML_lGetElement(const char* name, QXXmlHandle doc, QXXmlHandle parent, QXXmlHandle* pElem) {
  return guarded([&] {
    if (!pElem) return kFailed;
    *pElem = 0;
    // `doc` matters only when no parent is given; otherwise it is not even looked up.
    const xml::Node from = parent != 0 ? H::element(parent) : xml::Node(H::document(doc));
    const QByteArray wanted = name ? QByteArray(name) : QByteArray();
    for (xml::Node child = from.firstChild(); !child.isNull(); child = child.nextSibling()) {
      // Just direct children are searched, and node types are not filtered: a null or empty name
      // matches the first child of whatever kind, a comment or text included. Names are compared
      // byte by byte, so case and prefix count.
      if (wanted.isEmpty() || child.nodeName().toUtf8() == wanted) {
        *pElem = H::addElement(child);
        return kOk;
      }
    }
    return kFailed;
  });
}

int32_t QXDUtilsXML_lGetNextElement(QXXmlHandle elem, QXXmlHandle* pNext) {
  return guarded([&] {
    if (!pNext) return kFailed;
    *pNext = 0;
    // The sibling may be of another node type and its name is not compared. The handle passed in
    // stays registered, so a caller walking along siblings releases each one separately.
    const xml::Node next = H::element(elem).nextSibling();
    if (next.isNull()) return kFailed;
    *pNext = H::addElement(next);
    return kOk;
  });
}

int32_t QXDUtilsXML_lCreateElement(const char* name, QXXmlHandle* pDoc, QXXmlHandle parent, QXXmlHandle* pElem) {
  return guarded([&] { return createElement(name, nullptr, pDoc, parent, pElem); });
}

int32_t QXDUtilsXML_lCreateNode(const char* name, const char* namespaceURI, QXXmlHandle* pDoc, QXXmlHandle parent,
                                QXXmlHandle* pElem) {
  return guarded([&] {
    // A null namespace inherits from the parent, as QXDUtilsXML_lCreateElement does, whereas ""
    // explicitly asks for none.
    if (!namespaceURI) return createElement(name, nullptr, pDoc, parent, pElem);
    const QString uri = fromCaller(namespaceURI);
    return createElement(name, &uri, pDoc, parent, pElem);
  });
}

int32_t QXDUtilsXML_lCopyElement(QXXmlHandle* pDoc, QXXmlHandle parent, QXXmlHandle source, int32_t deep) {
  return guarded([&] {
    // Source 0 is refused before documentIn runs, so this failure does not create a document.
    if (!pDoc || source == 0) return kFailed;
    xml::Document doc = documentIn(pDoc);
    // A non-zero `deep` copies the descendants too. No handle is issued for the copy; a caller
    // that needs one fetches it with QXDUtilsXML_lGetElement or a query.
    const xml::Node copy = H::element(source).cloneNode(deep != 0);
    parentOrDocument(parent, doc).appendChild(copy);
    return kOk;
  });
}

int32_t QXDUtilsXML_lRemoveElement(QXXmlHandle* pElem) {
  return guarded([&] {
    if (!pElem || *pElem == 0) return kFailed;
    // Detaches the element from its tree but keeps the handle registered and in the variable, so
    // QXDUtilsXML_lReleaseElement is still due. Once detached it has no parent, and a second
    // removal fails.
    const xml::Node element = H::element(*pElem);
    xml::Node parent = element.parentNode();
    if (parent.isNull()) return kFailed;
    parent.removeChild(element);
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetElementBSTR(QXXmlHandle elem, uint16_t** xmlText) {
  return guarded([&] {
    if (!xmlText) return kFailed;
    *xmlText = newComString(H::element(elem).xml());
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetNodeWOChildrenXMLLength(int32_t* pLength, QXXmlHandle node) {
  // The shallow clone drops the children but keeps an element's attributes, and the original node
  // stays as it is.
  return guarded([&] { return lengthOut(pLength, [&] { return H::node(node).cloneNode(false).xml(); }); });
}

int32_t QXDUtilsXML_lGetNodeWOChildrenXML(char* buffer, int32_t size, QXXmlHandle node) {
  return guarded([&] {
    if (size <= 0) return kFailed;
    return copyOut(buffer, size, H::node(node).cloneNode(false).xml());
  });
}

int32_t QXDUtilsXML_lReleaseElement(QXXmlHandle* pElem) {
  return guarded([&] {
    if (!pElem || *pElem == 0 || !H::releaseElement(*pElem)) return kFailed;
    *pElem = 0;
    return kOk;
  });
}

// ---- text and comments -----------------------------------------------------------------

int32_t QXDUtilsXML_lAddTextToElement(const char* text, QXXmlHandle elem) {
  return guarded([&] {
    // Sets the text of the element itself, whereas QXDUtilsXML_lAddTextNodeToElement appends a
    // separate text node after the existing children.
    H::element(elem).setText(fromCaller(text));
    return kOk;
  });
}

int32_t QXDUtilsXML_lAddTextNodeToElement(const char* text, QXXmlHandle doc, QXXmlHandle elem) {
  return guarded([&] {
    // The document serves as the factory for the new node; the element decides where it goes.
    xml::Document d = H::document(doc);
    H::element(elem).appendChild(d.createTextNode(fromCaller(text)));
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetTextLength(int32_t* pLength, QXXmlHandle elem) {
  return guarded([&] { return lengthOut(pLength, [&] { return H::element(elem).text(); }); });
}

int32_t QXDUtilsXML_lGetTextFromElement(char* buffer, int32_t size, QXXmlHandle elem) {
  return guarded([&] {
    if (size <= 0) return kFailed;
    return copyOut(buffer, size, H::element(elem).text());
  });
}

int32_t QXDUtilsXML_lAddComment(const char* text, QXXmlHandle doc, QXXmlHandle parent) {
  return guarded([&] { return addComment(fromCaller(text), doc, parent); });
}

int32_t QXDUtilsXML_lAddStandardCopyrightComment(const char* path, int32_t firstYear, QXXmlHandle doc,
                                                 QXXmlHandle parent) {
  return guarded([&] {
    if (!path) return kFailed;
    // The closing year is taken in UTC, so around New Year it can differ from the local year.
    const int currentYear = QDateTime::currentDateTimeUtc().date().year();
    // One substitution pass, so that a "%" in the file name stays as it is.
    const QString notice = QStringLiteral(
                               "%1 Copyright (C) %2-%3 Vantorin. All rights reserved. This file is part of a "
                               "licensed Vantorin product and may be used and copied only under the terms of its "
                               "licence agreement.")
                               .arg(fileNameOf(fromCaller(path)), QString::number(firstYear),
                                    QString::number(currentYear));
    // The notice is kept within 1,024 bytes, its NUL included.
    char limited[1024];
    // The limit can matter despite the cuts in fileNameOf: name and extension may reach 255 + 255
    // = 510 UTF-16 units, which at up to 3 UTF-8 bytes each is 1,530 bytes.
    qx::native::CopyToCallerBuffer(limited, notice.toUtf8(), sizeof limited);
    return addComment(QString::fromUtf8(limited), doc, parent);
  });
}

// ---- attributes ------------------------------------------------------------------------

int32_t QXDUtilsXML_lCreateAttribute(const char* name, const char* value, QXXmlHandle doc, QXXmlHandle elem) {
  return guarded([&] {
    xml::Document d = H::document(doc);
    xml::Node e = H::element(elem);
    return createAttribute(name, value, d, e);
  });
}

int32_t QXDUtilsXML_lDestroyAttribute(const char* name, QXXmlHandle doc, QXXmlHandle elem) {
  return guarded([&] {
    // The document takes no part in the removal; the lookup makes a bad document handle fail the
    // call before the attribute is removed.
    H::document(doc);
    H::element(elem).removeAttribute(fromCaller(name));
    return kOk;
  });
}

int32_t QXDUtilsXML_lUpdateAttribute(const char* name, const char* value, QXXmlHandle doc, QXXmlHandle elem) {
  return guarded([&] {
    // Both handles are resolved before the removal, so a bad one leaves the old attribute in
    // place.
    xml::Document d = H::document(doc);
    xml::Node e = H::element(elem);
    e.removeAttribute(fromCaller(name));
    return createAttribute(name, value, d, e);
  });
}

int32_t QXDUtilsXML_lAppendToAttribute(const char* name, const char* value, QXXmlHandle doc, QXXmlHandle elem) {
  return guarded([&] {
    xml::Document d = H::document(doc);
    xml::Node e = H::element(elem);
    const xml::Node current = e.getAttributeNode(fromCaller(name));
    // Appending needs an existing attribute; a missing one is a failure and is not created.
    if (current.isNull()) return kFailed;
    // The joined value is complete before the old attribute is removed. It is held in a named
    // array because createAttribute takes a plain pointer, which must stay valid through the call.
    // With "ab" present and "c" passed, the attribute becomes "abc".
    const QByteArray joined = (current.text() + fromCaller(value)).toUtf8();
    e.removeAttribute(fromCaller(name));
    return createAttribute(name, joined.constData(), d, e);
  });
}

int32_t QXDUtilsXML_lGetAttributesLength(int32_t* pCount, QXXmlHandle elem) {
  return guarded([&] {
    // Despite the name this is the number of attributes, not a byte length; valid indexes for the
    // two exports below run from 0 to this count minus 1.
    if (!pCount) return kFailed;
    *pCount = 0;
    *pCount = H::element(elem).attributes().length();
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetAttributeiLength(int32_t index, int32_t* pLength, QXXmlHandle elem) {
  return guarded([&] {
    return lengthOut(pLength, [&] {
      const xml::Node a = H::element(elem).attributes().item(index);
      if (a.isNull()) throw NotThere();
      return a.text();
    });
  });
}

int32_t QXDUtilsXML_lGetAttributei(int32_t index, char* buffer, int32_t size, QXXmlHandle elem) {
  return guarded([&] {
    if (size <= 0) return kFailed;
    const xml::Node a = H::element(elem).attributes().item(index);
    // An index outside the element's attributes yields a null node, which becomes the failure
    // result before the buffer is written.
    if (a.isNull()) return kFailed;
    return copyOut(buffer, size, a.text());
  });
}

int32_t QXDUtilsXML_lGetAttributeLength(const char* name, int32_t* pLength, QXXmlHandle elem) {
  return guarded([&] { return lengthOut(pLength, [&] { return attributeNode(name, elem).text(); }); });
}

int32_t QXDUtilsXML_lGetAttribute(const char* name, char* buffer, int32_t size, QXXmlHandle elem) {
  return guarded([&] {
    if (size <= 0) return kFailed;
    return copyOut(buffer, size, attributeNode(name, elem).text());
  });
}

int32_t QXDUtilsXML_lGetAttributeValueLength(const char* name, int32_t* pLength, QXXmlHandle elem) {
  // Measures `nodeValue()`, where QXDUtilsXML_lGetAttributeLength measures `text()`; pair each
  // length export with the getter that reads the same property.
  return guarded([&] { return lengthOut(pLength, [&] { return attributeNode(name, elem).nodeValue(); }); });
}

int32_t QXDUtilsXML_lGetAttributeValue(const char* name, char* buffer, int32_t size, QXXmlHandle elem) {
  return guarded([&] {
    if (size <= 0) return kFailed;
    return copyOut(buffer, size, attributeNode(name, elem).nodeValue());
  });
}

// ---- queries and node lists ------------------------------------------------------------

int32_t QXDUtilsXML_lSelectSingleNode(QXXmlHandle node, const char* query, QXXmlHandle* pElem) {
  return guarded([&] {
    if (!pElem || !query) return kFailed;
    // The match may be a node of another kind, such as an attribute, and is still registered as an
    // element handle. Without a match the result is 1 and `*pElem` keeps its old value.
    const xml::Node found = H::node(node).selectSingleNode(fromCaller(query));
    if (found.isNull()) return kFailed;
    *pElem = H::addElement(found);
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetNodeListViaXPath(const char* query, QXXmlHandle doc, QXXmlHandle node, QXXmlHandle* pList) {
  return guarded([&] {
    if (!pList || !query) return kFailed;
    // The query starts at the node when one is given; otherwise at the document, whose handle is
    // needed only then.
    const xml::Node from = node != 0 ? H::node(node) : xml::Node(H::document(doc));
    *pList = H::addNodeList(from.selectNodes(fromCaller(query)));
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetCountFromNodeList(QXXmlHandle list, int32_t* pCount) {
  return guarded([&] {
    if (!pCount) return kFailed;
    *pCount = H::nodeList(list).length();
    return kOk;
  });
}

int32_t QXDUtilsXML_lGetNextElementFromNodeList(QXXmlHandle list, QXXmlHandle* pElem) {
  return guarded([&] {
    if (!pElem) return kFailed;
    *pElem = 0;
    // The list keeps its own position, so repeated calls walk through it. At the end the result is
    // 1 with handle 0, the same as for a bad list handle; QXDUtilsXML_lGetCountFromNodeList tells
    // how many to expect.
    const xml::Node next = H::nodeList(list).nextNode();
    if (next.isNull()) return kFailed;
    *pElem = H::addElement(next);
    return kOk;
  });
}

int32_t QXDUtilsXML_lFreeNodeList(QXXmlHandle* pList) {
  return guarded([&] {
    // Follows the same rule as the other release exports: 0 is refused, and the variable is
    // cleared only once the list is gone.
    if (!pList || *pList == 0 || !H::releaseNodeList(*pList)) return kFailed;
    *pList = 0;
    return kOk;
  });
}

}  // extern "C"
