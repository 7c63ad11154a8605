#pragma once
// An XML DOM document: loads and parses files and texts, saves, creates nodes, and holds the
// properties that govern loading and selection. Copies of a Document refer to the same
// document (like COM references); Document::create() makes a new one, the default
// constructor an empty handle.
//
// Loading is always synchronous. By default nothing is fetched from outside the document: no
// network access ever, no external entity is substituted (a reference stays a reference), and
// the external DTD is read only with resolveExternals on. References to internal entities are
// replaced by their text, within a size limit that stops expansion bombs. White space-only
// text is dropped unless preserveWhiteSpace is on or xml:space="preserve" applies. The XML declaration, when
// the text has one, is the first child node (a processing instruction named "xml").
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/SchemaCache.h"

#include <QString>

namespace qx::xml {

class Document : public Node {
 public:
  Document() = default;
  static Document create();
  // The document a document node stands for (as cloneNode of a document returns); an empty
  // node gives an empty handle, another kind of node raises Error::WrongNodeType.
  explicit Document(const Node& documentNode);

  // Replace the content by the parsed file (a path or a file: URL) or text. On failure the
  // document is empty and parseError() says why; the result is false. A text is already
  // decoded, so an encoding named in its declaration (such as UTF-16) is ignored.
  bool load(const QString& fileOrUrl);
  bool loadXML(const QString& text);
  // As load, for a file's bytes already in memory (their declaration names the encoding).
  bool loadBytes(const QByteArray& data);
  // Writes the document as UTF-8, replacing the file; with the XML declaration only when the
  // document has one (its encoding then says UTF-8). False, with a reason, when it cannot.
  bool save(const QString& path, QString* errorText = nullptr) const;
  // As save, but a file that already holds these very bytes is left as it is (not rewritten,
  // its time kept): for a file written at every start whose content seldom changes.
  bool saveUnlessSame(const QString& path, QString* errorText = nullptr) const;

  ParseError parseError() const;
  Node documentElement() const;
  void setDocumentElement(const Node& element);  // replaces the top-level element or adds it
  Node doctype() const;                           // the document type node, or empty

  Node createElement(const QString& tagName);
  Node createNode(NodeType type, const QString& name, const QString& namespaceURI);
  Node createAttribute(const QString& name);
  Node createTextNode(const QString& data);
  Node createCDATASection(const QString& data);
  Node createComment(const QString& data);
  Node createProcessingInstruction(const QString& target, const QString& data);
  Node importNode(const Node& node, bool deep);  // a copy owned by this document

  // Properties. async is always false. "SelectionLanguage" accepts "XPath" (and the older
  // "XSLPattern", also evaluated as XPath); "SelectionNamespaces" takes declarations such as
  // "xmlns:a='urn:a' xmlns:b='urn:b'" whose prefixes selectNodes then understands. Other
  // names raise Error::UnknownProperty; a malformed value raises Error::InvalidArgument.
  bool async() const { return false; }
  void setAsync(bool) {}
  bool preserveWhiteSpace() const;
  void setPreserveWhiteSpace(bool on);
  bool validateOnParse() const;   // default true: a DTD that was read, or the schemas, are checked
  void setValidateOnParse(bool on);
  bool resolveExternals() const;  // default false: the external DTD is not read
  void setResolveExternals(bool on);
  void setProperty(const QString& name, const QString& value);
  QString getProperty(const QString& name) const;

  // XSD: with schemas set and validateOnParse on, a load also validates (a failure is a load
  // failure). validate() checks the current content against the schemas, or the DTD when no
  // schemas are set, and returns the first error (errorCode 0: valid).
  SchemaCache schemas() const;
  void setSchemas(const SchemaCache& cache);
  ParseError validate() const;

 private:
  explicit Document(detail::DocCore* core);
  detail::DocCore* core() const;
  friend struct detail::NodeAccess;
};

}  // namespace qx::xml
