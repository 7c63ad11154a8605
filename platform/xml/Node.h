#pragma once
// A handle to one node of an XML document (element, attribute, text, comment, processing
// instruction, document type or the document itself), with the DOM calls the system makes.
//
// Handles are shared references: copying one refers to the same node. A node stays usable as
// long as a handle to it is held, also after it was removed from its tree or its document was
// reloaded, and the node's document stays alive as long as any of its nodes is held. A
// default-constructed handle is empty ("Nothing"): calls on it raise Error::EmptyObject.
// A document and its nodes are used from one thread at a time.
#include "platform/xml/Error.h"

#include <QString>

namespace qx::xml {

namespace detail {
struct Anchor;
struct DocCore;
struct NodeAccess;
}  // namespace detail

class Document;
class NamedNodeMap;
class NodeList;

// Node kinds, numbered as the DOM numbers them.
enum class NodeType {
  Invalid = 0,
  Element = 1,
  Attribute = 2,
  Text = 3,
  CDATASection = 4,
  EntityReference = 5,
  Entity = 6,
  ProcessingInstruction = 7,
  Comment = 8,
  Document = 9,
  DocumentType = 10,
  DocumentFragment = 11,
  Notation = 12,
};

class Node {
 public:
  Node() = default;
  Node(const Node& other);
  Node(Node&& other) noexcept;
  Node& operator=(const Node& other);
  Node& operator=(Node&& other) noexcept;
  ~Node();

  bool isNull() const;
  explicit operator bool() const { return !isNull(); }
  // Same node (two empty handles are equal).
  bool operator==(const Node& other) const;

  NodeType nodeType() const;
  // Qualified name of elements and attributes, the target of processing instructions,
  // "#text", "#cdata-section", "#comment", "#document", the root name of a document type.
  QString nodeName() const;
  QString baseName() const;      // name without prefix
  QString prefix() const;
  QString namespaceURI() const;  // empty when none
  // Value of attributes, text, CDATA, comments and processing instructions; a null QString
  // for the other kinds. Setting it on those kinds raises Error::WrongNodeType.
  QString nodeValue() const;
  void setNodeValue(const QString& value);
  // The text of all descendant text and CDATA nodes joined; setting it on an element replaces
  // its children by one text node.
  QString text() const;
  void setText(const QString& text);
  // The node as XML text: a document with every top-level node followed by a line feed and
  // its XML declaration without encoding; an element with the namespace declarations it uses.
  QString xml() const;

  Node parentNode() const;       // empty for attributes, documents and detached nodes
  Node firstChild() const;
  Node lastChild() const;
  Node previousSibling() const;
  Node nextSibling() const;
  NodeList childNodes() const;   // a snapshot in document order
  bool hasChildNodes() const;
  NamedNodeMap attributes() const;  // empty map for nodes other than elements
  Document ownerDocument() const;   // empty for a document

  // Tree changes; a node from another document is moved into this one. They raise
  // Error::HierarchyRequest for what the DOM forbids (a second top-level element, a node
  // below itself, text at the top of a document, ...), Error::NotFound for a reference node
  // that is not a child.
  Node appendChild(const Node& newChild);
  Node insertBefore(const Node& newChild, const Node& refChild);  // empty ref: append
  Node removeChild(const Node& oldChild);                          // returns the removed node
  Node replaceChild(const Node& newChild, const Node& oldChild);   // returns the replaced node
  // A copy that belongs to the same document and has no parent; deep copies the descendants,
  // otherwise an element keeps only its attributes. Cloning a document gives a new Document.
  Node cloneNode(bool deep) const;

  // XPath 1.0 from this node, with the prefixes of the document's SelectionNamespaces.
  // Raises Error::InvalidXPath for an expression that does not parse or selects no nodes.
  NodeList selectNodes(const QString& xpath) const;
  Node selectSingleNode(const QString& xpath) const;  // the first match in document order

  // XSLT 1.0 with this node (a document, or a subtree taken as a document of its own) as
  // source; the style sheet is a document or its root element. A style sheet that does not
  // compile and a failing transformation raise Error::TransformFailed.
  QString transformNode(const Node& stylesheet) const;
  // Loads the result into output (replacing its content).
  void transformNodeToObject(const Node& stylesheet, Document& output) const;
  // Writes the result to the file as the style sheet's output method produces it (its
  // encoding); writes no file when there is no output, and then returns false.
  bool transformNodeToFile(const Node& stylesheet, const QString& path) const;

  // Elements (others raise Error::WrongNodeType). Attribute names are qualified names;
  // "xmlns" and "xmlns:p" read and add namespace declarations.
  QString tagName() const;
  QString getAttribute(const QString& name) const;  // null QString when absent
  bool hasAttribute(const QString& name) const;
  void setAttribute(const QString& name, const QString& value);
  void removeAttribute(const QString& name);        // absent is no error
  Node getAttributeNode(const QString& name) const;
  Node setAttributeNode(const Node& attribute);     // returns the attribute it replaced, or empty
  Node removeAttributeNode(const Node& attribute);
  // Descendant elements with that qualified name ("*": all), in document order.
  NodeList getElementsByTagName(const QString& name) const;

  // Document type nodes: the identifiers of the external DTD (empty when none).
  QString systemId() const;
  QString publicId() const;

 protected:
  detail::Anchor* a_ = nullptr;   // a node
  detail::DocCore* d_ = nullptr;  // a document: always its current tree

 private:
  friend struct detail::NodeAccess;
};

}  // namespace qx::xml
