/*
 * Carries out the DOM calls of a node handle on a libxml2 tree. A call turns its handle into the
 * libxml2 pointer with need, works on the tree directly or through the detail helpers, and hands
 * nodes back through NodeAccess::wrap, which ties them to a counted reference. That reference is
 * either an anchor for one node or the core of a whole document, whose tree can be exchanged by a
 * reload. New values go through documentText before the tree is touched, so text it refuses leaves
 * the tree as it was.
 */
#include "platform/xml/Node.h"

#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/XslTemplate.h"
#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Serializer.h"
#include "platform/xml/detail/Xslt.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace qx::xml {

using namespace detail;

// ---- internal access -----------------------------------------------------------------

xmlNodePtr NodeAccess::raw(const Node& n) {
  if (n.a_) return n.a_->node;
  // The tree is looked up in the core on each call, so a document handle follows a reload, while
  // an anchor stays with its node.
  if (n.d_) return reinterpret_cast<xmlNodePtr>(n.d_->doc);
  return nullptr;
}

Node NodeAccess::wrap(xmlNodePtr n) {
  Node r;
  if (!n) return r;
  // A document node is represented by its core only while it is the core's current tree. The
  // document node of a replaced tree falls through to an anchor instead, so the handle stays with
  // the old tree and does not jump to the new one.
  if (isDocNode(n)) {
    DocCore* c = treeOf(reinterpret_cast<xmlDocPtr>(n))->core;
    if (c->doc == reinterpret_cast<xmlDocPtr>(n)) {
      // The current tree's document node is the document itself.
      retain(c);
      r.d_ = c;
      return r;
    }
  }
  // No retain here: the reference that acquire hands over is the one ~Node gives back.
  r.a_ = acquire(n);
  return r;
}

Document NodeAccess::document(DocCore* core) { return Document(core); }

// Null for an empty handle and for one that holds an anchor.
DocCore* NodeAccess::core(const Node& n) { return n.d_; }

namespace {

xmlNodePtr need(const Node& n) { return checked(NodeAccess::raw(n)); }

xmlNodePtr needElement(const Node& n) {
  xmlNodePtr p = need(n);
  if (p->type != XML_ELEMENT_NODE) throw Error(Error::WrongNodeType, QStringLiteral("the node is not an element"));
  return p;
}

Node wrap(xmlNodePtr n) { return NodeAccess::wrap(n); }

// The kinds whose children pointer may be shown as DOM children. In libxml2 the children of an
// entity reference lead to the entity's declaration and those of a DTD are its declarations, so
// both are left out. An attribute's children are the text pieces of its value.
bool hasChildList(xmlNodePtr n) {
  return n->type == XML_ELEMENT_NODE || isDocNode(n) || n->type == XML_ATTRIBUTE_NODE ||
         n->type == XML_DOCUMENT_FRAG_NODE;
}

// xmlNodeGetContent returns an allocated copy that has to be freed here. No content gives an empty
// but non-null string.
QString content(xmlNodePtr n) {
  xmlChar* c = xmlNodeGetContent(n);
  QString r = c ? toQString(c) : QStringLiteral("");
  if (c) xmlFree(c);
  return r;
}

bool isNamespaceDeclaration(const QByteArray& q) { return q == "xmlns" || q.startsWith("xmlns:"); }
// Reading q[5] is within bounds: the text starts with the five characters of "xmlns" and is not
// exactly five long. A name such as "xmlnsx" is an ordinary attribute.
bool isNamespaceDeclaration(QStringView q) { return q.startsWith(u"xmlns") && (q.size() == 5 || q[5] == u':'); }

// A stored name can itself contain a prefix, because setAttribute keeps "p:a" whole when p is not
// declared; this gives "a" for it.
QByteArray localPart(const xmlChar* name) {
  const QByteArray n(reinterpret_cast<const char*>(name ? name : BAD_CAST ""));
  const qsizetype colon = n.indexOf(':');
  return colon < 0 ? n : n.mid(colon + 1);
}

// Text, CDATA, comment and processing-instruction content, with the checks that keep the
// serialised text well-formed.
void setLeafContent(xmlNodePtr n, const QString& value) {
  const QByteArray v = documentText(value);
  if (n->type == XML_COMMENT_NODE && (v.contains("--") || v.endsWith('-')))
    throw Error(Error::InvalidArgument, QStringLiteral("a comment cannot contain \"--\" or end with \"-\""));
  if (n->type == XML_PI_NODE && v.contains("?>"))
    throw Error(Error::InvalidArgument, QStringLiteral("a processing instruction cannot contain \"?>\""));
  // For these kinds libxml2 stores the bytes as they are. It does not look for entity references
  // in them, as it does when setting the content of an element, so an "&" in the value needs no
  // escaping.
  xmlNodeSetContentLen(n, xc(v), int(v.size()));
}

std::vector<Node> select(xmlNodePtr n, const QString& expr, bool firstOnly) {
  // Set up before the evaluation, because the message for a bad expression is taken from the
  // errors gathered here.
  ErrorScope scope;
  DocCore* core = coreOf(n);
  xmlDocPtr doc = n->doc;
  std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(xmlXPathNewContext(doc), xmlXPathFreeContext);
  if (!ctx) throw std::bad_alloc();
  for (const auto& [prefix, uri] : core->namespaces) xmlXPathRegisterNs(ctx.get(), xc(prefix), xc(uri));
  ctx->node = n;
  const QByteArray e = expr.toUtf8();
  // Declared outside the block so that the result outlives the hider, which is gone again before
  // any node is wrapped.
  xmlXPathObjectPtr raw;
  {
    DeclarationHider hide(doc, n);
    raw = xmlXPathEval(xc(e), ctx.get());
  }
  std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> res(raw, xmlXPathFreeObject);
  if (!res) throw Error(Error::InvalidXPath, scope.firstErrorText(QStringLiteral("invalid XPath expression")) + QStringLiteral(": ") + expr);
  // An expression such as count(item) evaluates well but gives a number, and is refused here. A
  // path that matches nothing is still a node set and gives an empty list.
  if (res->type != XPATH_NODESET)
    throw Error(Error::InvalidXPath, QStringLiteral("the expression does not select nodes: ") + expr);
  std::vector<Node> out;
  if (xmlNodeSetPtr set = res->nodesetval) {
    out.reserve(firstOnly ? 1 : set->nodeNr);
    for (int i = 0; i < set->nodeNr; ++i) {
      xmlNodePtr m = set->nodeTab[i];
      // Results of the namespace axis are xmlNs records in the guise of nodes. Only the type field
      // can be read through the node pointer, so they are skipped before wrap touches them.
      if (m->type == XML_NAMESPACE_DECL) continue;
      out.push_back(wrap(m));
      // The expression has been evaluated in full by now; firstOnly saves only the wrapping of
      // further matches.
      if (firstOnly) break;
    }
  }
  return out;
}

xmlNodePtr copyNode(xmlNodePtr n, xmlDocPtr into, bool deep) {
  // The value 2 asks libxml2 for the attributes and namespaces without the children, which is what
  // a shallow clone keeps; 1 copies the whole subtree.
  xmlNodePtr copy = xmlDocCopyNode(n, into, deep ? 1 : 2);
  if (!copy) throw Error(Error::InvalidArgument, QStringLiteral("the node cannot be copied"));
  // libxml2 drops the namespace of an attribute copied without a target element, so it is set
  // again from the source's URI and prefix.
  if (n->type == XML_ATTRIBUTE_NODE) {
    auto* from = reinterpret_cast<xmlAttrPtr>(n);
    if (from->ns) setDetachedNamespace(reinterpret_cast<xmlAttrPtr>(copy), from->ns->href, from->ns->prefix);
  }
  return copy;
}

}  // namespace

// ---- handle ------------------------------------------------------------------------------

Node::Node(const Node& other) : a_(other.a_), d_(other.d_) {
  // Each handle owns one reference to what it points to, and ~Node releases it.
  if (a_) retain(a_);
  if (d_) retain(d_);
}

Node::Node(Node&& other) noexcept : a_(other.a_), d_(other.d_) {
  // Cleared so that the destructor of the emptied handle does not release the reference that moved
  // here.
  other.a_ = nullptr;
  other.d_ = nullptr;
}

Node& Node::operator=(const Node& other) {
  if (this != &other) {
    // The copy takes its reference before the old one is released at the end of the block. A tree
    // kept alive only by the old handle therefore survives the assignment of another handle into
    // the same tree.
    Node copy(other);
    std::swap(a_, copy.a_);
    std::swap(d_, copy.d_);
  }
  return *this;
}

Node& Node::operator=(Node&& other) noexcept {
  if (this != &other) {
    // The old reference is not released here; it passes to other and lasts as long as other keeps
    // it.
    std::swap(a_, other.a_);
    std::swap(d_, other.d_);
  }
  return *this;
}

Node::~Node() {
  if (a_) release(a_);
  if (d_) release(d_);
}

bool Node::isNull() const { return !a_ && !d_; }

// Compares libxml2 nodes, not the pointers held. A document handle thus counts as its current
// tree, and after a reload it differs from a handle anchored to the old document node.
bool Node::operator==(const Node& other) const { return NodeAccess::raw(*this) == NodeAccess::raw(other); }

// ---- names and values --------------------------------------------------------------------

NodeType Node::nodeType() const {
  // libxml2 has more kinds than the DOM and other numbers for some, so the value cannot simply be
  // cast: XML_DTD_NODE is 14 there and becomes 10.
  switch (need(*this)->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_ATTRIBUTE_NODE: return NodeType::Attribute;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CDATASection;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return NodeType::Entity;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NodeType::Document;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE: return NodeType::DocumentFragment;
    case XML_NOTATION_NODE: return NodeType::Notation;
    default: return NodeType::Invalid;
  }
}

QString Node::nodeName() const {
  xmlNodePtr n = need(*this);
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      // Without a prefix the name is read straight into the QString.
      if (!(n->type == XML_ELEMENT_NODE ? n->ns && n->ns->prefix
                                          : reinterpret_cast<xmlAttrPtr>(n)->ns && reinterpret_cast<xmlAttrPtr>(n)->ns->prefix))
        return toQString(n->name ? n->name : BAD_CAST "");
      return QString::fromUtf8(qualifiedName(n));
    case XML_TEXT_NODE: return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE: return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE: return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE: return QStringLiteral("#document-fragment");
    default: return toQString(n->name ? n->name : BAD_CAST "");
  }
}

QString Node::baseName() const {
  xmlNodePtr n = need(*this);
  if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) return QString::fromUtf8(localPart(n->name));
  if (n->type == XML_PI_NODE || n->type == XML_ENTITY_REF_NODE) return toQString(n->name);
  // Other kinds may have internal libxml2 names, such as "text" for a text node, which are not to
  // be passed off as a base name.
  return QStringLiteral("");
}

QString Node::prefix() const {
  const QByteArray q = qualifiedName(need(*this));
  const qsizetype colon = q.indexOf(':');
  const xmlElementType t = need(*this)->type;
  // The kind is tested as well because a colon alone proves no prefix: a document type for the
  // root "p:a" has one in its name too.
  if (colon < 0 || (t != XML_ELEMENT_NODE && t != XML_ATTRIBUTE_NODE)) return QStringLiteral("");
  return QString::fromUtf8(q.left(colon));
}

QString Node::namespaceURI() const {
  xmlNodePtr n = need(*this);
  // Stays null for other kinds: structures such as xmlDtd hold something else where a node has ns,
  // so the field is read only after the type is known.
  xmlNsPtr ns = nullptr;
  if (n->type == XML_ELEMENT_NODE)
    ns = n->ns;
  else if (n->type == XML_ATTRIBUTE_NODE)
    ns = reinterpret_cast<xmlAttrPtr>(n)->ns;
  return ns && ns->href ? toQString(ns->href) : QStringLiteral("");
}

QString Node::nodeValue() const {
  xmlNodePtr n = need(*this);
  switch (n->type) {
    case XML_ATTRIBUTE_NODE: return attributeValue(reinterpret_cast<xmlAttrPtr>(n));
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    // Missing content counts as an empty value here; the null string below is for the kinds that
    // have no value at all.
    case XML_PI_NODE: return n->content ? toQString(n->content) : QStringLiteral("");
    default: return {};
  }
}

void Node::setNodeValue(const QString& value) {
  xmlNodePtr n = need(*this);
  switch (n->type) {
    // documentText runs while the arguments are prepared, so a refused value throws before the
    // attribute changes.
    case XML_ATTRIBUTE_NODE: setAttributeValue(reinterpret_cast<xmlAttrPtr>(n), documentText(value)); return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: setLeafContent(n, value); return;
    default: throw Error(Error::WrongNodeType, QStringLiteral("this kind of node has no value"));
  }
}

QString Node::text() const {
  xmlNodePtr n = need(*this);
  if (n->type == XML_DTD_NODE) return QStringLiteral("");
  return content(n);
}

void Node::setText(const QString& text) {
  xmlNodePtr n = need(*this);
  switch (n->type) {
    case XML_ELEMENT_NODE: {
      const QByteArray v = documentText(text);  // checked before the children go
      removeAllChildren(n);
      // An empty text leaves the element without children, not with an empty text node.
      if (text.isEmpty()) return;
      // Creates the node from literal text: "a & b" stays as it is, where xmlNodeSetContent would
      // parse entity references.
      xmlNodePtr t = xmlNewDocTextLen(n->doc, xc(v), int(v.size()));
      if (!t) throw std::bad_alloc();
      insertChild(n, t, nullptr);
      return;
    }
    case XML_ATTRIBUTE_NODE: setAttributeValue(reinterpret_cast<xmlAttrPtr>(n), documentText(text)); return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: setLeafContent(n, text); return;
    default: throw Error(Error::WrongNodeType, QStringLiteral("the text of this kind of node cannot be set"));
  }
}

QString Node::xml() const { return serializeText(need(*this), DeclarationForm::WithoutEncoding); }

// ---- navigation ----------------------------------------------------------------------------

Node Node::parentNode() const {
  xmlNodePtr n = need(*this);
  // libxml2 links an attribute to its element through parent and to its neighbours through prev
  // and next. The DOM shows none of these links, hence this test here and in the sibling calls.
  if (n->type == XML_ATTRIBUTE_NODE || isDocNode(n)) return {};
  return wrap(n->parent);
}

Node Node::firstChild() const {
  xmlNodePtr n = need(*this);
  return hasChildList(n) ? wrap(n->children) : Node();
}

Node Node::lastChild() const {
  xmlNodePtr n = need(*this);
  return hasChildList(n) ? wrap(n->last) : Node();
}

Node Node::previousSibling() const {
  xmlNodePtr n = need(*this);
  return n->type == XML_ATTRIBUTE_NODE || isDocNode(n) ? Node() : wrap(n->prev);
}

Node Node::nextSibling() const {
  xmlNodePtr n = need(*this);
  return n->type == XML_ATTRIBUTE_NODE || isDocNode(n) ? Node() : wrap(n->next);
}

NodeList Node::childNodes() const {
  xmlNodePtr n = need(*this);
  std::vector<Node> list;
  // Every child gets a handle of its own, so the list stays usable when the caller moves or
  // removes nodes while going through it.
  if (hasChildList(n))
    for (xmlNodePtr c = n->children; c; c = c->next) list.push_back(wrap(c));
  return NodeList(std::move(list));
}

bool Node::hasChildNodes() const {
  xmlNodePtr n = need(*this);
  return hasChildList(n) && n->children;
}

NamedNodeMap Node::attributes() const {
  return need(*this)->type == XML_ELEMENT_NODE ? NamedNodeMap(*this) : NamedNodeMap();
}

Document Node::ownerDocument() const {
  xmlNodePtr n = need(*this);
  if (isDocNode(n)) return {};
  // Built from the core, so a node left over from a replaced tree leads to the document's current
  // content, not to the tree it belongs to.
  return NodeAccess::document(coreOf(n));
}

// ---- changes -------------------------------------------------------------------------------

Node Node::appendChild(const Node& newChild) {
  insertChild(need(*this), need(newChild), nullptr);
  return newChild;
}

Node Node::insertBefore(const Node& newChild, const Node& refChild) {
  // The reference node is read with raw, not need, because an empty one is allowed and means
  // append.
  insertChild(need(*this), need(newChild), NodeAccess::raw(refChild));
  return newChild;
}

Node Node::removeChild(const Node& oldChild) {
  xmlNodePtr p = need(*this);
  xmlNodePtr o = need(oldChild);
  // The type is tested too, since an attribute also has the element as its parent in libxml2 and
  // would pass as a child.
  if (o->parent != p || o->type == XML_ATTRIBUTE_NODE)
    throw Error(Error::NotFound, QStringLiteral("the node is not a child of this node"));
  if (o->type == XML_DTD_NODE) throw Error(Error::HierarchyRequest, QStringLiteral("the document type cannot be removed"));
  detach(o);
  return oldChild;
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild) {
  xmlNodePtr p = need(*this);
  xmlNodePtr o = need(oldChild);
  xmlNodePtr c = need(newChild);
  if (o->parent != p || o->type == XML_ATTRIBUTE_NODE)
    throw Error(Error::NotFound, QStringLiteral("the node is not a child of this node"));
  if (o->type == XML_DTD_NODE) throw Error(Error::HierarchyRequest, QStringLiteral("the document type cannot be replaced"));
  // Without this exit, replacing a node by itself would end with detaching it, and the node would
  // be lost from the tree.
  if (c == o) return oldChild;
  // The old node marks the position, so it stays in place until the new one is in. If the
  // insertion throws, the old node has not been detached.
  insertChild(p, c, o, o);
  detach(o);
  return oldChild;
}

Node Node::cloneNode(bool deep) const {
  xmlNodePtr n = need(*this);
  if (isDocNode(n)) {
    // With 0 only the document node and its properties are copied: a shallow clone has no root
    // element.
    xmlDocPtr copy = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(n), deep ? 1 : 0);
    if (!copy) throw std::bad_alloc();
    DocCore* from = coreOf(n);
    DocCore* core = newCore();
    installTree(core, copy);
    // Kept per tree, not in the core, so it is copied separately once installTree has tied the
    // copy to its core. n->doc works for a document node because that field of an xmlDoc points to
    // itself.
    treeOf(copy)->unusualNamespaces = treeOf(n->doc)->unusualNamespaces;
    core->preserveWhiteSpace = from->preserveWhiteSpace;
    core->validateOnParse = from->validateOnParse;
    core->resolveExternals = from->resolveExternals;
    core->selectionLanguage = from->selectionLanguage;
    core->selectionNamespaces = from->selectionNamespaces;
    // select registers these prefixes for XPath, so the same expressions work on the clone.
    core->namespaces = from->namespaces;
    core->schemas = from->schemas;
    return NodeAccess::document(core);
  }
  if (n->type == XML_DTD_NODE) throw Error(Error::WrongNodeType, QStringLiteral("the document type cannot be copied"));
  return wrap(copyNode(n, n->doc, deep));
}

// ---- selection and transformation ---------------------------------------------------------

NodeList Node::selectNodes(const QString& xpath) const { return NodeList(select(need(*this), xpath, false)); }

Node Node::selectSingleNode(const QString& xpath) const {
  std::vector<Node> r = select(need(*this), xpath, true);
  return r.empty() ? Node() : r.front();
}

QString Node::transformNode(const Node& stylesheet) const {
  // Reports an empty source before any work goes into compiling the style sheet.
  need(*this);
  XslProcessor p = XslTemplate::compile(stylesheet).createProcessor();
  p.setInput(*this);
  if (!p.transform()) throw Error(Error::TransformFailed, p.errorText());
  return p.output();
}

void Node::transformNodeToObject(const Node& stylesheet, Document& output) const {
  need(*this);
  if (output.isNull()) throw Error(Error::EmptyObject, QStringLiteral("there is no output document"));
  // Runs the transformation directly, not through XslProcessor, because the result is wanted as a
  // tree that output may take over, not as text.
  ProcessorState state;
  state.style = compileStylesheet(stylesheet);
  state.input = *this;
  QString error;
  xmlDocPtr result = applyStylesheet(state, &error);
  if (!result) throw Error(Error::TransformFailed, error);
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> owned(result, xmlFreeDoc);
  // The result tree itself where it is what its text would load as; otherwise its text, loaded.
  if (adoptResultTree(NodeAccess::core(output), result, state.style->style)) {
    // The tree now belongs to output; freeing it here as well would destroy it twice.
    owned.release();
    return;
  }
  QByteArray bytes, utf8;
  writeResult(result, state.style->style, &bytes, &utf8);
  // Freed before loading, so that the result tree and the one built from its text need not be in
  // memory together.
  owned.reset();
  // Only a well-formed document can be loaded, so a result of plain text ends in this error.
  if (!output.loadXML(QString::fromUtf8(utf8)))
    throw Error(Error::TransformFailed,
                QStringLiteral("the result is not a well-formed document: ") + output.parseError().reason);
}

bool Node::transformNodeToFile(const Node& stylesheet, const QString& path) const {
  need(*this);
  XslProcessor p = XslTemplate::compile(stylesheet).createProcessor();
  p.setInput(*this);
  if (!p.transform()) throw Error(Error::TransformFailed, p.errorText());
  // A failed transformation has thrown by now, so false can come only from saveOutput.
  return p.saveOutput(path);
}

// ---- elements ------------------------------------------------------------------------------

QString Node::tagName() const { return QString::fromUtf8(qualifiedName(needElement(*this))); }

QString Node::getAttribute(const QString& name) const {
  xmlNodePtr el = needElement(*this);
  if (isNamespaceDeclaration(QStringView(name))) {
    const QByteArray q = name.toUtf8();
    // Drops "xmlns:", so "xmlns:p" gives "p"; for a plain "xmlns" it is empty and not used.
    const QByteArray prefix = q.mid(6);
    // libxml2 keeps declarations in nsDef, apart from the attributes. Only those on this element
    // are searched; one inherited from an ancestor counts as absent.
    for (xmlNsPtr ns = el->nsDef; ns; ns = ns->next)
      if (q == "xmlns" ? !ns->prefix : (ns->prefix && prefix == reinterpret_cast<const char*>(ns->prefix)))
        return toQString(ns->href ? ns->href : BAD_CAST "");
    return {};
  }
  xmlAttrPtr a = findAttribute(el, QStringView(name));
  return a ? attributeValue(a) : QString();
}

bool Node::hasAttribute(const QString& name) const {
  // Relies on getAttribute giving a null string for a missing declaration, and on its check that
  // the node is an element.
  if (isNamespaceDeclaration(QStringView(name))) return !getAttribute(name).isNull();
  return findAttribute(needElement(*this), QStringView(name)) != nullptr;
}

void Node::setAttribute(const QString& name, const QString& value) {
  xmlNodePtr el = needElement(*this);
  const QByteArray q = name.toUtf8();
  // Also rules out names such as ":a" and "a:b:c", so the code below can count on at most one
  // colon, and not in first place.
  if (xmlValidateQName(xc(q), 0) != 0) throw Error(Error::InvalidName, QStringLiteral("not a valid attribute name: ") + name);
  const QByteArray v = documentText(value);
  if (isNamespaceDeclaration(q)) {
    const QByteArray prefix = q.mid(6);
    // libxml2 marks the default declaration by a null prefix. Otherwise p points into the prefix
    // array, which must outlive its use.
    const xmlChar* p = q == "xmlns" ? nullptr : xc(prefix);
    if (p && (prefix == "xml" || prefix == "xmlns"))
      throw Error(Error::InvalidArgument, QStringLiteral("the prefix cannot be declared: ") + name);
    for (xmlNsPtr ns = el->nsDef; ns; ns = ns->next)
      if (xmlStrEqual(ns->prefix, p)) {
        // Declaring the same URI again is accepted and does nothing. Another URI is refused: nodes
        // point to the declaration they use, so changing it in place would move them all to a
        // different namespace.
        if (xmlStrEqual(ns->href, xc(v))) return;
        throw Error(Error::InvalidArgument, QStringLiteral("the element already declares ") + name);
      }
    // A duplicate and the prefix "xml" have been ruled out above, so a null result means that
    // memory ran out.
    if (!xmlNewNs(el, xc(v), p)) throw std::bad_alloc();
    noteNamespace(el->doc, xc(v));
    return;
  }
  // An existing attribute gets its new value in place, so handles to it stay attached to the
  // element.
  if (xmlAttrPtr a = findAttribute(el, q)) {
    setAttributeValue(a, v);
    return;
  }
  xmlNsPtr ns = nullptr;
  QByteArray local = q;
  const qsizetype colon = q.indexOf(':');
  if (colon > 0) {
    const QByteArray prefix = q.left(colon);
    // With p declared in scope, "p:a" becomes the local name "a" in that namespace. Undeclared, it
    // is no error: the whole "p:a" is stored as the name, with no namespace.
    if ((ns = xmlSearchNs(el->doc, el, xc(prefix)))) local = q.mid(colon + 1);
  }
  // Created without a value because xmlNewDocProp would parse entity references in it;
  // setAttributeValue then fills it as it does for an existing attribute.
  xmlAttrPtr a = xmlNewDocProp(el->doc, xc(local), nullptr);
  if (!a) throw std::bad_alloc();
  a->ns = ns;
  setAttributeValue(a, v);
  // The qualifier is needed: inside the class the plain name finds the member function, not this
  // helper.
  detail::setAttributeNode(el, a);
}

void Node::removeAttribute(const QString& name) {
  xmlNodePtr el = needElement(*this);
  const QByteArray q = name.toUtf8();
  if (isNamespaceDeclaration(q))
    throw Error(Error::InvalidArgument, QStringLiteral("namespace declarations cannot be removed"));
  xmlAttrPtr a = findAttribute(el, q);
  if (!a) return;
  detach(reinterpret_cast<xmlNodePtr>(a));
  discard(reinterpret_cast<xmlNodePtr>(a));
}

Node Node::getAttributeNode(const QString& name) const {
  xmlNodePtr el = needElement(*this);
  // No match gives a null pointer, and wrap makes an empty handle of it.
  return wrap(reinterpret_cast<xmlNodePtr>(findAttribute(el, QStringView(name))));
}

Node Node::setAttributeNode(const Node& attribute) {
  xmlNodePtr el = needElement(*this);
  xmlNodePtr a = need(attribute);
  if (a->type != XML_ATTRIBUTE_NODE) throw Error(Error::WrongNodeType, QStringLiteral("the node is not an attribute"));
  xmlAttrPtr old = detail::setAttributeNode(el, reinterpret_cast<xmlAttrPtr>(a));
  // The replaced attribute is freed when the returned handle goes, unless held elsewhere.
  return wrap(reinterpret_cast<xmlNodePtr>(old));
}

Node Node::removeAttributeNode(const Node& attribute) {
  xmlNodePtr el = needElement(*this);
  xmlNodePtr a = need(attribute);
  if (a->type != XML_ATTRIBUTE_NODE || a->parent != el)
    throw Error(Error::NotFound, QStringLiteral("the attribute does not belong to this element"));
  detach(a);
  return attribute;
}

NodeList Node::getElementsByTagName(const QString& name) const {
  xmlNodePtr root = need(*this);
  if (root->type != XML_ELEMENT_NODE && !isDocNode(root))
    throw Error(Error::WrongNodeType, QStringLiteral("only elements and documents have descendant elements"));
  const bool all = name == QLatin1String("*");
  std::vector<Node> list;
  // A preorder walk without recursion, so deep nesting does not use up the stack. For a root
  // holding a (with child b) and c, it visits a and b, climbs from b to a, goes on to c, climbs to
  // the root and stops. The root itself is not listed.
  xmlNodePtr cur = root->children;
  while (cur) {
    if (cur->type == XML_ELEMENT_NODE) {
      if (all || hasQualifiedName(cur, QStringView(name))) list.push_back(wrap(cur));
      // Only elements are entered, which keeps the walk out of the DTD and of entity declarations.
      if (cur->children) {
        cur = cur->children;
        continue;
      }
    }
    while (cur && !cur->next) {
      cur = cur->parent;
      // Back at the starting node the walk is over; without this test it would go on into the
      // siblings of the starting element.
      if (cur == root) cur = nullptr;
    }
    if (cur) cur = cur->next;
  }
  return NodeList(std::move(list));
}

QString Node::systemId() const {
  xmlNodePtr n = need(*this);
  if (n->type != XML_DTD_NODE) throw Error(Error::WrongNodeType, QStringLiteral("the node is not a document type"));
  // The cast is valid only after the type test above. A document type with just an internal subset
  // has no identifier and gives an empty string.
  const xmlChar* id = reinterpret_cast<xmlDtdPtr>(n)->SystemID;
  return id ? toQString(id) : QStringLiteral("");
}

QString Node::publicId() const {
  xmlNodePtr n = need(*this);
  if (n->type != XML_DTD_NODE) throw Error(Error::WrongNodeType, QStringLiteral("the node is not a document type"));
  // ExternalID is libxml2's field for the public identifier; the system identifier is in SystemID.
  const xmlChar* id = reinterpret_cast<xmlDtdPtr>(n)->ExternalID;
  return id ? toQString(id) : QStringLiteral("");
}

}  // namespace qx::xml
